#include "core/safe_save.hpp"

#include <optional>

#include "core/whole_file.hpp"
#include "platform/platform.hpp"

namespace corvalith {

namespace {

using platform::OpenMode;

std::string JournalPath(const std::string& path) { return path + ".journal"; }

// Writes all of `content` to `file`, makes it durable and closes it.
bool WriteDurably(platform::File& file, const std::string& content) {
  bool ok = file.Write(content.data(), content.size()) && file.Truncate() && file.Flush();
  return file.Close() && ok;
}

// Writes `content` over the file where it stands, from its first byte.
bool Overwrite(const std::string& path, const std::string& content) {
  auto file = platform::CurrentPlatform().Open(path, OpenMode::kWriteExisting);
  return file != nullptr && WriteDurably(*file, content);
}

// Writes `content` to a file of its own beside `path`, makes it durable and
// puts it in the place of `target`; the file is gone again unless that
// worked. Nothing when no such file could be made.
std::optional<platform::ReplaceResult> ReplaceWithNewFile(const std::string& path, const std::string& target,
                                                          const std::string& content) {
  platform::Platform& os = platform::CurrentPlatform();
  std::string temp;
  auto file = os.CreateTemporary(path, temp);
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

// Puts the old bytes in the journal, whole or not at all (a journal cut
// short would undo a save with half the old list), with the permissions of
// the file they come from.
bool KeepJournal(const std::string& path, const std::string& old) {
  return ReplaceWithNewFile(path, JournalPath(path), old) == platform::ReplaceResult::kDone;
}

// The new content written over the old, with the old bytes in the journal
// until the write is whole and durable. Without a journal (a read-only
// directory) the old bytes in memory still undo a write that fails.
bool SaveInPlace(const std::string& path, const std::string& content) {
  platform::Platform& os = platform::CurrentPlatform();
  const WholeFile was = ReadWholeFile(path);
  if (was.error != ReadError::kNone) return false;
  const std::string& old = was.bytes;
  const std::string journal = JournalPath(path);
  const bool journaled = KeepJournal(path, old);

  bool ok = Overwrite(path, content);
  // The journal's removal is the moment the new content counts: a journal
  // still there says the save did not finish.
  if (ok && journaled && !os.Remove(journal)) ok = false;
  if (!ok && Overwrite(path, old) && journaled) os.Remove(journal);
  return ok;
}

}  // namespace

bool SaveWhole(const std::string& path, const std::string& content) {
  const platform::SaveTarget target = platform::CurrentPlatform().InspectSaveTarget(path);
  if (target == platform::SaveTarget::kReadOnly) return false;
  if (target == platform::SaveTarget::kInPlace) return SaveInPlace(path, content);
  auto replaced = ReplaceWithNewFile(path, path, content);
  if (replaced == platform::ReplaceResult::kDone) return true;
  // No new file beside it, or its replace refused: a plain write over the
  // old file may still work.
  const bool blocked = !replaced || *replaced == platform::ReplaceResult::kInUse;
  return target == platform::SaveTarget::kReplaceable && blocked && SaveInPlace(path, content);
}

bool RecoverInterruptedSave(const std::string& path) {
  platform::Platform& os = platform::CurrentPlatform();
  const std::string journal = JournalPath(path);
  const WholeFile old = ReadWholeFile(journal);
  if (old.error == ReadError::kNotFound) return true;
  // Written back where the file stands, so that it stays what it is; the
  // journal goes only once the file holds its bytes again.
  if (old.error != ReadError::kNone || !Overwrite(path, old.bytes)) return false;
  os.Remove(journal);
  return true;
}

}  // namespace corvalith
