// `translate IN OUT`: the plug-in's main job from a shell, or in a mail
// pipeline with `-` for standard input and output. The plug-in works on
// paths and empties its output before it reads, so the host first learns
// what IN and OUT are, plans from that alone, and then runs the plan.
#include <cstdio>
#include <memory>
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
    "output); IN and OUT must be different files\n"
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
  // terminal: `<(...)`, /dev/stdin): it is saved to the temporary directory
  // first, so that nothing of it is lost, and a directory fails there.
  bool saveInput;
  // The plug-in writes a plain OUT that takes its line ends as they are
  // itself: a large message then crosses memory once, not twice. Anything
  // else (a pipe, a device, --lf) gets a copy of the plug-in's output.
  bool direct;
  bool tempDir;  // either of the above needs the temporary directory
  LineEnds lineEnds;
  bool passThrough;  // on a failure, OUT gets the message unchanged
};

Plan MakePlan(const Facts& facts) {
  Plan plan{};
  plan.saveInput = facts.fromStdin || !facts.inputIsPlain;
  plan.direct = !facts.toStdout && !facts.lf && facts.outputIsPlain;
  plan.tempDir = plan.saveInput || !plan.direct;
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
  std::FILE* output = nullptr;
  os::PrivateTempDir temp;
  std::string message;     // what the plug-in reads
  std::string translated;  // what it writes
};

Failure CannotWrite(const std::string& name) { return FileFailure("cannot write " + name, os::LastError()); }

// Makes what the plan needs before the plug-in runs: the temporary
// directory, the saved input, OUT created or emptied (as the plug-in does
// with its output), in that order, so that each failure leaves OUT alone
// for as long as it can.
std::optional<Failure> Prepare(const Plan& plan, Run& run) {
  std::string why;
  if (plan.tempDir) {
    if (std::error_code cause = run.temp.Make()) {
      return FileFailure("cannot make a temporary directory: " + run.temp.base(), cause);
    }
  }
  if (plan.saveInput) {
    run.message = run.temp.File("message.eml");
    const std::string inName = run.input.get() == stdin ? "standard input" : run.in;
    if (!SaveStream(run.input.get(), inName, run.message, LineEnds::kAsTheyAre, why)) return FileFailure(why);
  } else {
    run.message = os::AbsolutePath(run.in);
  }
  run.input.reset();
  run.output = run.out == "-" ? stdout : std::fopen(run.out.c_str(), "wb");
  if (run.output == nullptr) return CannotWrite(run.out);
  if (plan.direct) {
    const bool closed = std::fclose(run.output) == 0;
    run.output = nullptr;
    if (!closed) return CannotWrite(run.out);
  }
  run.translated = plan.direct ? os::AbsolutePath(run.out) : run.temp.File("translated.eml");
  return std::nullopt;
}

// After a failed translation: OUT emptied again, whatever the plug-in left
// in it, or given the message unchanged.
std::optional<Failure> Recover(const Plan& plan, Run& run) {
  if (plan.direct) run.output = std::fopen(run.translated.c_str(), "wb");
  if (run.output == nullptr) return CannotWrite(run.out);
  std::string why;
  if (plan.passThrough && !CopyFileTo(run.message, run.output, run.outName, LineEnds::kAsTheyAre, why)) {
    return FileFailure(why);
  }
  return std::nullopt;
}

// Translates, and gives OUT what it is to hold; the exit status.
int Execute(const Plan& plan, const Options& options, const EntryPoints& ems, Run& run) {
  TranslateReply reply = TranslateFile(ems, options.configDir, run.message, run.translated);
  int status = kExitOk;
  std::optional<Failure> written;
  std::string why;
  if (reply.result == kEmsDone) {
    if (!plan.direct && !CopyFileTo(run.translated, run.output, run.outName, plan.lineEnds, why)) {
      written = FileFailure(why);
    }
  } else {
    status = Report(TranslateFailure(reply));
    written = Recover(plan, run);
  }
  if (run.output != nullptr && run.output != stdout && std::fclose(run.output) != 0 && !written) {
    written = CannotWrite(run.out);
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

const Command kTranslateCommand = {"translate", "[--pass-through] [--lf] IN OUT",
                                   kHelp,       {{"pass-through", false}, {"lf", false}},
                                   false,       RunTranslate};

}  // namespace corvalith::host
