#include "host/session/turn.hpp"

#include <algorithm>
#include <chrono>

#include "core/choice.hpp"
#include "core/file_lock.hpp"
#include "core/settings.hpp"
#include "core/signature_list.hpp"
#include "host/session/settings_copy.hpp"
#include "platform/platform.hpp"

namespace corvalith::host {

namespace {

// Whether `bytes` are a list that chooses in turn and was read without a
// fault, filling the host's SignatureList from them. A list read with a
// fault is left to the dialog: rewriting it would put what the reader made
// of it in place of what the user wrote.
bool ChoosesInTurn(const std::string& bytes) {
  const SettingsRead read = ParseSettings(bytes);
  return read.current && read.whole && read.faults == 0 && SignatureList.count > 0 &&
         SignatureList.mode == ChoiceMode::Sequential;
}

// A disk writes a sector whole or not at all; 512 bytes is the smallest.
constexpr size_t kSector = 512;

// Whether the file may be written over where it stands: not while another
// process holds its lock, nor when the user made it read-only; the save's
// own rule, so the dialog's save refuses exactly what this leaves it.
bool WritableInPlace(const std::string& path, const FileLock& lock) {
  if (lock.state() == FileLock::State::kBusy) return false;
  const platform::SaveTarget target = platform::CurrentPlatform().InspectSaveTarget(path);
  return target == platform::SaveTarget::kReplaceable || target == platform::SaveTarget::kInPlace;
}

// Moves the turn in the file at `path`, which holds `old`, to the list's
// last index. Between one send and the next only the index changes, so when
// the file is as the writer writes it and the index keeps its number of
// digits, those digits are written over where they stand, with no copy and
// no flush: the entries and the mode are never rewritten, and a power cut
// can at worst keep the index of the send before, which costs the turn one
// step, where a flushed save of the whole file would cost every mail two
// waits for the disk. Anything else goes to the dialog's save.
void SaveTurn(const std::string& path, const FileLock& lock, const std::string& old) {
  const std::string updated = FormatSettings();
  if (updated == old) return;
  if (updated.size() == old.size() && WritableInPlace(path, lock)) {
    const size_t from = static_cast<size_t>(std::mismatch(old.begin(), old.end(), updated.begin()).first - old.begin());
    const size_t to = old.size() - static_cast<size_t>(std::mismatch(old.rbegin(), old.rend(), updated.rbegin()).first -
                                                       old.rbegin());
    if (from / kSector == (to - 1) / kSector) {
      auto file = platform::CurrentPlatform().Open(path, platform::OpenMode::kWriteExisting);
      // A write cut short leaves only digits of the index half changed: the
      // whole save below puts every byte right.
      if (file && file->Seek(static_cast<int64_t>(from), false) == static_cast<int64_t>(from) &&
          file->Write(updated.data() + from, to - from) && file->Close()) {
        return;
      }
    }
  }
  WriteSettings(path);
}

}  // namespace

// How long the host waits for the settings lock after start-up.
constexpr std::chrono::milliseconds kSettingsLockWait{250};

void StartPluginInTurn(const EntryPoints& ems, const std::string& configDir) {
  const std::string path = SettingsFileOf(configDir);
  // The plug-in's start-up takes the settings lock itself, and another copy
  // of it in this process would wait on ours. So hosts take turns by a lock
  // of their own, which the plug-in never takes, held from before start-up
  // until the index is written: no other host moves the index while this
  // one's start-up reads it. (Read three times alone, a list in turn can
  // come back to the same bytes after as many sends as it has entries,
  // and start-up would have read another index than the one written.) Its
  // wait is bounded as the settings lock's is: past the bound, a host that
  // hangs holding it costs the others only the three reads' guard.
  // What the host's copy of the core has to say, start-up has said; kept
  // quiet until every lock of the host's is given up.
  QuietMessages quiet;
  const FileLock hostsTakeTurns(path + kTurnLockName);
  for (int round = 1;; ++round) {
    // The dialog's OK saves under the settings lock alone: the file is read
    // before and after start-up, and once more under that lock. When all
    // three agree, start-up read what the lock now guards.
    const auto before = FileBytes(path);
    StartPlugin(ems, configDir);
    const auto after = FileBytes(path);
    const bool inTurn = before == after && after && ChoosesInTurn(*after);
    // What start-up read chooses at random: nothing is written, so nothing
    // needs the settings lock.
    if (before == after && !inTurn) return;
    // Start-up has waited for the settings lock already, as long as any
    // wait may last; while the hosts take turns, only a save from the dialog
    // can hold it, and that for a moment.
    SetLockWaitBound(kSettingsLockWait);
    FileLock lock(path);
    SetLockWaitBound(kLockWaitBound);
    if (before == after && FileBytes(path) == after) {
      // The choice the plug-in is about to make, made on the same list.
      ChooseSignature();
      SaveTurn(path, lock, *after);
      return;
    }
    if (round == kTurnRounds) return;
    ems.plugin_finish(nullptr);
  }
}

}  // namespace corvalith::host
