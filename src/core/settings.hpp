// Corvalith.ini, which keeps the signature list between runs of the host.
//
//   Corvalith v1.01 INI      header (compared ignoring case)
//   2                        count
//   sequential               mode word; anything else means random
//   1                        last index
//   work.txt                 the entries, one a line; empty lines are skipped
//   C:\Sig\home.txt
//
// A file without the header is of the older version: the count, then the
// entries. It is read and rewritten in the current version.
#pragma once

#include <cstdint>
#include <istream>
#include <string>

namespace corvalith {

// Fills SignatureList from `signatureDir`\Corvalith.ini. A missing file is
// created with the empty list; an older-version file is rewritten, its old
// content kept beside it as Corvalith.ini.bak. A file that is there but
// cannot be opened is reported and left alone, and count is -1 as before
// any list was read. Every read step that fails shows the read-error
// message and reading goes on. Holds the settings lock throughout, and
// first undoes a save that a killed process left half done. Returns count.
int32_t ReadSettings(const std::string& signatureDir);

// Writes SignatureList to `settingsPath`, under the settings lock, through
// SaveWhole: the file holds the whole new list or, when false is returned,
// exactly the old one. Over a file that start-up could not take in line
// for line (a read error, a refused or negative count, lines left below the
// entries), its bytes are first kept as Corvalith.ini.bak; when they cannot
// be, the file is not written. True when all of it was written.
bool WriteSettings(const std::string& settingsPath);

// What ParseSettings found: a file of the current version (else of the
// older one, which is to be rewritten), whether its list was taken in
// whole (not when its count was refused), how many times it showed the
// read-error message (a reader that must not rewrite a list read with a
// fault asks this, whenever the messages reach the user), and whether
// lines were left below the entries it read (beyond the count, or all of
// them when the count is 0 or negative).
struct SettingsRead {
  bool current = false;
  bool whole = false;
  int faults = 0;
  bool leftOver = false;
};

// Fills SignatureList from a settings file's bytes, by the rules above,
// showing the read-error message for each read step that fails.
SettingsRead ParseSettings(const std::string& bytes);

// SignatureList as the file's bytes: each line ended by CR LF.
std::string FormatSettings();

// After a read step: true when `in` is still good; otherwise clears all its
// flags, shows the read-error message and returns false.
bool CheckSettingsStream(std::istream& in);

// The settings path for a signature directory.
std::string SettingsPath(const std::string& signatureDir);

}  // namespace corvalith
