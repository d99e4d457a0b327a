// The translators the plug-in offers the host: one row, fixed data.
#pragma once

#include <cstdint>

#include "core/resource_ids.h"

namespace corvalith {

struct TranslatorEntry {
  const char* description;
  int32_t type;
  int32_t subtype;
  uint32_t flags;           // also the contexts in which the translator applies
  const char* mimeType;     // null accepts any
  const char* mimeSubtype;  // null accepts any
  uint16_t iconId;
};

// Ids count from 1; 1 is the only one.
constexpr int16_t kTranslatorCount = 1;

inline constexpr TranslatorEntry kTranslators[kTranslatorCount] = {
    {"Corvalith", 16, 1, 0xC14, nullptr, nullptr, IDI_CORVALITH_TRANSLATOR},
};

constexpr bool IsValidTranslatorId(int16_t id) { return id >= 1 && id <= kTranslatorCount; }

constexpr int16_t kInterfaceVersion = 2;
constexpr int16_t kPluginId = 635;
constexpr int kPluginIconId = IDI_CORVALITH_PLUGIN;
inline constexpr const char kPluginDescription[] = "Corvalith Plugin, v1.02";

}  // namespace corvalith
