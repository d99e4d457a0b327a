// Blocks handed to the host: malloc'ed, so that the host (or ems_free)
// can release them with free.
#pragma once

#include <cstdint>

#include "plugin/host_interface.hpp"

namespace corvalith {

// A heap copy of `text`, or null when the memory cannot be had.
char* HeapCopy(const char* text);

// Writes a heap copy of `text` through `place` unless it is null.
void HandOutString(char** place, const char* text);

// Writes a new icon slot through `place` unless it is null: id -1 (any
// negative id) the plug-in icon, otherwise translator `id`'s icon. A slot
// that cannot be allocated is handed out as null; an icon that does not load
// as a slot holding null.
void LoadEntryIcon(int16_t id, EmsIcon** place);

}  // namespace corvalith
