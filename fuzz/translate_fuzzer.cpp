// Any message and any signature through ems_translate_file, with the list
// empty, a few relative entries chosen in turn or at random from any last
// index, a full path, or an entry whose composed path lies around the
// 1023-character limit; message and output files that exist, are missing,
// or lie in a directory that does not exist.
//
// The output is compared with a model of the translation written from its
// description over text as text mode reads it (each CR LF one LF): the
// plain layout, the multipart layout with its cut, the malformed messages
// and the file errors, down to the last byte of the output, the message
// and code handed out, and nothing written through them otherwise.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "core/signature_list.hpp"
#include "fuzz_support.hpp"
#include "plugin/host_interface.hpp"

using namespace corvalith;
using fuzz::Check;

namespace {

constexpr size_t kChainName = 200;  // one directory name of the deep chain
constexpr int kChainDepth = 5;

struct Scene {
  std::string config = fuzz::ScratchDirectory() + "\\config";
  std::string signatureDir = config + "\\Corvalith";
  std::string elsewhere = fuzz::ScratchDirectory() + "\\elsewhere";
  // The same chain of long directory names under the signature directory and
  // under the configuration directory: an entry through it is found by the
  // first attempt up to the path limit, and by the second beyond it.
  std::string chain;
};

const Scene& scene() {
  static const Scene s = [] {
    Scene made;
    platform::Platform& os = platform::NativePlatform();
    os.MakeDirectory(made.config);
    os.MakeDirectory(made.signatureDir);
    os.MakeDirectory(made.elsewhere);
    std::string inSignatureDir = made.signatureDir;
    std::string inConfig = made.config;
    for (int i = 0; i < kChainDepth; ++i) {
      std::string name(kChainName, static_cast<char>('a' + i));
      made.chain += (i == 0 ? "" : "\\") + name;
      inSignatureDir += "\\" + name;
      inConfig += "\\" + name;
      os.MakeDirectory(inSignatureDir);
      os.MakeDirectory(inConfig);
    }
    return made;
  }();
  return s;
}

std::string AsText(const std::string& bytes) {
  std::string text;
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (!(bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')) text += bytes[i];
  }
  return text;
}

std::string AsFile(const std::string& text) {
  std::string bytes;
  for (char c : text) {
    if (c == '\n') bytes += '\r';
    bytes += c;
  }
  return bytes;
}

struct Expected {
  int32_t result;
  std::optional<std::string> output;  // text; none: the output file stays empty
};

Expected Translate(const std::string& message, std::string signature) {
  // A UTF-8 byte-order mark that opens the signature is left out.
  if (signature.compare(0, 3, "\xEF\xBB\xBF") == 0) signature.erase(0, 3);
  const std::string opener = "boundary=\"";
  size_t at = message.find(opener);
  if (at == std::string::npos) return {0, message + "\n" + signature};
  size_t valueStart = at + opener.size();
  size_t quote = message.find('"', valueStart);
  if (quote == std::string::npos || quote - valueStart > 1021) return {1, std::nullopt};
  const std::string delimiter = "--" + message.substr(valueStart, quote - valueStart);
  size_t header = message.find("Content-Type: text/plain", valueStart);
  if (header == std::string::npos) return {1, std::nullopt};
  size_t lineEnd = message.find('\n', header);
  if (lineEnd == std::string::npos) return {1, std::nullopt};
  size_t found = message.find(delimiter, lineEnd);
  if (found == std::string::npos) return {1, std::nullopt};
  return {0, message.substr(0, found - 1) + "\n" + signature + "\n" + message.substr(found)};
}

// A list of a few relative entries, for the choice to pick from.
struct ListShape {
  int32_t count;
  bool sequential;
  int32_t lastIndex;
};

std::string Chain(int depth) {
  std::string chain;
  for (int i = 0; i < depth; ++i) chain += (i == 0 ? "" : "\\") + std::string(kChainName, static_cast<char>('a' + i));
  return chain;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  test_support::FakePlatform& quiet = fuzz::QuietPlatform();
  const Scene& s = scene();
  FuzzedDataProvider data(bytes, size);

  ResetSignatureState();
  configDir = s.config;
  const std::string bogus = s.signatureDir + "\\BOGUS.TXT";
  fuzz::RemoveFile(bogus);
  const int lookup = data.ConsumeIntegralInRange(0, 4);
  const int messageKind = data.ConsumeIntegralInRange(0, 9);  // mostly a file that is there
  const bool outputInMissingDir = data.ConsumeIntegralInRange(0, 9) == 0;
  // Taken before the texts, which use up the rest of the input.
  const ListShape listShape{data.ConsumeIntegralInRange<int32_t>(1, 4), data.ConsumeBool(),
                            data.ConsumeIntegral<int32_t>()};
  const std::string signatureBytes = data.ConsumeRandomLengthString(4096);
  const std::string messageBytes = data.ConsumeRemainingBytesAsString();

  // Where the signature comes from, and whether it can be had at all.
  std::optional<std::string> signatureFile;  // the file the lookup must read
  bool signatureOpens = true;
  std::string entry;
  int32_t entryCount = 1;
  bool sequential = false;
  int32_t lastIndex = 0;
  int32_t chosen = 0;  // at random all entries name the same file
  switch (lookup) {
    case 0:  // an empty list: the fallback, created empty when missing
      SignatureList.count = messageBytes.size() % 2 == 0 ? 0 : -1;
      if (!signatureBytes.empty()) fuzz::WriteBytes(bogus, signatureBytes);
      signatureFile = bogus;
      break;
    case 1:
      // A list of a few relative entries; the choice decides which is used.
      entryCount = listShape.count;
      sequential = listShape.sequential;
      lastIndex = listShape.lastIndex;
      if (sequential) {
        int64_t next = (static_cast<int64_t>(lastIndex) + 1) % entryCount;
        chosen = static_cast<int32_t>(next < 0 ? next + entryCount : next);
      }
      entry = "sig" + std::to_string(chosen) + ".txt";
      signatureFile = s.signatureDir + "\\" + entry;
      break;
    case 2:
      entry = s.elsewhere + "\\sig.txt";
      signatureFile = entry;
      break;
    default: {
      // Through the chain, so that the composed path is near 1023 characters.
      const std::string prefix = s.config + "\\CORVALITH\\";
      int depth = 1 + static_cast<int>(signatureBytes.size() % kChainDepth);
      size_t nameLength = 1 + messageBytes.size() % 220;
      entry = Chain(depth) + "\\" + std::string(nameLength, 's');
      bool firstAttempt = prefix.size() + entry.size() <= 1023;
      std::string dir = firstAttempt ? s.signatureDir : s.config;
      signatureOpens = firstAttempt || entry.size() <= 1023;
      if (signatureOpens) signatureFile = dir + "\\" + entry;
    }
  }
  if (lookup != 0) {
    SignatureList.count = entryCount;
    SignatureList.mode = sequential ? ChoiceMode::Sequential : ChoiceMode::Random;
    SignatureList.lastIndex = lastIndex;
    ReplaceSignatureFiles();
    for (int32_t i = 0; i < entryCount; ++i) {
      std::string other = "sig" + std::to_string(i) + ".txt";
      (*SignatureList.files)[size_t(i)] = sequential ? other : entry;
      if (sequential && i != chosen) fuzz::WriteBytes(s.signatureDir + "\\" + other, "not this one\r\n");
    }
    if (signatureFile) fuzz::WriteBytes(*signatureFile, signatureBytes);
  }

  const std::string input = (messageKind == 0 ? s.elsewhere + "\\missing\\" : s.elsewhere + "\\") + "message.txt";
  fuzz::RemoveFile(s.elsewhere + "\\message.txt");
  if (messageKind > 1) fuzz::WriteBytes(input, messageBytes);
  const std::string output = s.elsewhere + (outputInMissingDir ? "\\missing\\out.txt" : "\\out.txt");
  fuzz::WriteBytes(s.elsewhere + "\\out.txt", "left over from before");

  char* errorMessage = reinterpret_cast<char*>(&quiet);  // must stay untouched unless set
  int32_t errorCode = -77;
  int32_t result;
  {
    // The second attempt opens an entry by itself, against the current
    // directory, which start-up leaves at the configuration directory. It
    // is put back after the call: libFuzzer's own paths may be relative.
    fuzz::CurrentDirectoryGuard stay;
    Check(platform::NativePlatform().ChangeDirectory(s.config), "enter the configuration directory");
    result = ems_translate_file(nullptr, nullptr, nullptr, nullptr, input.c_str(), nullptr, nullptr, nullptr, nullptr,
                                output.c_str(), nullptr, nullptr, &errorMessage, &errorCode);
  }

  bool outputExists = false;
  const std::string written = fuzz::ReadBytes(output, &outputExists);
  Check(outputExists == !outputInMissingDir, "the output is created at once where it can be");
  if (signatureFile && signatureOpens) {
    bool exists = false;
    Check(fuzz::ReadBytes(*signatureFile, &exists) == signatureBytes && exists, "the signature file is only read");
  }

  Expected expected{5, std::nullopt};
  if (messageKind != 0 && signatureOpens) {
    expected = outputInMissingDir ? Expected{1, std::nullopt}
                                  : Translate(AsText(messageKind == 1 ? "" : messageBytes), AsText(signatureBytes));
  }
  if (std::getenv("CORVALITH_FUZZ_TRACE") != nullptr) {
    std::fprintf(stderr, "lookup %d, message %d, output %s: result %d (model %d), %zu bytes out\n", lookup, messageKind,
                 outputInMissingDir ? "in a missing directory" : "ok", result, expected.result, written.size());
  }
  Check(result == expected.result, "the result");
  if (lookup != 0) {
    Check(sequential ? SignatureList.lastIndex == chosen
                     : SignatureList.lastIndex >= 0 && SignatureList.lastIndex < entryCount,
          "the choice moves lastIndex on within the list");
  }
  if (result == 5) {
    Check(errorMessage != reinterpret_cast<char*>(&quiet) &&
              std::strcmp(errorMessage, "Corvalith: Bad file name.") == 0 && errorCode == 384,
          "the bad-file-name reply");
    std::free(errorMessage);  // what ems_free does
  } else {
    Check(errorMessage == reinterpret_cast<char*>(&quiet) && errorCode == -77, "nothing handed out");
  }
  Check(written == (expected.output ? AsFile(*expected.output) : std::string()), "the output");
  return 0;
}
