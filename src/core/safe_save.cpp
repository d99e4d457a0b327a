#include "core/safe_save.hpp"

#include <optional>

#include "core/save_journal.hpp"
#include "core/whole_file.hpp"
#include "platform/platform.hpp"

namespace corvalith {

namespace {

using platform::OpenMode;

constexpr char kJournalSuffix[] = ".journal";

std::string JournalPath(const std::string& path) { return path + kJournalSuffix; }

// Writes all of `content` to `file`, which is empty, makes it durable and
// closes it.
bool WriteDurably(platform::File& file, const std::string& content) {
  bool ok = file.Write(content.data(), content.size()) && file.Flush();
  return file.Close() && ok;
}

// WriteDurably over a file that holds something: from its first byte, and
// ended where the content ends.
bool WriteOverDurably(platform::File& file, const std::string& content) {
  bool ok = file.Seek(0, false) == 0 && file.Write(content.data(), content.size()) && file.Truncate() && file.Flush();
  return file.Close() && ok;
}

// Writes `content` over the file where it stands, from its first byte.
bool Overwrite(const std::string& path, const std::string& content) {
  auto file = platform::CurrentPlatform().Open(path, OpenMode::kWriteExisting);
  return file != nullptr && WriteOverDurably(*file, content);
}

// Writes `content` to a file of its own beside `path`, makes it durable and
// puts it in the place of `target`; the file is gone again unless that
// worked. Nothing when no such file could be made.
std::optional<platform::ReplaceResult> ReplaceWithNewFile(const std::string& path, const std::string& permissionsOf,
                                                          const std::string& target, const std::string& content) {
  platform::Platform& os = platform::CurrentPlatform();
  std::string temp;
  auto file = os.CreateTemporary(path, permissionsOf, temp);
  if (file == nullptr) return std::nullopt;
  platform::ReplaceResult result =
      WriteDurably(*file, content) ? os.Replace(temp, target) : platform::ReplaceResult::kFailed;
  // A removal refused once is made again: on Windows a scanner or an
  // indexer may hold a file just written for a moment. One refused twice
  // fails the step, so that no save goes on to succeed with a file of ours
  // left beside the settings.
  if (result != platform::ReplaceResult::kDone && !os.Remove(temp) && !os.Remove(temp)) {
    result = platform::ReplaceResult::kFailed;
  }
  return result;
}

// Puts the journal beside the file, whole or not at all, with the
// permissions of the file whose old bytes it holds.
bool KeepJournal(const std::string& path, const std::string& journal) {
  return ReplaceWithNewFile(path, path, JournalPath(path), journal) == platform::ReplaceResult::kDone;
}

// The new content written over the old, with the old bytes in the journal
// until the write is whole and durable. Without a journal (a read-only
// directory) the old bytes in memory still undo a write that fails.
bool SaveInPlace(const std::string& path, const std::string& content) {
  platform::Platform& os = platform::CurrentPlatform();
  // Open first: a journal made for a write that could not even begin (a
  // program holds the file without write sharing) would outlive its save
  // and undo a later one.
  auto file = os.Open(path, OpenMode::kWriteExisting);
  if (file == nullptr) return false;
  const WholeFile was = ReadWholeFile(path);
  if (was.error != ReadError::kNone) return false;
  const std::string& old = was.bytes;
  const std::string journal = JournalPath(path);
  const bool journaled = KeepJournal(path, JournalText(old, content));

  bool ok = WriteOverDurably(*file, content);
  // The journal's removal, made durable, is the moment the new content
  // counts: a journal still there says the save did not finish.
  if (ok && journaled && !os.Remove(journal)) ok = false;
  if (!ok && Overwrite(path, old) && journaled) os.Remove(journal);
  return ok;
}

// A file that is missing, or that no new file can replace: written where
// it stands. A missing one has nothing to lose, and a new name beside it
// may be out of reach where the file's own is not (a path at the system's
// length limit).
bool SaveByPlainWrite(const std::string& path, const std::string& content) {
  auto file = platform::CurrentPlatform().Open(path, OpenMode::kWriteTruncate);
  if (file == nullptr) return false;
  if (WriteDurably(*file, content)) return true;
  platform::CurrentPlatform().Remove(path);
  return false;
}

}  // namespace

bool SaveWhole(const std::string& path, const std::string& content, const std::string& permissionsOf) {
  const platform::SaveTarget target = platform::CurrentPlatform().InspectSaveTarget(path);
  if (target == platform::SaveTarget::kReadOnly) return false;
  if (target == platform::SaveTarget::kInPlace) return SaveInPlace(path, content);
  auto replaced = ReplaceWithNewFile(path, permissionsOf.empty() ? path : permissionsOf, path, content);
  if (replaced == platform::ReplaceResult::kDone) return true;
  if (target == platform::SaveTarget::kMissing) return !replaced && SaveByPlainWrite(path, content);
  // No new file beside it, or its replace refused: a plain write over the
  // old file may still work.
  const bool blocked = !replaced || *replaced == platform::ReplaceResult::kInUse;
  return blocked && SaveInPlace(path, content);
}

bool RecoverInterruptedSave(const std::string& path) {
  platform::Platform& os = platform::CurrentPlatform();
  const std::string journal = JournalPath(path);
  const WholeFile kept = ReadWholeFile(journal);
  if (kept.error != ReadError::kNone) return kept.error == ReadError::kNotFound;
  const std::optional<SaveJournal> parsed = ParseJournal(kept.bytes);
  if (!parsed) {
    // Empty, cut short, of the former kind or no journal at all: its bytes
    // are no list's. Kept aside for whoever wants to look, never applied.
    return os.Replace(journal, journal + ".bad") == platform::ReplaceResult::kDone || os.Remove(journal);
  }
  const WholeFile now = ReadWholeFile(path);
  if (now.error == ReadError::kUnreadable) return false;
  // A file deleted since, or holding the old or the new content whole, is
  // what someone meant it to be; only a mix of the two is put back.
  bool cut = false;
  if (now.error == ReadError::kNone) {
    const ContentMark mark = MarkOf(now.bytes);
    cut = mark != parsed->before && mark != parsed->after;
  }
  if (cut && !Overwrite(path, parsed->old)) return false;
  return os.Remove(journal);
}

std::vector<bool> SettleEarlierSaves(const std::string& path, const std::vector<std::string>& siblings) {
  // A journal left by an earlier save belongs to that save: settled before
  // the next one, or the next start-up would hold it against that save's
  // list. In a directory that holds no journal, none is opened.
  std::vector<std::string> names{kJournalSuffix};
  for (const std::string& sibling : siblings) {
    names.push_back(sibling);
    names.push_back(sibling + kJournalSuffix);
  }
  const std::vector<bool> there = platform::CurrentPlatform().TidyBeside(path, names);
  std::vector<bool> settled;
  for (size_t i = 0; i <= siblings.size(); ++i) {
    const std::string file = i == 0 ? path : path + siblings[i - 1];
    // What the look did not answer for may be there.
    const size_t journal = i == 0 ? 0 : 2 * i;
    const bool mayBeThere = journal >= there.size() || there[journal];
    settled.push_back(!mayBeThere || RecoverInterruptedSave(file));
  }
  return settled;
}

}  // namespace corvalith
