// "In turn" across processes. A mail client that loads the plug-in once
// moves its last index in memory from one mail to the next; corvalith-host
// starts a process per mail, and each would start again from the settings
// file's last index. So the host keeps the turn in that file itself, with
// the settings' own reader, formatter and lock: the plug-in stays as any
// host finds it, and the file stays the one format.
#pragma once

#include <string>

#include "host/session/plugin_library.hpp"

namespace corvalith::host {

// Beside the settings file, the lock that hosts take turns by, which the
// plug-in never takes: FileLock adds ".lock", so Corvalith.ini.turn.lock.
inline constexpr const char kTurnLockName[] = ".turn";

// How often start-up is run when the list was saved while it read it:
// from the dialog, or by a first start-up that made the file. Each is a
// person's act or happens once, so a few rounds always do.
constexpr int kTurnRounds = 8;

// Runs the plug-in's start-up for one translation. When the list it read
// chooses in turn (sequential, at least one entry, read without a fault),
// the settings file's last index is set, under the settings lock, to the
// entry that the translation is about to choose, so that the next process
// goes on after it; hosts wait for one another's turn (the turn lock) from
// before start-up until that is written, so no two choose one entry. When
// the file changed while start-up read it (a save from the dialog),
// start-up runs again, at most kTurnRounds times; after that the
// translation goes on from what start-up read, and the file keeps its
// index, as under a host that starts the plug-in once. Random choice
// writes nothing.
void StartPluginInTurn(const EntryPoints& ems, const std::string& configDir);

}  // namespace corvalith::host
