// The signature file lookup of a translation: which file a list entry names.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/platform.hpp"

namespace corvalith {

// The longest signature path: 1023 characters (a 1024-byte buffer with its NUL).
constexpr size_t kMaxSignaturePath = 1023;

// Opens the signature file for the next translation, for reading, creating
// a missing file in an existing directory:
//   - count 0 or below: configDir + "\CORVALITH\BOGUS.TXT", one attempt;
//     ChooseSignature is not called.
//   - count above 0: the entry at ChooseSignature()'s index, first under
//     configDir + "\CORVALITH\", then, if that did not open, by itself.
// Null when the last attempt failed. A composed
// path longer than kMaxSignaturePath cannot be a valid path: that
// attempt is not made and counts as failed (an invalid path), so the second
// attempt decides, or, for the fallback, the bad-file-name reply follows.
std::unique_ptr<platform::File> OpenSignatureFile();

// Where the lookup finds a list entry, in its order: `attempt` is given
// configDir + "\CORVALITH\" + `entry`, then, when it says no, `entry`
// itself; a path longer than kMaxSignaturePath is not given and counts as a
// no. The path that `attempt` said yes to, or none. OpenSignatureFile opens
// through it; anyone who wants to know which file a translation would take
// asks through it too, with an attempt of their own.
std::optional<std::string> FindSignatureFile(const std::string& entry,
                                             const std::function<bool(const std::string& path)>& attempt);

}  // namespace corvalith
