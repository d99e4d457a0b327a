// `translate IN OUT`: the plug-in's main job from a shell, or in a mail
// pipeline with `-` for standard input and output. The plug-in works on
// paths and empties its output before it reads: standard input is saved to
// a private temporary directory first, and an OUT that is not a plain file
// (standard output, a pipe, a device) or that wants LF line ends gets a
// copy of what the plug-in wrote there. When the translation fails the host
// empties OUT again, or sends the message on unchanged.
#include <cstdio>
#include <string>

#include "host/byte_copy.hpp"
#include "host/command_line.hpp"
#include "host/commands.hpp"
#include "host/host_os.hpp"
#include "host/library_os.hpp"
#include "host/plugin_session.hpp"

namespace corvalith::host {

namespace {

enum TranslateOption { kPassThrough = 256, kLf };

// IN as the plug-in will read it: it must open and read as a file, since
// the plug-in would create a missing one and take a directory for empty.
bool Readable(const std::string& path, std::string& why) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    why = os::LastError();
    return false;
  }
  std::fgetc(file);
  bool ok = !std::ferror(file);
  if (!ok) why = os::LastError();
  std::fclose(file);
  return ok;
}

}  // namespace

int RunTranslate(const Options& options, Arguments arguments) {
  const Command& command = *FindCommand("translate");
  bool passThrough = false;
  LineEnds lineEnds = LineEnds::kAsTheyAre;
  ParsedCommand parsed = ParseCommand(command, arguments, {{"pass-through", false, kPassThrough}, {"lf", false, kLf}},
                                      [&](int id, const char*) {
                                        if (id == kPassThrough) passThrough = true;
                                        if (id == kLf) lineEnds = LineEnds::kLf;
                                      });
  if (parsed.exitStatus >= 0) return parsed.exitStatus;
  if (parsed.operands.size() != 2) return UsageError("translate takes IN and OUT", &command);
  const std::string& in = parsed.operands[0];
  const std::string& out = parsed.operands[1];
  const bool fromStdin = in == "-";
  const bool toStdout = out == "-";
  const std::string outName = toStdout ? "standard output" : out;

  PluginLibrary library;
  if (int status = PreparePlugin(library, options); status != kExitOk) return status;
  os::UseBinaryStdio();

  // Everything is checked before anything is touched.
  std::string why;
  if (!fromStdin && !Readable(in, why)) return HostFileError("cannot open " + in + ": " + why);
  if (!fromStdin && !toStdout && os::SameFile(in, out)) {
    return UsageError("IN and OUT are the same file, " + out, &command);
  }

  // Start-up changes the current directory: every path is fixed before it.
  os::PrivateTempDir temp;
  bool madeTemp = false;
  auto makeTemp = [&] { return madeTemp || (madeTemp = temp.Make(why)); };
  if (fromStdin && !makeTemp()) return HostFileError("cannot make a temporary directory: " + why);
  const std::string message = fromStdin ? temp.File("message.eml") : AbsolutePath(in);
  if (fromStdin && !SaveStream(stdin, "standard input", message, LineEnds::kAsTheyAre, why)) return HostFileError(why);
  // OUT is created or emptied at once, as the plug-in does with its output.
  std::FILE* output = toStdout ? stdout : std::fopen(out.c_str(), "wb");
  if (output == nullptr) return HostFileError("cannot write " + out + ": " + os::LastError());
  // A plain file that takes the plug-in's line ends as they are, the plug-in
  // writes itself: a large message then crosses memory once, not twice,
  // and leaves no temporary file to remove. Anything else (a pipe, a
  // device, --lf) gets a copy of the plug-in's output.
  const bool direct = !toStdout && lineEnds == LineEnds::kAsTheyAre && os::IsPlainFile(output);
  if (direct) {
    const bool closed = std::fclose(output) == 0;
    output = nullptr;
    if (!closed) return HostFileError("cannot write " + out + ": " + os::LastError());
  } else if (!makeTemp()) {
    return HostFileError("cannot make a temporary directory: " + why);
  }
  const std::string translated = direct ? AbsolutePath(out) : temp.File("translated.eml");

  TranslateReply reply = TranslateFile(library.ems(), options.configDir, message, translated);
  int status = kExitOk;
  bool written = true;
  if (reply.result == kEmsDone) {
    if (!direct) written = CopyFileTo(translated, output, outName, lineEnds, why);
  } else {
    std::fprintf(stderr, "corvalith-host: %s\n", DescribeFailure(reply).c_str());
    status = ExitForResult(reply.result);
    // OUT is emptied again, whatever the plug-in left in it.
    if (direct) output = std::fopen(translated.c_str(), "wb");
    if (output == nullptr) {
      written = false;
      why = "cannot write " + out + ": " + os::LastError();
    } else if (passThrough) {
      written = CopyFileTo(message, output, outName, LineEnds::kAsTheyAre, why);
    }
  }
  if (!toStdout && output != nullptr && std::fclose(output) != 0 && written) {
    written = false;
    why = "cannot write " + out + ": " + os::LastError();
  }
  if (!written) return HostFileError(why);
  return status;
}

}  // namespace corvalith::host
