// Any bytes as Corvalith.ini, then start-up. Beyond the sanitizers, checks
// what must hold for every file:
// - the list is well formed: count > 0 exactly when there are entries, as
//   many as count, each at most 1023 characters with no line end or NUL;
// - a current-version file is only read; any other file is kept byte for
//   byte as Corvalith.ini.bak and rewritten as the writer writes the list;
// - what was read survives a write and a second read unchanged, except that
//   empty entries move to the end; and the second read shows no message.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/settings.hpp"
#include "core/signature_list.hpp"
#include "core/startup.hpp"
#include "fuzz_support.hpp"

using namespace corvalith;
using fuzz::Check;

namespace {

struct Paths {
  std::string config = fuzz::ScratchDirectory() + "\\config";
  std::string signatureDir = config + "\\Corvalith";
  std::string settings = signatureDir + "\\Corvalith.ini";
};

const Paths& paths() {
  static const Paths p = [] {
    Paths made;
    platform::NativePlatform().MakeDirectory(made.config);
    platform::NativePlatform().MakeDirectory(made.signatureDir);
    return made;
  }();
  return p;
}

// Whether the reader must take these bytes for the current version: the
// first line as text mode delivers it (CR LF read as LF), as much of it as
// the 1024-byte buffer holds, compared as a string with the header ignoring
// case. A string ends at a NUL, so a header, a NUL and anything after it,
// however long the line, is the header.
bool HasHeader(const std::string& bytes) {
  std::string line;
  for (size_t i = 0; i < bytes.size() && line.size() < 1023; ++i) {
    if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;
    if (bytes[i] == '\n') break;
    line += bytes[i];
  }
  line = line.c_str();
  const char* header = "corvalith v1.01 ini";
  if (line.size() != std::strlen(header)) return false;
  for (size_t i = 0; i < line.size(); ++i) {
    char c = line[i] >= 'A' && line[i] <= 'Z' ? static_cast<char>(line[i] - 'A' + 'a') : line[i];
    if (c != header[i]) return false;
  }
  return true;
}

// The two messages start-up may show, byte for byte.
const std::string kReadError =
    "\xA1"
    "Error reading INI file!";
const std::string kUpdating = "Updating Corvalith v1.0 INI file";

void CheckWellFormed() {
  const auto& files = SignatureList.files;
  if (SignatureList.count > 0) {
    Check(files.has_value() && files->size() == static_cast<size_t>(SignatureList.count), "count entries");
    Check(SignatureList.count <= 4096, "count within the fuzz build's limit");
    for (const std::string& entry : *files) {
      Check(entry.size() <= 1023, "entry fits the line buffer");
      Check(entry.find('\n') == std::string::npos && entry.find('\0') == std::string::npos, "entry is one line");
    }
  } else {
    Check(!files.has_value(), "no entries without a count");
  }
  Check(SignatureList.mode == ChoiceMode::Random || SignatureList.mode == ChoiceMode::Sequential, "mode");
}

// The list as a second read must give it back: empty entries last.
SignatureListState Normalised() {
  SignatureListState state = SignatureList;
  if (state.files) {
    std::vector<std::string> sorted;
    for (const std::string& e : *state.files) {
      if (!e.empty()) sorted.push_back(e);
    }
    sorted.resize(state.files->size());
    state.files = sorted;
  }
  return state;
}

bool Same(const SignatureListState& a, const SignatureListState& b) {
  return a.count == b.count && a.mode == b.mode && a.lastIndex == b.lastIndex && a.files == b.files;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  test_support::FakePlatform& quiet = fuzz::QuietPlatform();
  const Paths& p = paths();
  const std::string input(reinterpret_cast<const char*>(data), size);
  for (const char* suffix : {"", ".bak"}) fuzz::RemoveFile(p.settings + suffix);
  fuzz::WriteBytes(p.settings, input);
  ResetSignatureState();
  quiet.messages.clear();

  {
    // Start-up enters the configuration directory; libFuzzer's own paths
    // may be relative to where it was started.
    fuzz::CurrentDirectoryGuard stay;
    StartUp(p.config.c_str());
  }

  CheckWellFormed();
  const bool current = HasHeader(input);
  size_t updates = 0;
  for (const std::string& m : quiet.messages) {
    Check(m == kReadError || m == kUpdating, "only the settings messages");
    updates += m == kUpdating;
  }
  Check(updates == (current ? 0u : 1u), "the update message exactly for an older file");
  bool exists = false;
  const std::string after = fuzz::ReadBytes(p.settings, &exists);
  Check(exists, "the settings file is still there");
  for (const std::string& name : test_support::FilesIn(p.signatureDir)) {
    Check(name == "Corvalith.ini" || name == "Corvalith.ini.bak" || name == "Corvalith.ini.lock",
          "no temporary file or journal is left");
  }
  bool backedUp = false;
  const std::string backup = fuzz::ReadBytes(p.settings + ".bak", &backedUp);
  if (current) {
    Check(after == input && !backedUp, "a current file is only read");
  } else {
    Check(backedUp && backup == input, "an older file is kept whole");
  }

  const SignatureListState expected = Normalised();
  Check(WriteSettings(p.settings), "the list can be written");
  if (!current) Check(fuzz::ReadBytes(p.settings) == after, "an older file is rewritten as the writer writes");
  quiet.messages.clear();
  ReadSettings(p.signatureDir);
  Check(quiet.messages.empty(), "a written file reads without a message");
  Check(Same(SignatureList, expected), "the list survives a write and a read");
  return 0;
}
