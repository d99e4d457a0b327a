// Whole-file saves that never lose what the file held: the settings and
// their backup are written this way.
//
// A save writes the new content to a file of its own beside the old one,
// makes it durable and puts it in the old one's place in one step. Where
// that would change what the file is (a hard link), is refused (a program
// holds the file open without delete sharing) or cannot be done (no new
// file can be made in its directory), the content is written over the old
// file where it stands, as a plain save would. Once the file is open for
// that write, its old bytes go into a journal beside it (save_journal.hpp)
// until the write is complete and durable, so that a failure part way is
// undone at once and a process killed part way is undone by the next
// SettleEarlierSaves, which the caller runs before every save.
#pragma once

#include <string>
#include <vector>

namespace corvalith {

// Puts `content` in the file `path`, whose earlier saves have been settled
// (SettleEarlierSaves) with every other save kept out since: a journal
// still there would be this save's to replace. True when the file now
// holds exactly `content`, durably, and no journal of it is left; false
// when it still holds exactly what it held before (nothing, when it did not
// exist), also when the file is read-only. One case more of false: a write
// in place that was whole but whose journal could be neither removed nor
// undone leaves that journal, and RecoverInterruptedSave then keeps the new
// content. A new file takes the permissions (and, where the process may
// give it, the owner) of the file `permissionsOf`, `path` itself when that
// is empty. Leaves no file of its own behind either way.
bool SaveWhole(const std::string& path, const std::string& content, const std::string& permissionsOf = "");

// Settles the journal that a save of `path` left: puts the old bytes back
// when the file holds neither the old nor the new content of that save,
// then deletes it; a journal that fails its own check is never applied but
// set aside as `path`.journal.bad. True when no journal of `path` is left.
bool RecoverInterruptedSave(const std::string& path);

// Settles, with one look into their directory, what saves of the file
// `path` and of the files named `path` followed by one of `siblings` (its
// backup) left when a killed process cut them short: each journal as
// RecoverInterruptedSave settles it, and the temporary files of those saves
// removed. To be called with every other save kept out (the settings lock):
// what a save begun later leaves is not seen. For `path` and then each
// sibling, in order, true when no journal of it is left.
std::vector<bool> SettleEarlierSaves(const std::string& path, const std::vector<std::string>& siblings);

}  // namespace corvalith
