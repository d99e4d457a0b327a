/*
 * Takes a command from its options to a finished translation. PreparePlugin must succeed first,
 * since TranslateFile calls straight through the entry points that it resolved. One translation
 * runs start-up, translate and finish in that order and comes back as plain copies, which
 * TranslateFailure turns into a line of text and an exit status.
 */
#include "host/session/session.hpp"

#include <cinttypes>
#include <cstdio>

#include "host/os/os.hpp"
#include "host/session/turn.hpp"

namespace corvalith::host {

std::optional<Failure> CheckConfigDir(const Options& options) {
  // The error code converts to true when there is an error, so a usable directory skips the
  // branch.
  if (std::error_code cause = os::IsDirectory(options.configDir)) {
    return FileFailure("cannot use the configuration directory " + options.configDir, cause);
  }
  return std::nullopt;
}

std::optional<Failure> PreparePlugin(PluginLibrary& library, const Options& options) {
  // The directory is checked first, so a bad one is reported without the library being loaded.
  if (auto failure = CheckConfigDir(options)) return failure;
  switch (library.Load(options.library)) {
    case PluginLibrary::Status::kLoaded:
      return std::nullopt;
    case PluginLibrary::Status::kCannotLoad:
      return Failure{kExitCannotLoad, library.error()};
    case PluginLibrary::Status::kMissingEntryPoint:
      return Failure{kExitMissingEntry, library.error()};
  }
  // Reached only if Load gives a value outside the enumeration; it counts as a failed load.
  return Failure{kExitCannotLoad, library.error()};
}

TranslateReply TranslateFile(const EntryPoints& ems, const std::string& configDir, const std::string& input,
                             const std::string& output) {
  StartPluginInTurn(ems, configDir);
  char* message = nullptr;
  // A value the plug-in never gives tells whether it wrote a code.
  const int32_t kNoCode = INT32_MIN;
  int32_t code = kNoCode;
  TranslateReply reply;
  reply.result = ems.translate_file(nullptr, nullptr, nullptr, nullptr, input.c_str(), nullptr, nullptr, nullptr,
                                    nullptr, output.c_str(), nullptr, nullptr, &message, &code);
  ems.plugin_finish(nullptr);
  // Copied before ems.free takes the buffer back; without a message the reply's text stays empty.
  if (message != nullptr) reply.message = message;
  ems.free(message);
  // A code of 0 still counts as given; only an untouched INT32_MIN means none.
  reply.hasCode = code != kNoCode;
  reply.code = code;
  return reply;
}

Failure TranslateFailure(const TranslateReply& reply) {
  char text[64];
  std::snprintf(text, sizeof text, "translation failed: %" PRId32 " (%s)", reply.result, ResultName(reply.result));
  // The plug-in's message has no length limit, so it is appended to the string and never goes
  // through the fixed buffer.
  std::string described = text;
  if (!reply.message.empty()) described += ": " + reply.message;
  if (reply.hasCode) {
    std::snprintf(text, sizeof text, " (code %" PRId32 ")", reply.code);
    described += text;
  }
  const int status = reply.result == kEmsFailed      ? kExitTranslateFailed
                     : reply.result == kEmsFileError ? kExitTranslateFileError
                                                     : kExitFailed;
  return {status, described};
}

const char* ResultName(int32_t result) {
  switch (result) {
    case kEmsDone:
      return "done";
    case kEmsFailed:
      return "failed";
    case kEmsNotApplicable:
      return "does not apply";
    case kEmsNoSuchTranslator:
      return "no such translator";
    case kEmsFileError:
      return "a file did not open";
    case kEmsApplies:
      return "applies";
  }
  return "unknown result";
}

}  // namespace corvalith::host
