// The texts the plug-in shows or hands to the host, in Windows-1252.
#pragma once

namespace corvalith::messages {

inline constexpr const char kNoSignatureList[] = "Corvalith: No signature list!";
inline constexpr const char kUpdatingSettings[] = "Updating Corvalith v1.0 INI file";
// Starts with the inverted exclamation mark, the single byte 0xA1.
inline constexpr const char kSettingsReadError[] =
    "\xA1"
    "Error reading INI file!";
inline constexpr const char kCouldNotSave[] = "Corvalith: Could not save the signature list.";
// A notice, not a box: start-up gave up waiting for another process.
inline constexpr const char kReadWithoutLock[] =
    "Corvalith: another program has held Corvalith.ini.lock for too long; the signature list was read without it, "
    "and is not saved until it is free.";
inline constexpr const char kBadFileName[] = "Corvalith: Bad file name.";
inline constexpr const char kOutOfMemory[] = "Corvalith: Out of memory";

inline constexpr int kBadFileNameCode = 384;
inline constexpr int kOutOfMemoryCode = 407;

}  // namespace corvalith::messages
