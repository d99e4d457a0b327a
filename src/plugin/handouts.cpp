/*
 * Copies strings and loads icons into malloc'ed blocks for the entry points, which pass them on
 * without keeping a pointer.
 */
#include "plugin/handouts.hpp"

#include <cstdlib>
#include <cstring>

#include "platform/platform.hpp"
#include "plugin/translator_table.hpp"

namespace corvalith {

char* HeapCopy(const char* text) {
  // Counts the NUL, which memcpy then copies too: "abc" takes 4 bytes.
  size_t size = std::strlen(text) + 1;
  char* copy = static_cast<char*>(std::malloc(size));
  if (copy != nullptr) std::memcpy(copy, text, size);
  return copy;
}

void HandOutString(char** place, const char* text) {
  if (place != nullptr) *place = HeapCopy(text);
}

void LoadEntryIcon(int16_t id, EmsIcon** place) {
  if (place == nullptr) return;
  auto* slot = static_cast<EmsIcon*>(std::malloc(sizeof(EmsIcon)));
  *place = slot;
  if (slot == nullptr) return;
  // A non-negative id must already be validated; 0 would index before the table.
  int resource = id < 0 ? kPluginIconId : kTranslators[id - 1].iconId;
  *slot = platform::CurrentPlatform().LoadResourceIcon(resource);
}

}  // namespace corvalith
