// `translate IN OUT`: the plug-in's main job from a shell, or in a mail
// pipeline with `-` for standard input and output. The plug-in works on
// paths, so `-` goes through temporary files.
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <string>

#include "host/commands.hpp"
#include "host/library_os.hpp"

namespace corvalith::host {

namespace {

// A temporary file that is removed again when the command ends.
class TempFile {
 public:
  TempFile() = default;
  ~TempFile() {
    if (!path_.empty()) os::RemoveFile(path_);
  }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;

  bool Make() { return os::MakeTempFile(path_); }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// Copies every byte from `from` to `to`; false when a read or write failed.
bool CopyAll(std::FILE* from, std::FILE* to) {
  char chunk[64 * 1024];
  size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, from)) > 0) {
    if (std::fwrite(chunk, 1, got, to) != got) return false;
  }
  return !std::ferror(from) && std::fflush(to) == 0;
}

bool CopyStdinTo(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  bool ok = CopyAll(stdin, file);
  return std::fclose(file) == 0 && ok;
}

bool CopyToStdout(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  bool ok = CopyAll(file, stdout);
  std::fclose(file);
  return ok;
}

int HostFileError(const char* what) {
  std::fprintf(stderr, "corvalith-host: %s\n", what);
  return kExitHostFile;
}

// The exit status for a result of ems_translate_file other than 0.
int ExitFor(int32_t result) {
  switch (result) {
    case kEmsFailed:
      return kExitTranslateFailed;
    case kEmsFileError:
      return kExitTranslateFileError;
  }
  return kExitFailed;
}

}  // namespace

int RunTranslate(const EntryPoints& ems, const Options& options) {
  if (options.arguments.size() != 2) {
    std::fprintf(stderr, "corvalith-host: translate takes IN and OUT (try --help)\n");
    return kExitUsage;
  }
  os::UseBinaryStdio();
  const bool fromStdin = options.arguments[0] == "-";
  const bool toStdout = options.arguments[1] == "-";

  // Start-up changes the current directory: every path is fixed before it.
  TempFile inputTemp;
  TempFile outputTemp;
  std::string input = os::AbsolutePath(options.arguments[0]);
  std::string output = os::AbsolutePath(options.arguments[1]);
  if (fromStdin) {
    if (!inputTemp.Make() || !CopyStdinTo(inputTemp.path())) return HostFileError("cannot keep standard input");
    input = inputTemp.path();
  }
  if (toStdout) {
    if (!outputTemp.Make()) return HostFileError("cannot make a temporary file for standard output");
    output = outputTemp.path();
  }

  StartPlugin(ems, options.configDir);
  char* message = nullptr;
  // A value the plug-in never gives tells whether it wrote a code.
  const int32_t kNoCode = INT32_MIN;
  int32_t code = kNoCode;
  int32_t result = ems.translate_file(nullptr, nullptr, nullptr, nullptr, input.c_str(), nullptr, nullptr, nullptr,
                                      nullptr, output.c_str(), nullptr, nullptr, &message, &code);
  ems.plugin_finish(nullptr);

  if (result == kEmsDone) {
    if (toStdout && !CopyToStdout(output)) return HostFileError("cannot write standard output");
    return kExitOk;
  }
  std::fprintf(stderr, "corvalith-host: translation failed: %" PRId32 " (%s)", result, ResultName(result));
  if (message != nullptr) std::fprintf(stderr, ": %s", message);
  if (code != kNoCode) std::fprintf(stderr, " (code %" PRId32 ")", code);
  std::fprintf(stderr, "\n");
  ems.free(message);
  return ExitFor(result);
}

}  // namespace corvalith::host
