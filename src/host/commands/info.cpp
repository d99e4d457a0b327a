// `info`: what the plug-in says about itself and its translator.
#include <cinttypes>
#include <cstdio>

#include "host/commands/commands.hpp"
#include "host/session/session.hpp"

namespace corvalith::host {

namespace {

// The result is printed first, and the details only on kEmsDone. The outputs start at zero and
// null, so nothing uninitialized is read if the plug-in leaves one unset.
void ShowTranslator(const EntryPoints& ems, int32_t id) {
  int32_t type = 0;
  int32_t subtype = 0;
  uint32_t flags = 0;
  char* description = nullptr;
  EmsIcon* icon = nullptr;
  int32_t result = ems.translator_info(nullptr, id, &type, &subtype, &flags, &description, &icon);
  std::printf("translator %" PRId32 ": %" PRId32 " (%s)\n", id, result, ResultName(result));
  if (result == kEmsDone) {
    std::printf("  description: %s\n", description != nullptr ? description : "(none)");
    std::printf("  type: %" PRId32 "\n  subtype: %" PRId32 "\n  flags: 0x%08" PRIX32 "\n", type, subtype, flags);
    // The icon comes through a pointer to a slot: a null pointer means no slot, a slot holding
    // null means no icon was loaded.
    std::printf("  icon: %s\n", icon == nullptr ? "no slot" : *icon != nullptr ? "yes" : "slot without an icon");
  }
  // Released whatever the result was, and with the plug-in's own free, because a library may use
  // another heap than the host.
  ems.free(description);
  ems.free(icon);
}

// The plug-in must be loaded before its entry points are used, and start-up is paired with
// plugin_finish at the end. Results from the plug-in are reported, not acted on: once it is
// loaded, the exit status is kExitOk even if a call it reports on failed.
int RunInfo(const Options& options, const CommandArguments&) {
  PluginLibrary library;
  if (auto failure = PreparePlugin(library, options)) return Report(*failure);
  const EntryPoints& ems = library.ems();

  int16_t version = 0;
  ems.plugin_version(&version);
  std::printf("library: %s\n", options.library.c_str());
  std::printf("interface version: %d\n", version);

  StartupReply start = StartPlugin(ems, options.configDir);
  std::printf("start-up with %s: %" PRId32 " (%s)\n", options.configDir.c_str(), start.result,
              ResultName(start.result));
  std::printf("  translator count: %d\n", start.translatorCount);
  std::printf("  description: %s\n", start.hasDescription ? start.description.c_str() : "(none)");
  std::printf("  plug-in id: %d\n", start.pluginId);
  std::printf("  icon: %s\n", !start.hasIconSlot ? "no slot" : start.iconLoaded ? "yes" : "slot without an icon");

  // Both ids are asked for whatever translator count start-up gave.
  ShowTranslator(ems, 1);
  ShowTranslator(ems, 2);

  std::printf("can translate, translator 1:\n");
  // Zero, six single bits and one combination: 0x1014 is 0x1000, 0x10 and 0x4 together.
  for (uint32_t context : {0x0u, 0x4u, 0x10u, 0x400u, 0x800u, 0x1u, 0x1000u, 0x1014u}) {
    int32_t result = ems.can_translate(nullptr, context, 1, nullptr, nullptr, nullptr, nullptr, nullptr);
    std::printf("  context 0x%08" PRIX32 ": %" PRId32 " (%s)\n", context, result, ResultName(result));
  }
  ems.plugin_finish(nullptr);
  return kExitOk;
}

}  // namespace

const Command kInfoCommand = {"info", "", "show what the plug-in says about itself", {}, false, false, RunInfo};

}  // namespace corvalith::host
