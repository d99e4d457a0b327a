#include "host/session/list_check.hpp"

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/settings.hpp"
#include "core/signature_directory.hpp"
#include "core/signature_list.hpp"
#include "core/signature_lookup.hpp"
#include "core/whole_file.hpp"
#include "host/session/settings_copy.hpp"
#include "platform/platform.hpp"

namespace corvalith::host {

namespace {

// The core's paths are Windows paths, and its lookup spells the signature
// directory in capitals; a person reads them as the directory is named,
// and on POSIX with the slashes the platform makes of the backslashes.
std::string Shown(std::string path) {
  const std::string prefix = corvalith::configDir.value_or("") + kSignatureDirPrefix;
  if (path.compare(0, prefix.size(), prefix) == 0) {
    path = corvalith::configDir.value_or("") + "\\" + kSignatureDirName + "\\" + path.substr(prefix.size());
  }
#if !defined(_WIN32)
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
#endif
  return path;
}

std::string Number(int64_t value) { return std::to_string(value); }

// The directory a Windows path lies in: everything before its last
// separator, or the current directory for a bare name.
std::string DirectoryOf(const std::string& path) {
  const size_t separator = path.find_last_of("\\/");
  if (separator == std::string::npos) return ".";
  return separator == 0 ? path.substr(0, 1) : path.substr(0, separator);
}

// The offset of the first byte that is not part of a well-formed UTF-8
// sequence (ASCII is UTF-8), or npos when there is none: no overlong form,
// no surrogate, nothing beyond U+10FFFF.
size_t FirstNonUtf8(const std::string& bytes) {
  size_t i = 0;
  while (i < bytes.size()) {
    const unsigned char lead = static_cast<unsigned char>(bytes[i]);
    size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;  // the bounds of the byte after the lead
    if (lead < 0x80) {
      ++i;
      continue;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      if (lead == 0xE0) low = 0xA0;
      if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      if (lead == 0xF0) low = 0x90;
      if (lead == 0xF4) high = 0x8F;
    } else {
      return i;
    }
    for (size_t k = 1; k < length; ++k) {
      if (i + k >= bytes.size()) return i;
      const unsigned char next = static_cast<unsigned char>(bytes[i + k]);
      if (next < (k == 1 ? low : 0x80) || next > (k == 1 ? high : 0xBF)) return i;
    }
    i += length;
  }
  return std::string::npos;
}

// Calls `take` with each line of `bytes`, its number from 1 and its text
// without the LF or CR LF that ends it, while `take` says to go on.
template <typename Take>
void ForEachLine(std::string_view bytes, Take take) {
  size_t start = 0;
  for (size_t number = 1; start < bytes.size(); ++number) {
    size_t end = bytes.find('\n', start);
    if (end == std::string_view::npos) end = bytes.size();
    const size_t stop = end > start && bytes[end - 1] == '\r' ? end - 1 : end;
    if (!take(number, bytes.substr(start, stop - start))) return;
    start = end + 1;
  }
}

// Whether a line of `bytes` is exactly "-- ", the line that begins a
// signature for mail programs.
bool HasSignatureDashes(const std::string& bytes) {
  bool found = false;
  ForEachLine(bytes, [&found](size_t, std::string_view line) {
    found = line == "-- ";
    return !found;
  });
  return found;
}

// The lines the settings reader cuts into pieces of kMaxEntryLength (a CR
// LF pair ends a line as a lone LF does).
void CheckLineLengths(const std::string& bytes, std::vector<std::string>& problems, const std::string& path) {
  ForEachLine(bytes, [&](size_t number, std::string_view line) {
    const size_t length = line.size();
    if (length > kMaxEntryLength) {
      const size_t pieces = (length + kMaxEntryLength - 1) / kMaxEntryLength;
      problems.push_back(Shown(path) + ": line " + Number(static_cast<int64_t>(number)) + " has " +
                         Number(static_cast<int64_t>(length)) + " characters; it is read " + Number(kMaxEntryLength) +
                         " at a time, as " + Number(static_cast<int64_t>(pieces)) + " entries");
    }
    return true;
  });
}

const char* Refusal(platform::OpenError error) {
  switch (error) {
    case platform::OpenError::kNotFound:
      return "is missing";
    case platform::OpenError::kNotAFile:
      return "is not a plain file (a directory, a FIFO or a device)";
    case platform::OpenError::kNone:
    case platform::OpenError::kOther:
      break;
  }
  return "cannot be opened";
}

// Where the translation's lookup settles for `entry`, asked without
// creating anything: the first attempt that opens, or that would create a
// missing file in an existing directory as the lookup does.
struct Lookup {
  std::optional<std::string> path;
  bool missing = false;  // a translation creates it, empty
  std::string refusals;  // each path that was refused, and why
};

Lookup LookUp(const std::string& entry, std::unique_ptr<platform::File>& file) {
  platform::Platform& os = platform::CurrentPlatform();
  Lookup found;
  found.path = FindSignatureFile(entry, [&](const std::string& path) {
    platform::OpenError error = platform::OpenError::kNone;
    file = os.Open(path, platform::OpenMode::kReadExisting, &error);
    if (file != nullptr) return true;
    if (error == platform::OpenError::kNotFound && os.IsDirectory(DirectoryOf(path))) {
      found.missing = true;
      return true;
    }
    found.refusals += (found.refusals.empty() ? "" : ", ") + Shown(path) + " " + Refusal(error);
    return false;
  });
  return found;
}

// The problems with the file of the entry at `index`.
void CheckEntry(int32_t index, std::vector<std::string>& problems) {
  const std::string* entry = SignatureEntry(index);
  const std::string name = "entry " + Number(index + 1) + " of " + Number(SignatureList.count);
  if (entry == nullptr || entry->empty()) {
    problems.push_back(name +
                       " is empty (the file names fewer entries than its count); a translation that "
                       "takes it fails: Bad file name");
    return;
  }
  std::unique_ptr<platform::File> file;
  const Lookup found = LookUp(*entry, file);
  const std::string named = name + " (" + *entry + ")";
  if (!found.path) {
    problems.push_back(named + ": " + (found.refusals.empty() ? "its path is too long" : found.refusals) +
                       "; a translation that takes it fails: Bad file name");
    return;
  }
  // A path refused before the one it settles on is said too: a FIFO in
  // the signature directory sends the lookup on to the entry by itself.
  const std::string at = named + ": " + (found.refusals.empty() ? "" : found.refusals + ", so ") + Shown(*found.path);
  if (found.missing) {
    problems.push_back(at + " is missing; a translation creates it empty and adds no signature");
    return;
  }
  std::string bytes;
  if (!ReadRest(*file, bytes)) {
    problems.push_back(at + " cannot be read");
    return;
  }
  if (bytes.empty()) {
    problems.push_back(at + " is empty; a translation adds no signature");
    return;
  }
  if (!HasSignatureDashes(bytes)) {
    problems.push_back(at + " has no \"-- \" line, by which mail programs know a signature");
  }
  const size_t bad = FirstNonUtf8(bytes);
  if (bad != std::string::npos) {
    char text[80];
    std::snprintf(text, sizeof text, " is neither ASCII nor UTF-8: byte 0x%02X at offset %zu",
                  static_cast<unsigned char>(bytes[bad]), bad);
    problems.push_back(at + text);
  }
}

// The settings as start-up reads them, without what start-up would write:
// false when there is no list to check further.
bool CheckSettings(const std::string& path, std::vector<std::string>& problems) {
  const WholeFile file = ReadWholeFile(path);
  if (file.error == ReadError::kNotFound) {
    problems.push_back(Shown(path) + " is missing; the first start-up makes it, with an empty list");
    return false;
  }
  if (file.error != ReadError::kNone) {
    problems.push_back(Shown(path) + " cannot be read; start-up leaves it alone and has no list");
    return false;
  }
  const std::string& bytes = file.bytes;
  QuietMessages quiet;  // said here in words of its own
  const SettingsRead read = ParseSettings(bytes);
  if (!read.current) {
    problems.push_back(Shown(path) +
                       ": the older version, without the header; start-up rewrites it, keeping it as .bak");
  }
  if (!read.whole) {
    problems.push_back(Shown(path) + ": its count is more than a list may hold; start-up takes no entry from it");
  }
  // A refused count is one of the parse's faults, said above.
  const int unread = read.faults - (read.whole ? 0 : 1);
  if (unread > 0) {
    problems.push_back(Shown(path) + ": " + Number(unread) + " of its values could not be read" +
                       "; start-up says \"Error reading INI file\" for each");
  }
  CheckLineLengths(bytes, problems, path);
  return true;
}

}  // namespace

std::vector<std::string> CheckSignatureList(const std::string& configDir) {
  std::vector<std::string> problems;
  // The lookup's second attempt is relative to where start-up leaves the
  // current directory.
  platform::CurrentPlatform().ChangeDirectory(configDir);
  corvalith::configDir = configDir;
  if (CheckSettings(SettingsFileOf(configDir), problems) && SignatureList.count > 0) {
    const int32_t last = SignatureList.lastIndex;
    if (last < 0 || last >= SignatureList.count) {
      problems.push_back("the last index, " + Number(last) + ", names no entry of the " + Number(SignatureList.count) +
                         " (0 to " + Number(SignatureList.count - 1) + ")");
    }
    for (int32_t i = 0; i < SignatureList.count; ++i) CheckEntry(i, problems);
  }
  if (SignatureList.count <= 0) {
    problems.push_back("the list is empty; a translation adds " + Shown(configDir + kFallbackSignature) +
                       ", made empty when it is missing");
  }
  return problems;
}

}  // namespace corvalith::host
