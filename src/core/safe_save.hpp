// Whole-file saves that never lose what the file held: the settings and
// their backup are written this way.
//
// A save writes the new content to a file of its own beside the old one,
// makes it durable and puts it in the old one's place in one step. Where
// that would change what the file is (a hard link), is refused (a program
// holds the file open without delete sharing) or cannot be done (no new
// file can be made in its directory), the content is written over the old
// file where it stands, as a plain save would. The old bytes are then kept
// in a journal beside the file until the write is complete and durable, so
// that a failure part way is undone at once and a process killed part way
// is undone by the next RecoverInterruptedSave.
#pragma once

#include <string>

namespace corvalith {

// Puts `content` in the file `path`. True when the file now holds exactly
// `content`, durably; false when it still holds exactly what it held before
// (nothing, when it did not exist), also when the file is read-only. Leaves
// no file of its own behind either way.
bool SaveWhole(const std::string& path, const std::string& content);

// Undoes a save of `path` that a killed process left half done, from its
// journal; does nothing when there is none. False when there is one that
// could not be put back: the file may then be half written, and the
// journal stays for another try.
bool RecoverInterruptedSave(const std::string& path);

}  // namespace corvalith
