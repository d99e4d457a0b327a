/*
 * Drives the plug-in for the host's commands and turns what goes wrong into text and an exit
 * status. Preparation checks the configuration directory and then loads the library; TranslateFile
 * then does one start, translate and finish through the loaded entry points. Its TranslateReply
 * carries the outcome on to DescribeFailure for the wording and to ExitForResult for the status.
 */
#include "host/plugin_session.hpp"

#include <cinttypes>
#include <cstdio>

#include "host/command_line.hpp"
#include "host/host_os.hpp"
#include "host/usage.hpp"

namespace corvalith::host {

int LoadPlugin(PluginLibrary& library, const Options& options, std::string& why) {
  switch (library.Load(options.library)) {
    case PluginLibrary::Status::kLoaded:
      return kExitOk;
    case PluginLibrary::Status::kCannotLoad:
      why = library.error();
      return kExitCannotLoad;
    case PluginLibrary::Status::kMissingEntryPoint:
      why = library.error();
      return kExitMissingEntry;
  }
  // Reached only for a status outside the three cases; `why` is then left as the caller passed it.
  return kExitCannotLoad;
}

bool ConfigDirExists(const Options& options, std::string& why) {
  std::string cause;
  if (os::IsDirectory(options.configDir, cause)) return true;
  why = "cannot use the configuration directory " + options.configDir + ": " + cause;
  return false;
}

int PreparePlugin(PluginLibrary& library, const Options& options) {
  std::string why;
  // Checked before loading, so a refused directory ends the command with the library untouched.
  if (!ConfigDirExists(options, why)) {
    std::fprintf(stderr, "corvalith-host: %s\n", why.c_str());
    return kExitHostFile;
  }
  int status = LoadPlugin(library, options, why);
  if (status != kExitOk) std::fprintf(stderr, "corvalith-host: %s\n", why.c_str());
  return status;
}

int PrepareArgumentlessCommand(const char* name, Arguments arguments, PluginLibrary& library, const Options& options) {
  const Command& command = *FindCommand(name);
  ParsedCommand parsed = ParseCommand(command, arguments, {}, [](int, const char*) {});
  // A negative exitStatus means parsing did not end the command, so 0 stops here too.
  if (parsed.exitStatus >= 0) return parsed.exitStatus;
  if (!parsed.operands.empty()) return UsageError(std::string(name) + " takes no arguments", &command);
  return PreparePlugin(library, options);
}

TranslateReply TranslateFile(const EntryPoints& ems, const std::string& configDir, const std::string& input,
                             const std::string& output) {
  StartPlugin(ems, configDir);
  char* message = nullptr;
  // A value the plug-in never gives tells whether it wrote a code.
  const int32_t kNoCode = INT32_MIN;
  int32_t code = kNoCode;
  TranslateReply reply;
  reply.result = ems.translate_file(nullptr, nullptr, nullptr, nullptr, input.c_str(), nullptr, nullptr, nullptr,
                                    nullptr, output.c_str(), nullptr, nullptr, &message, &code);
  ems.plugin_finish(nullptr);
  // The text is copied into the reply before the plug-in's own free releases the buffer.
  if (message != nullptr) reply.message = message;
  ems.free(message);
  // Without a code, reply.code still holds INT32_MIN, so hasCode must be tested first.
  reply.hasCode = code != kNoCode;
  reply.code = code;
  return reply;
}

std::string DescribeFailure(const TranslateReply& reply) {
  char text[64];
  std::snprintf(text, sizeof text, "translation failed: %" PRId32 " (%s)", reply.result, ResultName(reply.result));
  std::string described = text;
  // Appended to the string, not formatted into `text`, so the 64-byte buffer does not limit the
  // plug-in's message.
  if (!reply.message.empty()) described += ": " + reply.message;
  if (reply.hasCode) {
    std::snprintf(text, sizeof text, " (code %" PRId32 ")", reply.code);
    described += text;
  }
  return described;
}

int ExitForResult(int32_t result) {
  switch (result) {
    case kEmsFailed:
      return kExitTranslateFailed;
    case kEmsFileError:
      return kExitTranslateFileError;
  }
  // Every other result ends here, 0 included, so success has to be ruled out before the call.
  return kExitFailed;
}

}  // namespace corvalith::host
