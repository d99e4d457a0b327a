// The process-wide signature list that every part of the plug-in shares, and
// the host's configuration directory kept beside it. Plain data, read and
// written directly, on the host's one calling thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace corvalith {

enum class ChoiceMode : int32_t {
  Random = 0,
  Sequential = 1,
};

struct SignatureListState {
  // -1 until the settings are first read; any other negative value comes
  // from a settings file that says so.
  int32_t count = -1;
  // The entries, or absent. When count > 0 it holds exactly count entries.
  std::optional<std::vector<std::string>> files;
  ChoiceMode mode = ChoiceMode::Random;
  // May lie outside 0 .. count - 1 when a settings file says so: every
  // reader checks before it indexes files.
  int32_t lastIndex = 0;
};

extern SignatureListState SignatureList;

// The configuration directory exactly as the host gave it to start-up (the
// empty string for none); absent until start-up.
extern std::optional<std::string> configDir;

// The longest entry: the settings reader reads a line, and the dialog a
// row, through a buffer of 1024 bytes with its NUL.
constexpr size_t kMaxEntryLength = 1023;

// The settings file that start-up could not take in line for line (it
// could not be opened, a read step failed, its count was refused or
// negative, or lines were left below the entries), or absent. The next save
// over it keeps its bytes beside it first.
extern std::optional<std::string> unreadSettings;

// The most entries a list may have. A settings file may name any count up
// to the largest 32-bit value; one string for each of them would take more
// memory than the host has, so a larger count is refused.
// The fuzz build lowers it, so that lists at and beyond the limit cost the
// fuzzer little time.
#ifdef CORVALITH_MAX_SIGNATURE_COUNT
constexpr int32_t kMaxSignatureCount = CORVALITH_MAX_SIGNATURE_COUNT;
#else
constexpr int32_t kMaxSignatureCount = 1 << 20;
#endif

// Releases the old entries and, when count > 0, makes count empty ones.
// Returns false, leaving files absent and count 0, when count is above
// kMaxSignatureCount or the memory for it cannot be had.
bool ReplaceSignatureFiles();

// The entry at `index`, or null when the index lies outside the list.
const std::string* SignatureEntry(int32_t index);

// Back to the state the library is loaded with (for tests).
void ResetSignatureState();

}  // namespace corvalith
