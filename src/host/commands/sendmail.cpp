// `sendmail`: a drop-in for the sendmail program of a mail client or of
// `git send-email`. It reads the message, adds the signature and hands the
// result to the real sendmail with the client's arguments. Whatever goes
// wrong on the way, the mail still goes: unchanged, with a warning.
#include <cstdio>
#include <string>
#include <vector>

#include "host/commands/commands.hpp"
#include "host/mail/byte_copy.hpp"
#include "host/mail/mail_header.hpp"
#include "host/os/os.hpp"
#include "host/session/session.hpp"

namespace corvalith::host {

namespace {

// The lines under the command in the help text.
const char kHelp[] =
    "add a signature to the message on standard input and pipe it to PROGRAM\n"
    "(default /usr/sbin/sendmail) with ARGS, exiting with PROGRAM's status. Its\n"
    "own options are these exact words, before any other argument; from the\n"
    "first other argument on, every argument (-- and -h included) goes to\n"
    "PROGRAM unchanged. On a failure the message goes unchanged, with a\n"
    "warning; so do multipart/signed and multipart/encrypted messages\n"
    "  --sendmail=PROGRAM  the program that sends the mail\n"
    "  --crlf              keep the plug-in's CR LF line ends (default: LF)";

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
  if (auto failure = PreparePlugin(library, options)) {
    why = failure->what;
    return false;
  }
  const std::string translated = temp.File("translated.eml");
  TranslateReply reply = TranslateFile(library.ems(), options.configDir, message, translated);
  if (reply.result != kEmsDone) {
    why = TranslateFailure(reply).what;
    return false;
  }
  if (lineEnds == LineEnds::kAsTheyAre) {
    ready = translated;
    return true;
  }
  std::FILE* from = std::fopen(translated.c_str(), "rb");
  if (from == nullptr) {
    why = "cannot read " + translated + ": " + os::LastError().message();
    return false;
  }
  ready = temp.File("outgoing.eml");
  bool ok = SaveStream(from, translated, ready, lineEnds, why);
  std::fclose(from);
  return ok;
}

int RunSendmail(const Options& options, const CommandArguments& arguments) {
  const std::string* given = arguments.Value("sendmail");
  const std::string program = given != nullptr ? *given : kDefaultProgram;
  if (program.empty()) return Report(UsageFailure("--sendmail needs a program", &kSendmailCommand));
  const LineEnds lineEnds = arguments.Has("crlf") ? LineEnds::kAsTheyAre : LineEnds::kLf;
  os::UseBinaryStdio();

  // Nothing is lost before this point: a client whose sendmail fails keeps
  // the message.
  os::PrivateTempDir temp;
  if (std::error_code cause = temp.Make()) {
    return Report(FileFailure("cannot make a temporary directory: " + temp.base(), cause));
  }
  std::string why;
  const std::string message = temp.File("message.eml");
  if (!SaveStream(stdin, "standard input", message, LineEnds::kAsTheyAre, why)) return Report(FileFailure(why));

  // A signature inserted into a signed or encrypted message would break it.
  std::string outgoing = message;
  if (!SignedOrEncrypted(message) && !AddSignature(options, message, temp, lineEnds, outgoing, why)) {
    Warn(why + "; the message goes out without a signature");
    outgoing = message;
  }
  int status = 0;
  if (std::error_code cause = os::RunWithInput(program, arguments.operands, outgoing, status)) {
    return Report(FileFailure("cannot run " + program, cause));
  }
  return status;
}

}  // namespace

const Command kSendmailCommand = {"sendmail", "[--sendmail=PROGRAM] [--crlf] [ARGS...]",
                                  kHelp,      {{"sendmail", true}, {"crlf", false}},
                                  true,       RunSendmail};

}  // namespace corvalith::host
