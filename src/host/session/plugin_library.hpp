// Loads a plug-in library by path and finds its eight entry points, as a
// host mail client does. Used by corvalith-host and the end-to-end tests.
#pragma once

#include <cstdint>
#include <string>

#include "plugin/host_interface.hpp"

namespace corvalith::host {

struct EntryPoints {
  decltype(&ems_plugin_version) plugin_version = nullptr;
  decltype(&ems_plugin_init) plugin_init = nullptr;
  decltype(&ems_translator_info) translator_info = nullptr;
  decltype(&ems_can_translate) can_translate = nullptr;
  decltype(&ems_translate_file) translate_file = nullptr;
  decltype(&ems_plugin_finish) plugin_finish = nullptr;
  decltype(&ems_free) free = nullptr;
  decltype(&ems_plugin_config) plugin_config = nullptr;
};

class PluginLibrary {
 public:
  enum class Status { kLoaded, kCannotLoad, kMissingEntryPoint };

  PluginLibrary() = default;
  ~PluginLibrary();
  PluginLibrary(const PluginLibrary&) = delete;
  PluginLibrary& operator=(const PluginLibrary&) = delete;

  // Loads `path` and resolves every entry point; on failure `error()` says
  // what went wrong in one line.
  Status Load(const std::string& path);
  void Unload();

  const EntryPoints& ems() const { return ems_; }
  const std::string& error() const { return error_; }

 private:
  void* handle_ = nullptr;
  EntryPoints ems_;
  std::string error_;
};

// What start-up handed back; the strings and slots have been given back
// through ems_free.
struct StartupReply {
  int32_t result = -1;
  int16_t translatorCount = 0;
  bool hasDescription = false;
  std::string description;
  int16_t pluginId = 0;
  bool hasIconSlot = false;
  bool iconLoaded = false;
};

// Calls ems_plugin_init with `configDir`, as a host mail client does at
// start-up, and gives back everything it handed out.
StartupReply StartPlugin(const EntryPoints& ems, const std::string& configDir);

// The library `fileName` of the host's own (the plug-in, the MIME guard's
// module) beside the running program, as built; or, when there is none,
// where `cmake --install` puts it.
std::string OwnLibraryPath(const std::string& fileName);

// The plug-in's OwnLibraryPath.
std::string DefaultLibraryPath();

}  // namespace corvalith::host
