/*
 * Makes the names of temporary files and recognises them by checking both ends, then the middle;
 * the two directions share kSuffix, so they stay in step.
 */
#include "platform/temporary_names.hpp"

namespace corvalith::platform {

namespace {

bool SameIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

bool IsNumber(const std::string& text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

constexpr char kSuffix[] = ".tmp";

}  // namespace

std::string TemporaryName(const std::string& target, unsigned long process, unsigned serial) {
  return target + "." + std::to_string(process) + "-" + std::to_string(serial) + kSuffix;
}

bool IsTemporaryName(const std::string& name, const std::string& base) {
  const std::string suffix = kSuffix;
  // The length test comes first: it leaves at least one character for the middle and keeps the
  // index and both substr calls in range.
  if (name.size() <= base.size() + 1 + suffix.size() || !SameIgnoringCase(name.substr(0, base.size()), base) ||
      name[base.size()] != '.' || !SameIgnoringCase(name.substr(name.size() - suffix.size()), suffix)) {
    return false;
  }
  // For base "a.txt", "a.txt.12-3.tmp" leaves "12-3"; a second dash or an empty number fails
  // below.
  const std::string middle = name.substr(base.size() + 1, name.size() - base.size() - 1 - suffix.size());
  const size_t dash = middle.find('-');
  return dash != std::string::npos && IsNumber(middle.substr(0, dash)) && IsNumber(middle.substr(dash + 1));
}

}  // namespace corvalith::platform
