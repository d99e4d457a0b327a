// `translate IN OUT`: the plug-in's main job from a shell, or in a mail
// pipeline with `-` for standard input and output. The plug-in works on
// paths and empties its output before it reads: standard input, or an IN
// that is not a plain file, is saved to a private temporary directory
// first, and an OUT that is not a plain file (standard output, a pipe, a
// device) or that wants LF line ends gets a copy of what the plug-in wrote
// there. When the translation fails the host empties OUT again, or sends
// the message on unchanged.
#include <cstdio>
#include <memory>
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

// Closes IN when it is a file the host opened.
struct CloseUnlessStdin {
  void operator()(std::FILE* file) const {
    if (file != stdin) std::fclose(file);
  }
};
using InputFile = std::unique_ptr<std::FILE, CloseUnlessStdin>;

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

  // Everything is checked before anything is touched. IN must open: the
  // plug-in would create a missing file.
  std::string why;
  InputFile input(fromStdin ? stdin : std::fopen(in.c_str(), "rb"));
  if (input == nullptr) return HostFileError("cannot open " + in + ": " + os::LastError());
  if (!fromStdin && !toStdout && os::SameFile(in, out)) {
    return UsageError("IN and OUT are the same file, " + out, &command);
  }
  // The plug-in measures its message and reads it whole where it lies. What
  // cannot be measured or read twice (standard input, a pipe, a FIFO, a
  // terminal: `<(...)`, /dev/stdin) is saved first, so that nothing of it
  // is lost, and a directory fails there with its cause.
  const bool saveInput = fromStdin || !os::IsPlainFile(input.get());
  if (!saveInput) input.reset();

  // Start-up changes the current directory: every path is fixed before it.
  os::PrivateTempDir temp;
  bool madeTemp = false;
  auto makeTemp = [&] {
    if (!madeTemp && !(madeTemp = temp.Make(why))) why = "cannot make a temporary directory: " + why;
    return madeTemp;
  };
  if (saveInput && !makeTemp()) return HostFileError(why);
  const std::string message = saveInput ? temp.File("message.eml") : AbsolutePath(in);
  if (saveInput && !SaveStream(input.get(), fromStdin ? "standard input" : in, message, LineEnds::kAsTheyAre, why)) {
    return HostFileError(why);
  }
  input.reset();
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
    return HostFileError(why);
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
