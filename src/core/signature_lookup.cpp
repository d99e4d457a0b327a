#include "core/signature_lookup.hpp"

#include "core/choice.hpp"
#include "core/signature_directory.hpp"
#include "core/signature_list.hpp"

namespace corvalith {

namespace {

// Opens `path` for reading unless it is longer than a path may be: such a
// path is taken as one that cannot be valid, and nothing is opened.
std::unique_ptr<platform::File> OpenWithinLimit(const std::string& path) {
  if (path.size() > kMaxSignaturePath) return nullptr;
  return platform::CurrentPlatform().Open(path, platform::OpenMode::kRead);
}

}  // namespace

std::optional<std::string> FindSignatureFile(const std::string& entry,
                                             const std::function<bool(const std::string& path)>& attempt) {
  // A relative entry is found by the first; a full path normally fails
  // there, as it leads through a directory that does not exist, and is
  // found by the second, as is a path relative to the current directory
  // (start-up left it at configDir). The outcome of the second is final.
  for (const std::string& path : {configDir.value_or("") + kSignatureDirPrefix + entry, entry}) {
    if (path.size() <= kMaxSignaturePath && attempt(path)) return path;
  }
  return std::nullopt;
}

std::unique_ptr<platform::File> OpenSignatureFile() {
  if (SignatureList.count <= 0) return OpenWithinLimit(configDir.value_or("") + kFallbackSignature);

  // count > 0 means files holds count entries and the index lies within
  // them; an entry that cannot be had all the same is taken as empty, which
  // ends in the bad-file-name reply like any empty entry.
  const std::string* found = SignatureEntry(ChooseSignature());
  std::unique_ptr<platform::File> file;
  FindSignatureFile(found != nullptr ? *found : std::string(), [&file](const std::string& path) {
    file = platform::CurrentPlatform().Open(path, platform::OpenMode::kRead);
    return file != nullptr;
  });
  return file;
}

}  // namespace corvalith
