#include "core/save_journal.hpp"

#include <charconv>

namespace corvalith {

namespace {

// The first line; a journal of the former kind, the bare old bytes, has
// none and is never taken for one.
constexpr char kHeader[] = "Corvalith save journal 2\n";

// 64-bit FNV-1a: a journal is checked against a file of the same length,
// and no one crafts one to match.
uint64_t Checksum(const std::string& content) {
  uint64_t hash = 14695981039346656037ull;
  for (unsigned char c : content) {
    hash ^= c;
    hash *= 1099511628211ull;
  }
  return hash;
}

std::string MarkLine(const char* name, const ContentMark& mark) {
  char checksum[17];
  auto end = std::to_chars(checksum, checksum + 16, mark.checksum, 16).ptr;
  return std::string(name) + " " + std::to_string(mark.length) + " " + std::string(checksum, end) + "\n";
}

// Reads "NAME LENGTH CHECKSUM\n" at `at`, moving past it.
bool ReadMarkLine(const std::string& bytes, size_t& at, const char* name, ContentMark& mark) {
  const std::string prefix = std::string(name) + " ";
  if (bytes.compare(at, prefix.size(), prefix) != 0) return false;
  const char* p = bytes.data() + at + prefix.size();
  const char* end = bytes.data() + bytes.size();
  auto length = std::from_chars(p, end, mark.length);
  if (length.ec != std::errc() || length.ptr == end || *length.ptr != ' ') return false;
  auto checksum = std::from_chars(length.ptr + 1, end, mark.checksum, 16);
  if (checksum.ec != std::errc() || checksum.ptr == end || *checksum.ptr != '\n') return false;
  at = static_cast<size_t>(checksum.ptr + 1 - bytes.data());
  return true;
}

}  // namespace

ContentMark MarkOf(const std::string& content) { return {content.size(), Checksum(content)}; }

std::string JournalText(const std::string& old, const std::string& content) {
  return kHeader + MarkLine("old", MarkOf(old)) + MarkLine("new", MarkOf(content)) + old;
}

std::optional<SaveJournal> ParseJournal(const std::string& bytes) {
  const std::string header = kHeader;
  if (bytes.compare(0, header.size(), header) != 0) return std::nullopt;
  SaveJournal journal;
  size_t at = header.size();
  if (!ReadMarkLine(bytes, at, "old", journal.before) || !ReadMarkLine(bytes, at, "new", journal.after)) {
    return std::nullopt;
  }
  journal.old = bytes.substr(at);
  if (MarkOf(journal.old) != journal.before) return std::nullopt;
  return journal;
}

}  // namespace corvalith
