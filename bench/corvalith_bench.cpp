// corvalith-bench: times the translation of large messages through the
// loaded plug-in against `cat MESSAGE SIGNATURE > OUT` on the same files,
// and reports the translation's peak resident memory.
//
// Each translation runs in a process of its own (this program started again
// with --measure), so that its peak memory is its own and nothing else's.
// The figures are printed, never asserted: this is not a timed test.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "host/commands.hpp"
#include "host/plugin_library.hpp"

using namespace corvalith::host;

namespace {

using Clock = std::chrono::steady_clock;

constexpr size_t kMiB = 1024 * 1024;

double Milliseconds(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

bool WriteFile(const std::string& path, const std::string& bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  return std::fclose(file) == 0 && ok;
}

// Text lines of 72 characters and CR LF until the file holds `bytes`.
void AppendLines(std::FILE* file, size_t bytes, bool base64) {
  static const char kText[] = "The Analytical Engine weaves algebraical patterns just as the Jacquard l";
  static const char kBase64[] = "TWFueSBoYW5kcyBtYWtlIGxpZ2h0IHdvcmsuIFRoZSBBbmFseXRpY2FsIEVuZ2luZSB3ZWF2";
  std::string block;
  for (int i = 0; i < 1024; ++i) {
    std::string line = base64 ? kBase64 : kText;
    line[static_cast<size_t>(i) % 72] = base64 ? "ABCDEFGH"[i % 8] : "abcdefgh"[i % 8];
    block += line + "\r\n";
  }
  while (bytes > 0) {
    size_t take = std::min(bytes, block.size());
    std::fwrite(block.data(), 1, take, file);
    bytes -= take;
  }
}

// A message of about `size` bytes with CR LF line ends: plain text, or a
// multipart/mixed message whose text part is followed by a large base64
// attachment.
bool MakeMessage(const std::string& path, size_t size, bool multipart) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  if (!multipart) {
    std::fputs("From: ada@example.org\r\nTo: charles@example.org\r\nSubject: the notes\r\n\r\n", file);
    AppendLines(file, size, false);
  } else {
    std::fputs(
        "From: ada@example.org\r\nTo: charles@example.org\r\nSubject: the notes\r\nMIME-Version: 1.0\r\n"
        "Content-Type: multipart/mixed; boundary=\"=_corvalith_bench\"\r\n\r\n"
        "--=_corvalith_bench\r\nContent-Type: text/plain; charset=us-ascii\r\n\r\nThe notes are attached.\r\n"
        "--=_corvalith_bench\r\nContent-Type: application/octet-stream; name=\"notes.bin\"\r\n"
        "Content-Transfer-Encoding: base64\r\n\r\n",
        file);
    AppendLines(file, size, true);
    std::fputs("\r\n--=_corvalith_bench--\r\n", file);
  }
  return std::fclose(file) == 0;
}

// --measure: load the library, start it, translate `runs` times and print
// each time in milliseconds, then the peak resident memory in KiB.
int Measure(const std::string& library, const std::string& configDir, const std::string& message,
            const std::string& output, int runs) {
  PluginLibrary plugin;
  if (plugin.Load(library) != PluginLibrary::Status::kLoaded) {
    std::fprintf(stderr, "corvalith-bench: %s\n", plugin.error().c_str());
    return 1;
  }
  const EntryPoints& ems = plugin.ems();
  StartPlugin(ems, configDir);
  for (int i = 0; i < runs; ++i) {
    char* error = nullptr;
    int32_t code = 0;
    auto start = Clock::now();
    int32_t result = ems.translate_file(nullptr, nullptr, nullptr, nullptr, message.c_str(), nullptr, nullptr, nullptr,
                                        nullptr, output.c_str(), nullptr, nullptr, &error, &code);
    auto took = Clock::now() - start;
    ems.free(error);
    if (result != 0) {
      std::fprintf(stderr, "corvalith-bench: the translation gave %d\n", result);
      return 1;
    }
    std::printf("%.3f ", Milliseconds(took));
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("%ld\n", usage.ru_maxrss);
  return 0;
}

struct Measured {
  std::vector<double> times;
  double peakKiB = 0;
  bool ok = false;
};

Measured RunMeasure(const std::string& self, const std::string& library, const std::string& configDir,
                    const std::string& message, const std::string& output, int runs) {
  Measured measured;
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return measured;
  pid_t child = fork();
  if (child == 0) {
    dup2(pipeFds[1], STDOUT_FILENO);
    close(pipeFds[0]);
    close(pipeFds[1]);
    std::string n = std::to_string(runs);
    execl(self.c_str(), self.c_str(), "--measure", library.c_str(), configDir.c_str(), message.c_str(), output.c_str(),
          n.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(pipeFds[1]);
  std::string text;
  char chunk[4096];
  for (ssize_t got; (got = read(pipeFds[0], chunk, sizeof chunk)) > 0;) text.append(chunk, static_cast<size_t>(got));
  close(pipeFds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return measured;
  std::vector<double> values;
  const char* p = text.c_str();
  for (char* end; (values.push_back(std::strtod(p, &end)), end != p); p = end) {
  }
  values.pop_back();  // the failed parse at the end
  if (values.size() != static_cast<size_t>(runs) + 1) return measured;
  measured.peakKiB = values.back();
  values.pop_back();
  measured.times = values;
  measured.ok = true;
  return measured;
}

// `cat MESSAGE SIGNATURE > OUT`, timed from the start of the process to its end.
double TimeCat(const std::string& message, const std::string& signature, const std::string& output) {
  auto start = Clock::now();
  pid_t child = fork();
  if (child == 0) {
    int fd = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) _exit(127);
    dup2(fd, STDOUT_FILENO);
    close(fd);
    execlp("cat", "cat", message.c_str(), signature.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  waitpid(child, &status, 0);
  auto took = Clock::now() - start;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? Milliseconds(took) : -1;
}

std::string SelfPath() {
  char self[4096];
  ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
  return length > 0 ? std::string(self, static_cast<size_t>(length)) : "corvalith-bench";
}

int Usage() {
  std::fprintf(stderr,
               "usage: corvalith-bench [--library PATH] [--dir DIR] [--runs N] [--sizes MB,MB,...]\n"
               "  --library PATH  the plug-in (default: the one beside this program)\n"
               "  --dir DIR       where the messages are made (default: a new directory in $TMPDIR or /tmp)\n"
               "  --runs N        timed runs of each (default 7); the median is shown\n"
               "  --sizes LIST    message sizes in MiB (default 1,10,100)\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 7 && std::strcmp(argv[1], "--measure") == 0) {
    return Measure(argv[2], argv[3], argv[4], argv[5], std::atoi(argv[6]));
  }
  std::string library = DefaultLibraryPath();
  std::string dir;
  int runs = 7;
  std::vector<size_t> sizes = {1, 10, 100};
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (i + 1 >= argc) return Usage();
    std::string value = argv[++i];
    if (arg == "--library") {
      library = AbsolutePath(value);
    } else if (arg == "--dir") {
      dir = AbsolutePath(value);
    } else if (arg == "--runs") {
      runs = std::max(1, std::atoi(value.c_str()));
    } else if (arg == "--sizes") {
      sizes.clear();
      for (size_t at = 0; at < value.size();) {
        size_t comma = value.find(',', at);
        if (comma == std::string::npos) comma = value.size();
        sizes.push_back(std::strtoul(value.substr(at, comma - at).c_str(), nullptr, 10));
        at = comma + 1;
      }
    } else {
      return Usage();
    }
  }
  bool madeDir = dir.empty();
  if (madeDir) {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/corvalith-bench-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) return std::perror("mkdtemp"), 1;
    dir = pattern;
  }

  // One signature in turn, as a user's list would hold it.
  const std::string config = dir + "/config";
  const std::string signature = config + "/Corvalith/sig.txt";
  std::string mkdirs = "mkdir -p '" + config + "/Corvalith'";
  if (std::system(mkdirs.c_str()) != 0 ||
      !WriteFile(config + "/Corvalith/Corvalith.ini", "Corvalith v1.01 INI\r\n1\r\nsequential\r\n0\r\nsig.txt\r\n") ||
      !WriteFile(signature, "-- \r\nAda Lovelace\r\nAnalytical Engines Ltd., Marylebone\r\n")) {
    std::fprintf(stderr, "corvalith-bench: cannot make the configuration in %s\n", dir.c_str());
    return 1;
  }

  const std::string self = SelfPath();
  std::printf("library: %s\nmessages in: %s\nruns: %d (median shown), CR LF line ends\n\n", library.c_str(),
              dir.c_str(), runs);
  std::printf("%-9s %8s %13s %9s %7s %11s %11s\n", "message", "MiB", "translate ms", "cat ms", "ratio", "peak MiB",
              "limit MiB");
  int status = 0;
  for (size_t size : sizes) {
    for (bool multipart : {false, true}) {
      const char* kind = multipart ? "multipart" : "plain";
      std::string message = dir + "/" + kind + "-" + std::to_string(size) + ".eml";
      std::string output = dir + "/out.eml";
      if (!MakeMessage(message, size * kMiB, multipart)) return std::perror(message.c_str()), 1;
      // One untimed run of each first, so both find the files in the page cache.
      TimeCat(message, signature, output);
      Measured translated = RunMeasure(self, library, config, message, output, runs);
      if (!translated.ok) {
        std::fprintf(stderr, "corvalith-bench: the translation of %s failed\n", message.c_str());
        status = 1;
        continue;
      }
      std::vector<double> cat;
      for (int i = 0; i < runs; ++i) cat.push_back(TimeCat(message, signature, output));
      double bytes = static_cast<double>(size * kMiB);
      double limit = 1.1 * bytes / kMiB + 8;
      double translateMs = Median(translated.times);
      double catMs = Median(cat);
      std::printf("%-9s %8zu %13.1f %9.1f %6.2fx %11.1f %11.1f\n", kind, size, translateMs, catMs, translateMs / catMs,
                  translated.peakKiB / 1024, limit);
      std::fflush(stdout);
      unlink(message.c_str());
      unlink(output.c_str());
    }
  }
  if (madeDir) {
    std::string cleanup = "rm -rf '" + dir + "'";
    if (std::system(cleanup.c_str()) != 0) status = 1;
  }
  return status;
}
