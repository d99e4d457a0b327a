// The names that the backends' CreateTemporary gives the files of a save,
// and how TidyBeside knows them again: the target's own name, the
// process id, a number of the process's own, and ".tmp". For the backends
// alone; nothing outside the platform names these files.
#pragma once

#include <string>

namespace corvalith::platform {

// `target`.PROCESS-SERIAL.tmp
std::string TemporaryName(const std::string& target, unsigned long process, unsigned serial);

// Whether `name` is one that TemporaryName made for a file named `base`
// (letter case aside: both systems find a name whatever its case).
bool IsTemporaryName(const std::string& name, const std::string& base);

}  // namespace corvalith::platform
