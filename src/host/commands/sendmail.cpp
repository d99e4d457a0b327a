// `sendmail`: a drop-in for the sendmail program of a mail client or of
// `git send-email`. It reads the message, adds the signature where a MIME
// parse says it is seen and breaks nothing, and hands the result to the
// real sendmail with the client's arguments, by becoming it. Whatever goes
// wrong on the way, the mail still goes: unchanged, with a warning the user
// can find.
#include <cstdio>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "host/commands/commands.hpp"
#include "host/mail/byte_copy.hpp"
#include "host/mail/loaded_guard.hpp"
#include "host/mail/plain_text_check.hpp"
#include "host/mail/warning_log.hpp"
#include "host/os/os.hpp"
#include "host/session/session.hpp"

namespace corvalith::host {

namespace {

// The lines under the command in the help text.
const char kHelp[] =
    "add a signature to the message on standard input and become PROGRAM\n"
    "(default /usr/sbin/sendmail) with ARGS, reading the result. Its own\n"
    "options are these exact words, before any other argument; from the\n"
    "first other argument on, every argument (-- and -h included) goes to\n"
    "PROGRAM unchanged. The signature goes only at the end of the first\n"
    "text/plain part, in its charset and transfer encoding; otherwise, and on\n"
    "any failure, the message goes unchanged with a warning, also logged\n"
    "  --sendmail=PROGRAM  the program that sends the mail\n"
    "  --crlf              keep the plug-in's CR LF line ends (default: LF)";

const char kDefaultProgram[] = "/usr/sbin/sendmail";

// Says why the mail goes out as it came: on standard error, which an
// interactive client may never show, and in the warning log.
void WarnUnsigned(const std::string& why) {
  const std::string warning = why + "; the message goes out without a signature";
  Warn(warning);
  LogWarning(warning);
}

// The guard's rewriting of the message (CR LF line ends), made LF unless
// `lineEnds` keeps them, at `path` in place of the plug-in's output: no
// file is made once start-up has changed the current directory.
bool WriteRewritten(std::string& bytes, LineEnds lineEnds, const std::string& path, std::string& why) {
  if (lineEnds == LineEnds::kLf) MakeLf(bytes);
  std::FILE* file = std::fopen(path.c_str(), "wb");
  bool ok = file != nullptr && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  if (file != nullptr && std::fclose(file) != 0) ok = false;
  if (!ok) why = "cannot write the signed message: " + os::LastError().message();
  return ok;
}

// What the guard makes of the plug-in's output for `original`: the plain
// text check's answer when the header let it have one, else the guard's,
// loaded now unless it already is.
bool Decide(LoadedGuard& guard, bool plainHeader, std::string_view original, const std::string& translated,
            GuardDecision& decision, std::string& why) {
  os::MappedFile output;
  if (std::error_code cause = output.Map(translated)) {
    why = "cannot read the signed message back: " + cause.message();
    return false;
  }
  if (plainHeader && SignedAsPlainText(original, output.bytes())) {
    decision.action = GuardAction::kSendTranslated;
    return true;
  }
  return (guard.loaded() || guard.Load(why)) && guard.Decide(original, output.bytes(), decision, why);
}

// The message at `message`, whose bytes are `original`, with its signature
// in `translated`, made LF unless `lineEnds` keeps CR LF; false with the
// reason when it is to go as it came.
bool AddSignature(const Options& options, const std::string& message, std::string_view original, LineEnds lineEnds,
                  os::NamelessFile& translated, std::string& why) {
  // The guard first, unless the header says the mail may need none: without
  // it the mail goes as it came, and the list keeps its turn.
  const bool plainHeader = HasPlainTextHeader(original);
  LoadedGuard guard;
  if (!plainHeader && !guard.Load(why)) return false;
  PluginLibrary library;
  if (auto failure = PreparePlugin(library, options)) {
    why = failure->what;
    return false;
  }
  if (auto failure = OpenScratch(translated)) {
    why = failure->what;
    return false;
  }
  // The plug-in opens paths; these reach the two files, and start-up's
  // change of directory leaves them alone.
  TranslateReply reply = TranslateFile(library.ems(), options.configDir, message, translated.path());
  if (reply.result != kEmsDone) {
    why = TranslateFailure(reply).what;
    return false;
  }
  GuardDecision decision;
  if (!Decide(guard, plainHeader, original, translated.path(), decision, why)) return false;
  switch (decision.action) {
    case GuardAction::kSendOriginal:
      why = decision.warning;
      return false;
    case GuardAction::kSendRewritten:
      return WriteRewritten(decision.rewritten, lineEnds, translated.path(), why);
    case GuardAction::kSendTranslated:
      break;
  }
  return lineEnds == LineEnds::kAsTheyAre || MakeLinesLfInPlace(translated.path(), "the signed message", why);
}

int RunSendmail(const Options& options, const CommandArguments& arguments) {
  const std::string* given = arguments.Value("sendmail");
  const std::string program = given != nullptr ? *given : kDefaultProgram;
  const LineEnds lineEnds = arguments.Has("crlf") ? LineEnds::kAsTheyAre : LineEnds::kLf;
  os::UseBinaryStdio();

  // PROGRAM is found, and the directory it is to start in kept, before
  // start-up moves to the configuration directory; one that is not there
  // fails before the plug-in takes a turn of the signature list.
  std::string path;
  if (std::error_code cause = os::FindProgram(program, path))
    return Report(FileFailure("cannot run " + program, cause));
  const int startDirectory = os::OpenCurrentDirectory();

  // Nothing is lost before the exec: a client whose sendmail fails keeps
  // the message. A plain file from its start (neomutt gives one) is read
  // where it is; anything else, a pipe, is saved first.
  std::string why;
  os::NamelessFile saved;
  std::string message = os::StandardInputPath();
  if (!os::IsPlainFile(stdin) || std::ftell(stdin) != 0) {
    if (auto failure = OpenScratch(saved)) return Report(*failure);
    if (!SaveStream(stdin, "standard input", saved.path(), TemporaryFileName(), LineEnds::kAsTheyAre, why)) {
      return Report(FileFailure(why));
    }
    message = saved.path();
  }

  // The bytes that the plug-in's output is checked against, read once.
  os::MappedFile original;
  os::NamelessFile signedMessage;
  std::string outgoing = message;
  if (std::error_code cause = original.Map(message)) {
    WarnUnsigned("cannot read the message: " + cause.message());
  } else if (original.bytes().empty()) {
    // A signature alone would go out as a mail; the plug-in is not asked,
    // so the list keeps its turn.
    WarnUnsigned("standard input is empty");
  } else if (AddSignature(options, message, original.bytes(), lineEnds, signedMessage, why)) {
    outgoing = signedMessage.path();
  } else {
    WarnUnsigned(why);
  }
  std::error_code cause = os::ExecWithInput(path, program, arguments.operands, outgoing, startDirectory);
  return Report(FileFailure("cannot run " + program, cause));
}

}  // namespace

const Command kSendmailCommand = {
    "sendmail", "[--sendmail=PROGRAM] [--crlf] [ARGS...]", kHelp, {{"sendmail", true}, {"crlf", false}}, true, true,
    RunSendmail};

}  // namespace corvalith::host
