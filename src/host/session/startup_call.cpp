/*
 * Runs the plug-in's start-up once and copies what it handed out into a reply that owns its data.
 */
#include "host/session/plugin_library.hpp"

namespace corvalith::host {

StartupReply StartPlugin(const EntryPoints& ems, const std::string& configDir) {
  StartupReply reply;
  char* description = nullptr;
  EmsIcon* icon = nullptr;
  reply.result = ems.plugin_init(nullptr, configDir.c_str(), nullptr, nullptr, &reply.translatorCount, &description,
                                 &reply.pluginId, &icon);
  reply.hasDescription = description != nullptr;
  if (description != nullptr) reply.description = description;
  reply.hasIconSlot = icon != nullptr;
  // The slot and the icon in it are separate: a slot holding null gives hasIconSlot without
  // iconLoaded.
  reply.iconLoaded = icon != nullptr && *icon != nullptr;
  ems.free(description);
  ems.free(icon);
  return reply;
}

}  // namespace corvalith::host
