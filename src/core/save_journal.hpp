// The journal of a save written over a file where it stands: the file's
// old bytes, with what tells that save apart from any other (the length and
// checksum of the old content and of the new). Recovery puts the old bytes
// back only into a file that holds neither, the mark of a write cut short;
// a file that holds either is what a whole save, or none, left. A journal
// that is not whole by its own marks is never applied.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace corvalith {

// What tells one content from another: its length and a checksum of it.
struct ContentMark {
  uint64_t length = 0;
  uint64_t checksum = 0;
  bool operator==(const ContentMark& other) const { return length == other.length && checksum == other.checksum; }
  bool operator!=(const ContentMark& other) const { return !(*this == other); }
};

ContentMark MarkOf(const std::string& content);

struct SaveJournal {
  ContentMark before;  // the file's content when the save began
  ContentMark after;   // what the save was writing
  std::string old;     // the bytes of `before`
};

// The journal's bytes for a save that replaces `old` with `content`.
std::string JournalText(const std::string& old, const std::string& content);

// The journal that `bytes` hold; none when they are not one whole journal
// (empty, cut short, changed, or some other file).
std::optional<SaveJournal> ParseJournal(const std::string& bytes);

}  // namespace corvalith
