/*
 * Ties the shared list's vector of entries to its count: a caller sets count, has
 * ReplaceSignatureFiles make that many empty strings, then fills them in.
 */
#include "core/signature_list.hpp"

#include <new>

namespace corvalith {

SignatureListState SignatureList;
std::optional<std::string> configDir;
std::optional<std::string> unreadSettings;

bool ReplaceSignatureFiles() {
  SignatureList.files.reset();
  if (SignatureList.count <= 0) return true;
  if (SignatureList.count <= kMaxSignatureCount) {
    try {
      SignatureList.files.emplace(static_cast<size_t>(SignatureList.count));
      return true;
    } catch (const std::bad_alloc&) {
      SignatureList.files.reset();
    }
  }
  // Too large a count and failed memory both end here, so that no positive count stands without
  // its entries.
  SignatureList.count = 0;
  return false;
}

const std::string* SignatureEntry(int32_t index) {
  const auto& files = SignatureList.files;
  if (!files || index < 0 || static_cast<size_t>(index) >= files->size()) return nullptr;
  return &(*files)[static_cast<size_t>(index)];
}

void ResetSignatureState() {
  SignatureList = SignatureListState{};
  configDir.reset();
  unreadSettings.reset();
}

}  // namespace corvalith
