// The host's questions about the one translator; fixed data only.
#include <cstring>

#include "plugin/handouts.hpp"
#include "plugin/host_interface.hpp"
#include "plugin/translator_table.hpp"

using namespace corvalith;

// The id is checked before any output is written, so after kEmsNoSuchTranslator the caller's
// variables still hold their old values.
extern "C" int32_t EMS_CALL ems_translator_info(void*, int32_t translatorId, int32_t* type, int32_t* subtype,
                                                uint32_t* flags, char** description, EmsIcon** icon) {
  // The cast drops the high half: 0x10001 becomes 1 and passes, 0xFFFF becomes -1 and is refused.
  int16_t id = static_cast<int16_t>(translatorId);
  if (!IsValidTranslatorId(id)) return kEmsNoSuchTranslator;
  // Ids start at 1 and rows at 0, so id 1 reads row 0; the check above keeps id 0 from reading row
  // -1.
  const TranslatorEntry& entry = kTranslators[id - 1];
  if (type != nullptr) *type = entry.type;
  if (subtype != nullptr) *subtype = entry.subtype;
  if (flags != nullptr) *flags = entry.flags;
  HandOutString(description, entry.description);
  LoadEntryIcon(id, icon);
  return kEmsDone;
}

extern "C" int32_t EMS_CALL ems_can_translate(void*, uint32_t context, int32_t translatorId,
                                              const EmsMimeType* mimeType, void*, void*, void*, void*) {
  int16_t id = static_cast<int16_t>(translatorId);
  if (!IsValidTranslatorId(id)) return kEmsNoSuchTranslator;
  const TranslatorEntry& entry = kTranslators[id - 1];
  // One shared bit is enough: with flags 0xC14, context 0x4 passes and 0x3 does not.
  if ((context & entry.flags) == 0) return kEmsNotApplicable;
  // A field of the row that is null accepts anything without reading the
  // host's record, which may then be null itself.
  auto matches = [](const char* wanted, const char* EmsMimeType::*field, const EmsMimeType* record) {
    if (wanted == nullptr) return true;
    // The null tests must precede strcmp, which compares case-sensitively.
    return record != nullptr && record->*field != nullptr && std::strcmp(record->*field, wanted) == 0;
  };
  // The present row has null in both fields, so here even a null record passes.
  if (!matches(entry.mimeType, &EmsMimeType::type, mimeType) ||
      !matches(entry.mimeSubtype, &EmsMimeType::subtype, mimeType)) {
    return kEmsNotApplicable;
  }
  return kEmsApplies;
}
