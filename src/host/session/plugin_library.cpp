/*
 * Opens a plug-in library and fills a table of function pointers from its exported names, all or
 * nothing: after a failed Load the handle and the slots are null again and only the error text
 * remains. Pointers taken from the table are good until the next Load, Unload or destruction. The
 * path functions at the end choose which library file to open.
 */
#include "host/session/plugin_library.hpp"

#include "host/os/os.hpp"

namespace corvalith::host {

namespace {
template <typename Fn>
bool Resolve(void* library, const char* name, Fn& slot, std::string& error) {
  slot = reinterpret_cast<Fn>(os::FindSymbol(library, name));
  // Keeps the first missing name: a later miss finds `error` filled and leaves it.
  if (slot == nullptr && error.empty()) error = std::string("the library has no entry point ") + name;
  return slot != nullptr;
}
}  // namespace

PluginLibrary::~PluginLibrary() { Unload(); }

void PluginLibrary::Unload() {
  if (handle_ != nullptr) os::CloseLibrary(handle_);
  handle_ = nullptr;
  ems_ = EntryPoints{};
}

PluginLibrary::Status PluginLibrary::Load(const std::string& path) {
  Unload();
  error_.clear();
  std::string why;
  handle_ = os::OpenLibrary(path, why);
  if (handle_ == nullptr) {
    error_ = "cannot load " + path + ": " + why;
    return Status::kCannotLoad;
  }
  bool all = Resolve(handle_, "ems_plugin_version", ems_.plugin_version, error_);
  all &= Resolve(handle_, "ems_plugin_init", ems_.plugin_init, error_);
  all &= Resolve(handle_, "ems_translator_info", ems_.translator_info, error_);
  all &= Resolve(handle_, "ems_can_translate", ems_.can_translate, error_);
  all &= Resolve(handle_, "ems_translate_file", ems_.translate_file, error_);
  all &= Resolve(handle_, "ems_plugin_finish", ems_.plugin_finish, error_);
  all &= Resolve(handle_, "ems_free", ems_.free, error_);
  all &= Resolve(handle_, "ems_plugin_config", ems_.plugin_config, error_);
  if (!all) {
    // Unload clears the handle and the slots but not error_, so the text outlasts it.
    error_ = path + ": " + error_;
    Unload();
    return Status::kMissingEntryPoint;
  }
  return Status::kLoaded;
}

std::string OwnLibraryPath(const std::string& fileName) {
  // Joined to the name with no separator between, so the directory has to end in one.
  const std::string directory = os::ExecutableDirectory();
  std::string beside = directory + fileName;
#if defined(CORVALITH_INSTALLED_LIBRARY_DIR)
  // Installed, the host's libraries live in a directory of their own under
  // lib, found from the program's place so that any prefix works.
  if (!os::FileExists(beside)) return directory + CORVALITH_INSTALLED_LIBRARY_DIR "/" + fileName;
#endif
  return beside;
}

std::string DefaultLibraryPath() { return OwnLibraryPath(os::kLibraryFileName); }

}  // namespace corvalith::host
