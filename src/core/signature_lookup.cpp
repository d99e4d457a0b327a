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

std::unique_ptr<platform::File> OpenSignatureFile() {
  const std::string base = configDir.value_or("");
  if (SignatureList.count <= 0) return OpenWithinLimit(base + kFallbackSignature);

  // count > 0 means files holds count entries and the index lies within
  // them; an entry that cannot be had all the same is taken as empty, which
  // ends in the bad-file-name reply like any empty entry.
  const std::string* found = SignatureEntry(ChooseSignature());
  const std::string entry = found != nullptr ? *found : std::string();

  // A relative entry is found here; a full path normally fails here, as it
  // leads through a directory that does not exist.
  auto file = OpenWithinLimit(base + kSignatureDirPrefix + entry);
  if (file != nullptr) return file;
  // A full path, or one relative to the current directory (start-up left
  // it at configDir). The outcome of this attempt is final.
  return OpenWithinLimit(entry);
}

}  // namespace corvalith
