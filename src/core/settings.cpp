#include "core/settings.hpp"

#include <algorithm>
#include <iomanip>
#include <iterator>
#include <sstream>
#include <vector>

#include "core/ascii_case.hpp"
#include "core/file_lock.hpp"
#include "core/line_ends.hpp"
#include "core/messages.hpp"
#include "core/safe_save.hpp"
#include "core/signature_list.hpp"
#include "core/whole_file.hpp"
#include "platform/platform.hpp"

namespace corvalith {

namespace {

constexpr const char kHeader[] = "Corvalith v1.01 INI";
constexpr size_t kLineBuffer = kMaxEntryLength + 1;  // a line, word or entry and its NUL

bool EqualsIgnoringCase(const char* a, const char* b) {
  for (; *a != '\0' && *b != '\0'; ++a, ++b) {
    if (AsciiLower(static_cast<unsigned char>(*a)) != AsciiLower(static_cast<unsigned char>(*b))) return false;
  }
  return *a == *b;
}

bool IsSpace(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// One line, or the next 1023 characters of a longer one. A piece that fills
// the buffer is a line of its own and not a failed read.
void ReadLinePiece(std::istream& in, char (&line)[kLineBuffer]) {
  line[0] = '\0';
  in.getline(line, kLineBuffer);
  if (in.fail() && !in.bad() && in.gcount() == static_cast<std::streamsize>(kLineBuffer - 1)) {
    in.clear(in.rdstate() & ~std::ios_base::failbit);
  }
}

// A number after white space; `target` keeps its value when none is read.
void ReadInteger(std::istream& in, int32_t& target) {
  int32_t value = 0;
  if (in >> value) target = value;
  CheckSettingsStream(in);
}

// The mode word: at most 1023 characters are kept, the rest of a longer
// word is skipped so that it cannot spill into the next value.
ChoiceMode ReadModeWord(std::istream& in) {
  char word[kLineBuffer] = "";
  in >> std::setw(kLineBuffer) >> word;
  std::streambuf* buffer = in.rdbuf();
  while (buffer != nullptr && !IsSpace(buffer->sgetc()) && buffer->sgetc() != std::char_traits<char>::eof()) {
    buffer->sbumpc();
  }
  CheckSettingsStream(in);
  return EqualsIgnoringCase(word, "sequential") ? ChoiceMode::Sequential : ChoiceMode::Random;
}

// Whether anything but line ends is left from the stream's position: lines
// that a save of the list would drop.
bool HoldsMore(std::istream& in) {
  std::istreambuf_iterator<char> it(in.rdbuf());
  return std::find_if(it, std::istreambuf_iterator<char>(), [](char c) { return c != '\n'; }) !=
         std::istreambuf_iterator<char>();
}

// Fills the entries from the stream's position: each non-empty line is the
// next entry, until count are stored or the file ends. True when lines
// that were not taken in are left below them.
bool ReadEntries(std::istream& in) {
  char line[kLineBuffer];
  int32_t stored = 0;
  while (!in.eof() && stored < SignatureList.count) {
    CheckSettingsStream(in);
    ReadLinePiece(in, line);
    if (line[0] != '\0') (*SignatureList.files)[static_cast<size_t>(stored++)] = line;
  }
  return HoldsMore(in);
}

// How often the parse under way has shown the read-error message.
int faultsShown = 0;

void ShowReadError() {
  ++faultsShown;
  ShowWhenUnlocked(messages::kSettingsReadError);
}

// A refused count leaves the list empty, and the list is not taken in
// whole: the entries stay in the file, which the next save must not drop
// without a copy.
bool ReplaceFilesOrReport() {
  if (ReplaceSignatureFiles()) return true;
  ShowReadError();
  return false;
}

// The settings file's backup, beside it.
constexpr char kBackupSuffix[] = ".bak";

// Copies the file byte for byte to `path`.bak, so that rewriting it loses
// nothing the user wrote: `read`, when the caller has its bytes from under
// the lock held since, else read now.
bool KeepBackup(const std::string& path, const std::string* read) {
  if (read != nullptr) return SaveWhole(path + kBackupSuffix, *read, path);
  const WholeFile file = ReadWholeFile(path);
  return file.error == ReadError::kNone && SaveWhole(path + kBackupSuffix, file.bytes, path);
}

// WriteSettings once the earlier saves of the file are settled, with the
// lock held since: `backupSettled` tells whether its backup's are too.
// Under the lock no journal can come after that look, so each file's is
// looked for once a save. `read`: the file's bytes, when they were read
// under that lock.
bool SaveSettled(const std::string& path, bool backupSettled, const std::string* read = nullptr) {
  const bool backingUp = unreadSettings == path;
  if (backingUp && !(backupSettled && KeepBackup(path, read))) return false;
  if (!SaveWhole(path, FormatSettings())) return false;
  if (backingUp) unreadSettings.reset();
  return true;
}

// The entries and what the read left of the file, after the values above
// them.
SettingsRead ReadList(std::istream& in, bool current) {
  SettingsRead read{current, ReplaceFilesOrReport(), 0, false};
  read.leftOver = ReadEntries(in);
  return read;
}

SettingsRead ReadCurrentVersion(std::istream& in) {
  ReadInteger(in, SignatureList.count);
  SignatureList.mode = ReadModeWord(in);
  ReadInteger(in, SignatureList.lastIndex);
  return ReadList(in, true);
}

SettingsRead ReadOlderVersion(std::istream& in) {
  ReadInteger(in, SignatureList.count);
  return ReadList(in, false);
}

// What an earlier read left counts for nothing; `files` stays until the
// count is known.
void ClearChoiceFields() {
  SignatureList.count = 0;
  SignatureList.lastIndex = 0;
  SignatureList.mode = ChoiceMode::Random;
}

}  // namespace

std::string FormatSettings() {
  std::string text;
  auto line = [&text](const std::string& content) {
    for (char c : content) {
      if (c == '\n') text += '\r';
      text += c;
    }
    text += "\r\n";
  };
  line(kHeader);
  line(std::to_string(SignatureList.count));
  line(SignatureList.mode == ChoiceMode::Sequential ? "sequential" : "random");
  line(std::to_string(SignatureList.lastIndex));
  for (int32_t i = 0; i < SignatureList.count; ++i) {
    const std::string* entry = SignatureEntry(i);
    line(entry != nullptr ? *entry : std::string());
  }
  return text;
}

std::string SettingsPath(const std::string& signatureDir) { return signatureDir + "\\Corvalith.ini"; }

bool CheckSettingsStream(std::istream& in) {
  if (in.good()) return true;
  in.clear();
  ShowReadError();
  return false;
}

SettingsRead ParseSettings(const std::string& bytes) {
  ClearChoiceFields();
  faultsShown = 0;
  std::istringstream in(line_ends::AsText(bytes));
  char header[kLineBuffer] = "";
  in.getline(header, kLineBuffer);
  SettingsRead read;
  if (EqualsIgnoringCase(header, kHeader)) {
    read = ReadCurrentVersion(in);
  } else {
    // Not the header: the older version, read again from its start.
    in.clear();
    in.seekg(0);
    read = ReadOlderVersion(in);
  }
  read.faults = faultsShown;
  return read;
}

int32_t ReadSettings(const std::string& signatureDir) {
  const std::string path = SettingsPath(signatureDir);
  // Held over the read, the upgrade and its backup, so that a second
  // start-up reads what this one leaves and backs up nothing twice.
  FileLock lock(path);
  const bool mayWrite = lock.state() != FileLock::State::kBusy;
  bool backupSettled = true;
  bool recovered = true;
  if (!mayWrite) {
    // A mail must not wait on a process that is stopped or hangs: the file
    // is read as it stands, and nothing is written (WriteSettings refuses).
    platform::CurrentPlatform().Notice(messages::kReadWithoutLock);
  } else {
    // What saves of the file and of its backup that a killed process cut
    // short left: only a journal of the file itself may mean a half-written
    // file. The lock is held until any rewrite below is done, so that
    // rewrite needs no look of its own.
    const std::vector<bool> settled = SettleEarlierSaves(path, {kBackupSuffix});
    recovered = settled.front();
    backupSettled = settled.back();
  }
  const WholeFile file = ReadWholeFile(path);
  ClearChoiceFields();
  if (!recovered || file.error == ReadError::kUnreadable) {
    // It is there but cannot be read (or is half written, its journal not
    // to be put back): replacing it with the empty list would throw away
    // whatever the user keeps in it. No list was read, so the dialog says
    // there is none.
    SignatureList.count = -1;
    SignatureList.files.reset();
    unreadSettings = path;
    ShowWhenUnlocked(messages::kSettingsReadError);
    return SignatureList.count;
  }
  if (file.error == ReadError::kNotFound) {
    if (mayWrite) SaveSettled(path, backupSettled);
    return SignatureList.count;
  }
  const SettingsRead read = ParseSettings(file.bytes);
  // A save writes only what was read: over a file that the reader did not
  // take in line for line, what the user wrote is kept beside it first.
  if (!read.whole || read.faults > 0 || read.leftOver || SignatureList.count < 0) unreadSettings = path;
  if (!read.current) {
    ShowWhenUnlocked(messages::kUpdatingSettings);
    // The rewrite keeps the old bytes beside it itself, as for any file
    // whose list was not taken in whole.
    unreadSettings = path;
    if (mayWrite) SaveSettled(path, backupSettled, &file.bytes);
  }
  return SignatureList.count;
}

bool WriteSettings(const std::string& settingsPath) {
  FileLock lock(settingsPath);
  // The process that holds the lock may be in the middle of a save of its
  // own, which this one must not cut into.
  if (lock.state() == FileLock::State::kBusy) return false;
  // A journal still there would undo this save at the next start-up.
  const bool backingUp = unreadSettings == settingsPath;
  const std::vector<bool> settled = SettleEarlierSaves(
      settingsPath, backingUp ? std::vector<std::string>{kBackupSuffix} : std::vector<std::string>{});
  return settled.front() && SaveSettled(settingsPath, settled.back());
}

}  // namespace corvalith
