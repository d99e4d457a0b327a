// `translate IN OUT`: the plug-in's main job from a shell, or in a mail
// pipeline with `-` for standard input and output. The plug-in works on
// paths and empties its output before it reads, so the host first learns
// what IN and OUT are, plans from that alone, and then runs the plan. OUT
// is written whole or not at all.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "host/commands/commands.hpp"
#include "host/mail/byte_copy.hpp"
#include "host/os/os.hpp"
#include "host/session/session.hpp"

namespace corvalith::host {

namespace {

// The lines under the command in the help text.
const char kHelp[] =
    "add a signature to the message IN, writing OUT (- for standard input or\n"
    "output); IN and OUT must be different files. A file OUT is replaced whole\n"
    "once the result is complete, or left as it was\n"
    "  --pass-through  when the translation fails, OUT gets the message unchanged\n"
    "  --lf            end the output's lines with LF (the plug-in writes CR LF)";

// What is known of IN and OUT before anything is touched.
struct Facts {
  bool fromStdin;
  bool inputIsPlain;  // IN is a plain file: it can be measured and read twice
  bool toStdout;
  bool outputIsPlain;  // OUT is a plain file, or nothing yet
  bool lf;
  bool passThrough;
};

// What the run does.
struct Plan {
  // IN cannot be measured or read twice (standard input, a pipe, a FIFO, a
  // terminal: `<(...)`, /dev/stdin): it is saved to a nameless file first,
  // so that nothing of it is lost, and a directory fails there.
  bool saveInput;
  // OUT is a plain file (or nothing yet): the result is made in a new file
  // beside it, which takes its place in one step once it is whole, so that
  // a failure or a kill at any moment leaves OUT as it was. Anything else
  // (standard output, a pipe, a device) cannot be taken back: the result is
  // made in a nameless file and copied to it once whole.
  bool replaceOut;
  LineEnds lineEnds;
  bool passThrough;  // on a failure, OUT gets the message unchanged
};

Plan MakePlan(const Facts& facts) {
  Plan plan{};
  plan.saveInput = facts.fromStdin || !facts.inputIsPlain;
  plan.replaceOut = !facts.toStdout && facts.outputIsPlain;
  plan.lineEnds = facts.lf ? LineEnds::kLf : LineEnds::kAsTheyAre;
  plan.passThrough = facts.passThrough;
  return plan;
}

// Closes IN when it is a file the host opened.
struct CloseUnlessStdin {
  void operator()(std::FILE* file) const {
    if (file != stdin) std::fclose(file);
  }
};
using InputFile = std::unique_ptr<std::FILE, CloseUnlessStdin>;

// The paths and the open files of one run.
struct Run {
  std::string in;
  std::string out;
  std::string outName;  // for messages: OUT, or "standard output"
  InputFile input;
  std::FILE* output = nullptr;  // OUT when it is not replaced
  // OUT is a file the user may write but not replace (its directory is
  // read-only, or a new file could not be given its owner): it is written
  // in place, as `cat > OUT` would, once the result is whole.
  bool inPlace = false;
  std::string inPlacePath;  // OUT made absolute: start-up moves the current directory
  os::NamelessFile savedInput;
  os::NamelessFile result;  // what the plug-in writes
  std::string message;      // what it reads
  std::string resultName;   // for messages: OUT, or the temporary file
};

Failure CannotWrite(const std::string& name, std::error_code cause) {
  return FileFailure("cannot write " + name, cause);
}

// Makes what the plan needs before the plug-in runs: the saved input, the
// file for the result, and a streamed OUT opened, in that order, so that
// each failure leaves OUT alone for as long as it can.
std::optional<Failure> Prepare(const Plan& plan, Run& run) {
  std::string why;
  if (plan.saveInput) {
    if (auto failure = OpenScratch(run.savedInput)) return failure;
    run.message = run.savedInput.path();
    const std::string inName = run.input.get() == stdin ? "standard input" : run.in;
    if (!SaveStream(run.input.get(), inName, run.message, TemporaryFileName(), LineEnds::kAsTheyAre, why)) {
      return FileFailure(why);
    }
  } else {
    run.message = os::AbsolutePath(run.in);
  }
  run.input.reset();
  if (plan.replaceOut) {
    std::string refusingDir;
    std::error_code cause = run.result.OpenToReplace(run.out, refusingDir);
    if (!cause) {
      run.resultName = run.out;
      return std::nullopt;
    }
    // What a plain write could still do, it does: an OUT that is there and
    // writable (OpenToReplace refuses any other first) is written in place.
    run.inPlace = os::FileExists(run.out) && (!refusingDir.empty() || cause == std::errc::operation_not_permitted);
    if (!run.inPlace) {
      if (!refusingDir.empty()) return FileFailure("cannot make a file in " + refusingDir, cause);
      return CannotWrite(run.out, cause);
    }
  }
  if (auto failure = OpenScratch(run.result)) return failure;
  run.resultName = TemporaryFileName();
  if (run.inPlace) {
    run.inPlacePath = os::AbsolutePath(run.out);
    return std::nullopt;
  }
  run.output = run.out == "-" ? stdout : std::fopen(run.out.c_str(), "wb");
  if (run.output == nullptr) return CannotWrite(run.out, os::LastError());
  return std::nullopt;
}

// Gives OUT the file at `from` (the result, or the message passed
// through): the result put in OUT's place, or copied to the stream.
std::optional<Failure> Deliver(const Plan& plan, Run& run, const std::string& from, LineEnds lineEnds) {
  std::string why;
  if (run.inPlace && (run.output = std::fopen(run.inPlacePath.c_str(), "wb")) == nullptr) {
    return CannotWrite(run.out, os::LastError());
  }
  if (!plan.replaceOut || run.inPlace) {
    if (!CopyFileTo(from, run.output, run.outName, lineEnds, why)) return FileFailure(why);
    return std::nullopt;
  }
  if (from != run.result.path()) {
    std::FILE* to = std::fopen(run.result.path().c_str(), "wb");
    if (to == nullptr) return CannotWrite(run.out, os::LastError());
    bool ok = CopyFileTo(from, to, run.out, lineEnds, why);
    if (std::fclose(to) != 0 && ok) return CannotWrite(run.out, os::LastError());
    if (!ok) return FileFailure(why);
  } else if (lineEnds == LineEnds::kLf && !MakeLinesLfInPlace(from, run.out, why)) {
    return FileFailure(why);
  }
  if (std::error_code cause = run.result.ReplaceTarget()) return CannotWrite(run.out, cause);
  return std::nullopt;
}

// The plug-in says only "failed" when its own write failed: a result file
// without room for the message names the file and the cause instead.
std::optional<Failure> FullDisk(const TranslateReply& reply, Run& run) {
  if (reply.result != kEmsFailed || !reply.message.empty()) return std::nullopt;
  std::error_code unmeasured;
  const uintmax_t size = std::filesystem::file_size(run.message, unmeasured);
  if (unmeasured) return std::nullopt;
  if (std::error_code cause = run.result.CheckRoomFor(size)) return CannotWrite(run.resultName, cause);
  return std::nullopt;
}

// Translates, and gives OUT what it is to hold; the exit status.
int Execute(const Plan& plan, const Options& options, const EntryPoints& ems, Run& run) {
  TranslateReply reply = TranslateFile(ems, options.configDir, run.message, run.result.path());
  int status = kExitOk;
  std::optional<Failure> written;
  if (reply.result == kEmsDone) {
    written = Deliver(plan, run, run.result.path(), plan.lineEnds);
  } else if (std::optional<Failure> full = FullDisk(reply, run)) {
    // No room for the message: passing it through could not finish either.
    status = Report(*full);
  } else {
    status = Report(TranslateFailure(reply));
    // --lf is for the translation: the message passed through stays byte for byte.
    if (plan.passThrough) written = Deliver(plan, run, run.message, LineEnds::kAsTheyAre);
  }
  if (run.output != nullptr && run.output != stdout && std::fclose(run.output) != 0 && !written) {
    written = CannotWrite(run.out, os::LastError());
  }
  return written ? Report(*written) : status;
}

int RunTranslate(const Options& options, const CommandArguments& arguments) {
  if (arguments.operands.size() != 2) return Report(UsageFailure("translate takes IN and OUT", &kTranslateCommand));
  Run run;
  run.in = arguments.operands[0];
  run.out = arguments.operands[1];
  run.outName = run.out == "-" ? "standard output" : run.out;
  const bool fromStdin = run.in == "-";
  const bool toStdout = run.out == "-";

  PluginLibrary library;
  if (auto failure = PreparePlugin(library, options)) return Report(*failure);
  os::UseBinaryStdio();

  // IN must open: the plug-in would create a missing file.
  run.input.reset(fromStdin ? stdin : std::fopen(run.in.c_str(), "rb"));
  if (run.input == nullptr) return Report(FileFailure("cannot open " + run.in, os::LastError()));
  if (!fromStdin && !toStdout && os::SameFile(run.in, run.out)) {
    return Report(UsageFailure("IN and OUT are the same file, " + run.out, &kTranslateCommand));
  }
  const Plan plan =
      MakePlan({fromStdin, !fromStdin && os::IsPlainFile(run.input.get()), toStdout,
                !toStdout && os::IsPlainOrAbsent(run.out), arguments.Has("lf"), arguments.Has("pass-through")});
  if (auto failure = Prepare(plan, run)) return Report(*failure);
  return Execute(plan, options, library.ems(), run);
}

}  // namespace

const Command kTranslateCommand = {
    "translate", "[--pass-through] [--lf] IN OUT", kHelp, {{"pass-through", false}, {"lf", false}}, false, true,
    RunTranslate};

}  // namespace corvalith::host
