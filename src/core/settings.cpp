#include "core/settings.hpp"

#include <iomanip>

#include "core/ascii_case.hpp"
#include "core/messages.hpp"
#include "core/signature_list.hpp"
#include "core/text_file.hpp"
#include "platform/platform.hpp"

namespace corvalith {

namespace {

constexpr const char kHeader[] = "Corvalith v1.01 INI";
constexpr size_t kLineBuffer = 1024;  // a line, word or entry holds at most 1023 characters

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

// Fills the entries from the stream's position: each non-empty line is the
// next entry, until count are stored or the file ends.
void ReadEntries(std::istream& in) {
  char line[kLineBuffer];
  int32_t stored = 0;
  while (!in.eof() && stored < SignatureList.count) {
    CheckSettingsStream(in);
    ReadLinePiece(in, line);
    if (line[0] != '\0') (*SignatureList.files)[static_cast<size_t>(stored++)] = line;
  }
}

void ReplaceFilesOrReport() {
  if (!ReplaceSignatureFiles()) platform::CurrentPlatform().ShowMessage(messages::kSettingsReadError);
}

// Copies the file byte for byte to `path`.bak, so that rewriting it loses
// nothing the user wrote.
bool KeepBackup(const std::string& path) {
  platform::Platform& os = platform::CurrentPlatform();
  std::string backup = path + ".bak";
  std::string temp = backup + ".new";
  auto source = os.Open(path, platform::OpenMode::kReadExisting);
  auto target = os.Open(temp, platform::OpenMode::kWriteTruncate);
  bool ok = source != nullptr && target != nullptr;
  char chunk[64 * 1024];
  while (ok) {
    int64_t got = source->Read(chunk, sizeof chunk);
    if (got <= 0) {
      ok = got == 0;
      break;
    }
    ok = target->Write(chunk, static_cast<size_t>(got));
  }
  if (target != nullptr) ok = target->Close() && ok;
  if (ok) ok = os.Replace(temp, backup);
  if (!ok && target != nullptr) os.Remove(temp);
  return ok;
}

void ReadCurrentVersion(std::istream& in) {
  ReadInteger(in, SignatureList.count);
  SignatureList.mode = ReadModeWord(in);
  ReadInteger(in, SignatureList.lastIndex);
  ReplaceFilesOrReport();
  ReadEntries(in);
}

void ReadOlderVersion(const std::string& path) {
  {
    TextInputFile in(path, false);
    ReadInteger(in, SignatureList.count);
    ReplaceFilesOrReport();
    ReadEntries(in);
  }
  platform::CurrentPlatform().ShowMessage(messages::kUpdatingSettings);
  if (KeepBackup(path)) WriteSettings(path);
}

}  // namespace

std::string SettingsPath(const std::string& signatureDir) { return signatureDir + "\\Corvalith.ini"; }

bool CheckSettingsStream(std::istream& in) {
  if (in.good()) return true;
  in.clear();
  platform::CurrentPlatform().ShowMessage(messages::kSettingsReadError);
  return false;
}

int32_t ReadSettings(const std::string& signatureDir) {
  const std::string path = SettingsPath(signatureDir);
  SignatureList.count = 0;
  SignatureList.lastIndex = 0;
  SignatureList.mode = ChoiceMode::Random;

  bool isCurrent = false;
  bool opened = false;
  {
    TextInputFile in(path, false);
    opened = !in.fail();
    if (!opened && in.open_error() == platform::OpenError::kOther) {
      // It is there but cannot be read: replacing it with the empty list
      // would throw away whatever the user keeps in it.
      platform::CurrentPlatform().ShowMessage(messages::kSettingsReadError);
      return SignatureList.count;
    }
    if (opened) {
      char header[kLineBuffer] = "";
      in.getline(header, kLineBuffer);
      isCurrent = EqualsIgnoringCase(header, kHeader);
      if (isCurrent) ReadCurrentVersion(in);
    }
  }
  if (opened && !isCurrent) {
    ReadOlderVersion(path);
  } else if (!opened) {
    WriteSettings(path);
  }
  return SignatureList.count;
}

bool WriteSettings(const std::string& settingsPath) {
  platform::Platform& os = platform::CurrentPlatform();
  const std::string temp = settingsPath + ".new";
  bool ok;
  {
    TextOutputFile out(temp);
    if (out.fail()) return false;
    out << kHeader << '\n'
        << SignatureList.count << '\n'
        << (SignatureList.mode == ChoiceMode::Sequential ? "sequential" : "random") << '\n'
        << SignatureList.lastIndex << '\n';
    for (int32_t i = 0; i < SignatureList.count; ++i) {
      const std::string* entry = SignatureEntry(i);
      out << (entry != nullptr ? *entry : std::string()) << '\n';
    }
    ok = out.close();
  }
  if (ok) ok = os.Replace(temp, settingsPath);
  if (!ok) os.Remove(temp);
  return ok;
}

}  // namespace corvalith
