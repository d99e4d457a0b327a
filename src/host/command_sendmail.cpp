// `sendmail`: a drop-in for the sendmail program of a mail client or of
// `git send-email`. It reads the message, adds the signature and hands the
// result to the real sendmail with the client's arguments. Whatever goes
// wrong on the way, the mail still goes: unchanged, with a warning.
#include <cstdio>
#include <string>
#include <vector>

#include "host/byte_copy.hpp"
#include "host/command_line.hpp"
#include "host/commands.hpp"
#include "host/host_os.hpp"
#include "host/library_os.hpp"
#include "host/mail_header.hpp"
#include "host/plugin_session.hpp"

namespace corvalith::host {

namespace {

enum SendmailOption { kProgram = 256, kCrLf };

const char kDefaultProgram[] = "/usr/sbin/sendmail";

bool SignedOrEncrypted(const std::string& path) {
  std::FILE* in = std::fopen(path.c_str(), "rb");
  if (in == nullptr) return false;
  bool sealed = IsSignedOrEncrypted(ReadHeaderBlock(in));
  std::fclose(in);
  return sealed;
}

// The message with its signature, as a file ready to send; false with the
// reason when there is none.
bool AddSignature(const Options& options, const std::string& message, os::PrivateTempDir& temp, LineEnds lineEnds,
                  std::string& ready, std::string& why) {
  PluginLibrary library;
  if (!ConfigDirExists(options, why) || LoadPlugin(library, options, why) != kExitOk) return false;
  const std::string translated = temp.File("translated.eml");
  TranslateReply reply = TranslateFile(library.ems(), options.configDir, message, translated);
  if (reply.result != kEmsDone) {
    why = DescribeFailure(reply);
    return false;
  }
  if (lineEnds == LineEnds::kAsTheyAre) {
    ready = translated;
    return true;
  }
  std::FILE* from = std::fopen(translated.c_str(), "rb");
  if (from == nullptr) {
    why = "cannot read " + translated + ": " + os::LastError();
    return false;
  }
  ready = temp.File("outgoing.eml");
  bool ok = SaveStream(from, translated, ready, lineEnds, why);
  std::fclose(from);
  return ok;
}

}  // namespace

int RunSendmail(const Options& options, Arguments arguments) {
  const Command& command = *FindCommand("sendmail");
  std::string program = kDefaultProgram;
  LineEnds lineEnds = LineEnds::kLf;
  ParsedCommand parsed = ParseCommand(
      command, arguments, {{"sendmail", true, kProgram}, {"crlf", false, kCrLf}},
      [&](int id, const char* value) {
        if (id == kProgram) program = value;
        if (id == kCrLf) lineEnds = LineEnds::kAsTheyAre;
      },
      true);
  if (parsed.exitStatus >= 0) return parsed.exitStatus;
  if (program.empty()) return UsageError("--sendmail needs a program", &command);
  os::UseBinaryStdio();

  // Nothing is lost before this point: a client whose sendmail fails keeps
  // the message.
  os::PrivateTempDir temp;
  std::string why;
  if (!temp.Make(why)) return HostFileError("cannot make a temporary directory: " + why);
  const std::string message = temp.File("message.eml");
  if (!SaveStream(stdin, "standard input", message, LineEnds::kAsTheyAre, why)) return HostFileError(why);

  // A signature inserted into a signed or encrypted message would break it.
  std::string outgoing = message;
  if (!SignedOrEncrypted(message) && !AddSignature(options, message, temp, lineEnds, outgoing, why)) {
    std::fprintf(stderr, "corvalith-host: warning: %s; the message goes out without a signature\n", why.c_str());
    outgoing = message;
  }
  int status = os::RunWithInput(program, parsed.operands, outgoing, why);
  if (status < 0) return HostFileError("cannot run " + program + ": " + why);
  return status;
}

}  // namespace corvalith::host
