// `signature`: the signature that the next translation adds, for a mail
// client that puts it into the message itself (neomutt's
// `set signature="corvalith-host signature|"`), so that the editor and the
// Sent copy hold it. The plug-in chooses it as it chooses for a mail: this
// is the translation of an empty message, whose plain layout is one line
// break and the signature, through the session's one translation, so that
// what keeps the turn for a translation keeps it for this too.
#include <cstdio>
#include <cstring>
#include <string>

#include "host/commands/commands.hpp"
#include "host/mail/byte_copy.hpp"
#include "host/os/os.hpp"
#include "host/session/session.hpp"

namespace corvalith::host {

namespace {

// The lines under the command in the help text.
const char kHelp[] =
    "print the signature that the next translation adds, with LF line ends,\n"
    "moving the turn as a translation does (for neomutt's\n"
    "set signature=\"corvalith-host signature|\")";

// What the plug-in writes before the signature of an empty message.
const char kLineBreak[] = "\r\n";

// Prints the plug-in's output after its leading line break.
std::optional<Failure> PrintSignature(const std::string& translated) {
  const std::string name = "the plug-in's output";
  std::FILE* from = std::fopen(translated.c_str(), "rb");
  if (from == nullptr) return FileFailure("cannot read " + name, os::LastError());
  char start[sizeof kLineBreak - 1] = {};
  const bool begins = std::fread(start, 1, sizeof start, from) == sizeof start &&
                      std::memcmp(start, kLineBreak, sizeof start) == 0 &&
                      std::fseek(from, sizeof start, SEEK_SET) == 0;
  std::string why;
  const bool printed = begins && CopyNamed(from, name, stdout, "standard output", LineEnds::kLf, why);
  std::fclose(from);
  if (!begins) return Failure{kExitFailed, name + " does not begin with a line break"};
  if (!printed) return FileFailure(why);
  return std::nullopt;
}

int RunSignature(const Options& options, const CommandArguments&) {
  PluginLibrary library;
  if (auto failure = PreparePlugin(library, options)) return Report(*failure);
  os::UseBinaryStdio();
  os::NamelessFile empty;
  os::NamelessFile translated;
  if (auto failure = OpenScratch(empty)) return Report(*failure);
  if (auto failure = OpenScratch(translated)) return Report(*failure);
  TranslateReply reply = TranslateFile(library.ems(), options.configDir, empty.path(), translated.path());
  if (reply.result != kEmsDone) return Report(TranslateFailure(reply));
  if (auto failure = PrintSignature(translated.path())) return Report(*failure);
  return kExitOk;
}

}  // namespace

const Command kSignatureCommand = {"signature", "", kHelp, {}, false, false, RunSignature};

}  // namespace corvalith::host
