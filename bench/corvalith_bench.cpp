// corvalith-bench: times whole processes, as a user meets them, in one
// interleaved run: `corvalith-host translate MSG OUT` against
// `cat MSG SIG > OUT` (and altermime, where it is installed) on the same
// files, every run writing a new OUT, at sizes from 1 KiB to 1000 MiB,
// plain and multipart, CR LF and LF line ends; `corvalith-host sendmail`
// with cat for the mail transfer agent against cat; inputs made to make a
// search slow; the console dialog on a long list and start-up on lists of
// growing length; and, given a Windows build, the same translation and the
// real dialog under Wine.
//
// Beside cat stand two floors. One buffer: a process that reads the
// message whole, in one request, into one fresh buffer of the platform's
// (as the plug-in does) and writes it and the signature out, scanning
// nothing; what separates it from cat is the cost of a fresh message-sized
// buffer (the kernel faults in and zeroes every page of it), which no
// translation that holds the whole message can avoid. Window: the same
// copy through one reused buffer of 256 KiB, the floor of a translation in
// constant memory (docs/constant-memory-translation.md).
//
// Each round runs every contender once, in one cyclic order, so that a
// drift of the machine falls on all of them, and the ratios are taken round
// by round. The figures are printed, never
// asserted: this is not a timed test.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "platform/platform.hpp"

namespace {

using Clock = std::chrono::steady_clock;

constexpr size_t kMiB = 1024 * 1024;
// The window of the copy that stands for a translation in constant memory.
constexpr size_t kWindow = 256 * 1024;

struct Timed {
  double ms = -1;
  double peakMiB = 0;
  int status = -1;  // the exit status, or -1 when it did not exit
};

// corvalith-bench-run, beside this program: it starts each command, so that
// the peak memory it reports is the command's own (run_measured.c says why).
std::string& Runner() {
  static std::string runner;
  return runner;
}

// Runs `argv` with standard input from `in` and standard output to `out`
// (/dev/null when empty; `out` is created or emptied as a shell's `>` does);
// standard error stays, unless `quiet`.
Timed RunProcess(const std::vector<std::string>& argv, const std::string& in = "", const std::string& out = "",
                 bool quiet = false) {
  Timed timed;
  std::vector<std::string> full = {Runner(), in.empty() ? "-" : in, out.empty() ? "-" : out, quiet ? "1" : "0"};
  full.insert(full.end(), argv.begin(), argv.end());
  int report[2];
  if (pipe(report) != 0) return timed;
  pid_t child = fork();
  if (child == 0) {
    dup2(report[1], STDOUT_FILENO);
    close(report[0]);
    close(report[1]);
    std::vector<char*> args;
    for (const std::string& arg : full) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  close(report[1]);
  std::string line;
  char chunk[256];
  for (ssize_t got; (got = read(report[0], chunk, sizeof chunk)) > 0;) line.append(chunk, static_cast<size_t>(got));
  close(report[0]);
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    return timed;
  }
  double ms = -1;
  long peakKiB = 0;
  int exitStatus = -1;
  if (std::sscanf(line.c_str(), "%lf %ld %d", &ms, &peakKiB, &exitStatus) != 3) return timed;
  timed.ms = ms;
  timed.peakMiB = static_cast<double>(peakKiB) / 1024;
  timed.status = exitStatus;
  return timed;
}

struct Spread {
  double median = 0;
  double min = 0;
  double max = 0;
};

Spread SpreadOf(std::vector<double> values) {
  if (values.empty()) return {};
  std::sort(values.begin(), values.end());
  size_t n = values.size();
  double median = n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
  return {median, values.front(), values.back()};
}

std::string Show(const Spread& s) {
  char text[64];
  const char* format = s.median < 10 ? "%.2f (%.2f-%.2f)" : "%.1f (%.1f-%.1f)";
  std::snprintf(text, sizeof text, format, s.median, s.min, s.max);
  return text;
}

// One of the commands timed in a round: how to start it, and what to do
// before it that is not timed.
struct Contender {
  std::string name;
  std::vector<std::string> argv;
  std::string in;
  std::string out;
  std::function<void()> prepare;
};

struct Results {
  std::map<std::string, std::vector<double>> ms;
  std::map<std::string, double> peakMiB;
  std::map<std::string, int> status;
  Spread of(const std::string& name) const {
    auto found = ms.find(name);
    return found != ms.end() ? SpreadOf(found->second) : Spread{};
  }
  // a's time over b's, round by round: a drift of the machine between
  // rounds falls on both sides of each ratio.
  Spread ratio(const std::string& a, const std::string& b) const {
    auto x = ms.find(a);
    auto y = ms.find(b);
    if (x == ms.end() || y == ms.end()) return {};
    std::vector<double> ratios;
    for (size_t i = 0; i < x->second.size() && i < y->second.size(); ++i) ratios.push_back(x->second[i] / y->second[i]);
    return SpreadOf(ratios);
  }
};

// One untimed run of each, so that all find the files in the page cache;
// then `rounds` rounds, each in the same cyclic order. Not reversed every
// other round: that runs the first and last twice in a row at each turn,
// and on a virtual machine a process that takes memory just given back by
// another like it is spared the cost of memory that the machine has handed
// back to its host (a tenfold spread at 100 MiB), which would favour those
// two over the rest.
Results RunRounds(const std::vector<Contender>& contenders, int rounds) {
  Results results;
  for (const Contender& c : contenders) {
    if (c.prepare) c.prepare();
    RunProcess(c.argv, c.in, c.out);
  }
  for (int round = 0; round < rounds; ++round) {
    for (size_t k = 0; k < contenders.size(); ++k) {
      const Contender& c = contenders[k];
      if (c.prepare) c.prepare();
      Timed t = RunProcess(c.argv, c.in, c.out);
      results.ms[c.name].push_back(t.ms);
      results.peakMiB[c.name] = std::max(results.peakMiB[c.name], t.peakMiB);
      results.status[c.name] = t.status;
    }
  }
  return results;
}

bool WriteFile(const std::string& path, const std::string& bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  return std::fclose(file) == 0 && ok;
}

// `bytes` bytes of `block` repeated.
void AppendRepeated(std::FILE* file, const std::string& block, size_t bytes) {
  while (bytes > 0) {
    size_t take = std::min(bytes, block.size());
    std::fwrite(block.data(), 1, take, file);
    bytes -= take;
  }
}

// Lines of 72 characters, text or base64, with `eol` after each.
std::string LineBlock(bool base64, const char* eol) {
  static const char kText[] = "The Analytical Engine weaves algebraical patterns just as the Jacquard l";
  static const char kBase64[] = "TWFueSBoYW5kcyBtYWtlIGxpZ2h0IHdvcmsuIFRoZSBBbmFseXRpY2FsIEVuZ2luZSB3ZWF2";
  std::string block;
  for (int i = 0; i < 1024; ++i) {
    std::string line = base64 ? kBase64 : kText;
    line[static_cast<size_t>(i) % 72] = base64 ? "ABCDEFGH"[i % 8] : "abcdefgh"[i % 8];
    block += line + eol;
  }
  return block;
}

std::string Lines(std::string text, const char* eol) {
  std::string out;
  for (char c : text) {
    if (c == '\n') {
      out += eol;
    } else {
      out += c;
    }
  }
  return out;
}

// A message of `size` bytes (or its head alone, where that is longer):
// plain text, or a multipart/mixed message whose short text part is
// followed by a base64 attachment that makes up the size.
bool MakeMessage(const std::string& path, size_t size, bool multipart, bool crlf) {
  const char* eol = crlf ? "\r\n" : "\n";
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  std::string head = "From: ada@example.org\nTo: charles@example.org\nSubject: the notes\n";
  if (multipart) {
    head +=
        "MIME-Version: 1.0\nContent-Type: multipart/mixed; boundary=\"=_corvalith_bench\"\n\n"
        "--=_corvalith_bench\nContent-Type: text/plain; charset=us-ascii\n\nThe notes are attached.\n"
        "--=_corvalith_bench\nContent-Type: application/octet-stream; name=\"notes.bin\"\n"
        "Content-Transfer-Encoding: base64\n";
  }
  head = Lines(head + "\n", eol);
  const std::string tail = multipart ? Lines("\n--=_corvalith_bench--\n", eol) : "";
  std::fputs(head.c_str(), file);
  const size_t frame = head.size() + tail.size();
  AppendRepeated(file, LineBlock(multipart, eol), size > frame ? size - frame : 0);
  std::fputs(tail.c_str(), file);
  return std::fclose(file) == 0;
}

// A message of `head`, then `size` bytes of `body` repeated, then `tail`.
bool MakeCrafted(const std::string& path, const std::string& head, const std::string& body, size_t size,
                 const std::string& tail) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  std::fputs(head.c_str(), file);
  std::string block;
  while (block.size() < 64 * 1024) block += body;
  AppendRepeated(file, block, size);
  std::fwrite(tail.data(), 1, tail.size(), file);
  return std::fclose(file) == 0;
}

std::string Settings(const std::vector<std::string>& entries) {
  std::string text = "Corvalith v1.01 INI\r\n" + std::to_string(entries.size()) + "\r\nsequential\r\n0\r\n";
  for (const std::string& entry : entries) text += entry + "\r\n";
  return text;
}

bool MakeConfig(const std::string& dir, const std::vector<std::string>& entries) {
  std::string mkdirs = "mkdir -p '" + dir + "/Corvalith'";
  return std::system(mkdirs.c_str()) == 0 && WriteFile(dir + "/Corvalith/Corvalith.ini", Settings(entries));
}

std::string Directory(const std::string& path) { return path.substr(0, path.rfind('/')); }

std::string SelfPath() {
  char self[4096];
  ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
  return length > 0 ? std::string(self, static_cast<size_t>(length)) : "corvalith-bench";
}

bool Exists(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0;
}

std::string FindOnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string dirs = path != nullptr ? path : "";
  for (size_t at = 0; at <= dirs.size();) {
    size_t colon = dirs.find(':', at);
    if (colon == std::string::npos) colon = dirs.size();
    std::string candidate = dirs.substr(at, colon - at) + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
    at = colon + 1;
  }
  return "";
}

// `path` as a Windows program under Wine names it: on the Z: drive.
std::string WinePath(const std::string& path) {
  std::string wine = "Z:" + path;
  std::replace(wine.begin(), wine.end(), '/', '\\');
  return wine;
}

struct Options {
  std::string host;
  std::string dir;
  std::string wine;  // a Windows build directory, with wine-run and bin/
  std::string altermime;
  int rounds = 5;
  std::vector<size_t> sizes = {1024, 4096, 10240, kMiB, 10 * kMiB, 100 * kMiB, 1000 * kMiB};  // bytes
  size_t pathologicalMiB = 20;
  size_t dialogEntries = 100000;
  size_t wineMiB = 100;
  bool smoke = false;
  std::string only;  // the parts to run, by name; empty: all
  bool Runs(const char* part) const {
    return only.empty() || ("," + only + ",").find(std::string(",") + part + ",") != std::string::npos;
  }
};

class Bench {
 public:
  explicit Bench(const Options& options) : o_(options) {}

  int Run();

 private:
  std::vector<std::string> Translate(const std::string& config, const std::string& message,
                                     const std::string& output) const {
    return {o_.host, "--config-dir", config, "translate", message, output};
  }
  void Sizes();
  void Sendmail();
  void Pathological();
  void Dialog();
  void Wine();
  void WineDialog(const std::string& exe);

  const Options& o_;
  std::string config_;
  std::string signature_;
  int status_ = 0;
};

// "4 KiB", "10 MiB": how a size is named in the tables.
std::string SizeName(size_t bytes) {
  char text[32];
  if (bytes < kMiB) {
    std::snprintf(text, sizeof text, "%zu KiB", bytes / 1024);
  } else {
    std::snprintf(text, sizeof text, "%zu MiB", bytes / kMiB);
  }
  return text;
}

// Rounds for a size: a small message takes milliseconds, where the machine's
// noise is large against the figure, and many rounds cost little; a
// gigabyte takes seconds and its own memory, and gets a few.
int RoundsFor(const Options& o, size_t bytes) {
  if (o.smoke) return 1;
  if (bytes < kMiB) return o.rounds * 6;
  if (bytes >= 1000 * kMiB) return std::min(o.rounds, 3);
  return o.rounds;
}

std::string Ratio(const Spread& ratio) {
  if (ratio.median <= 0) return "-";
  char text[48];
  std::snprintf(text, sizeof text, "%.2fx (%.2fx)", ratio.median, ratio.min);
  return text;
}

std::string Peak(double mib) {
  if (mib <= 0) return "-";
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", mib);
  return text;
}

// Before each timed run, untimed: OUT is removed, so that every run writes a
// new file, as a user's mail client does; from 100 MiB on, what the runs
// before wrote is put on the disk first, since a gigabyte of dirty pages
// left by one run would throttle the writes of the next, whichever it is.
std::function<void()> FreshOutput(const std::string& output, size_t bytes) {
  const bool settle = bytes >= 100 * kMiB;
  return [output, settle] {
    unlink(output.c_str());
    if (settle) RunProcess({"sync"});
  };
}

void Bench::Sizes() {
  std::printf("== translate against cat, whole processes, a new OUT each run (ms)\n");
  std::printf("ratio: translate's time over cat's, median of the rounds' ratios (their minimum)\n");
  std::printf("one buffer: the message read whole into one fresh buffer and written out, against cat\n");
  std::printf("window: the message copied through one reused buffer of %zu KiB, against cat\n\n", kWindow / 1024);
  std::printf(
      "| message | line ends | size | rounds | translate | cat | ratio | one buffer | window | altermime | peak MiB "
      "|\n");
  std::printf("|---|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n");
  for (size_t size : o_.sizes) {
    for (bool multipart : {false, true}) {
      for (bool crlf : {true, false}) {
        const std::string kind = multipart ? "multipart" : "plain";
        const std::string ends = crlf ? "CR LF" : "LF";
        const std::string message = o_.dir + "/" + kind + "-" + std::to_string(size) + ".eml";
        const std::string output = o_.dir + "/out.eml";
        const std::string copy = o_.dir + "/altermime.eml";
        if (!MakeMessage(message, size, multipart, crlf)) {
          std::perror(message.c_str());
          status_ = 1;
          return;
        }
        const std::function<void()> fresh = FreshOutput(output, size);
        std::vector<Contender> contenders = {
            {"translate", Translate(config_, message, output), "", "", fresh},
            {"cat", {"cat", message, signature_}, "", output, fresh},
            {"one buffer", {SelfPath(), "--one-buffer-copy", message, signature_, output}, "", "", fresh},
            {"window", {SelfPath(), "--window-copy", message, signature_, output}, "", "", fresh},
        };
        if (!o_.altermime.empty()) {
          // altermime changes its input in place: each run gets a fresh copy.
          contenders.push_back({"altermime",
                                {o_.altermime, "--input=" + copy, "--disclaimer=" + signature_},
                                "",
                                "",
                                [fresh, message, copy] {
                                  RunProcess({"cp", message, copy});
                                  fresh();
                                }});
        }
        Results r = RunRounds(contenders, RoundsFor(o_, size));
        if (r.status["translate"] != 0) status_ = 1;
        std::string peaks = Peak(r.peakMiB["translate"]) + " / " + Peak(r.peakMiB["cat"]);
        if (!o_.altermime.empty()) peaks += " / " + Peak(r.peakMiB["altermime"]);
        std::printf("| %s | %s | %s | %d | %s | %s | %s | %.2fx | %.2fx | %s | %s |\n", kind.c_str(), ends.c_str(),
                    SizeName(size).c_str(), RoundsFor(o_, size), Show(r.of("translate")).c_str(),
                    Show(r.of("cat")).c_str(), Ratio(r.ratio("translate", "cat")).c_str(),
                    r.ratio("one buffer", "cat").median, r.ratio("window", "cat").median,
                    o_.altermime.empty() ? "-" : Ratio(r.ratio("altermime", "cat")).c_str(), peaks.c_str());
        std::fflush(stdout);
        unlink(message.c_str());
        unlink(output.c_str());
        unlink(copy.c_str());
      }
    }
  }
  std::printf("\npeak MiB: translate / cat%s\n\n", o_.altermime.empty() ? "" : " / altermime");
}

// `corvalith-host sendmail` as a mail client runs it, with cat standing in
// for the mail transfer agent, against cat alone: a plain message with LF
// line ends on standard input, the mail on standard output.
void Bench::Sendmail() {
  std::printf("== sendmail --sendmail=/bin/cat < MSG > OUT against cat MSG SIG > OUT, LF line ends (ms)\n\n");
  std::printf("| size | rounds | sendmail | cat | ratio | peak MiB |\n");
  std::printf("|---:|---:|---:|---:|---:|---:|\n");
  for (size_t size : o_.sizes) {
    if (size > 100 * kMiB) continue;  // the host saves standard input first: two copies of a gigabyte
    const std::string message = o_.dir + "/sendmail-" + std::to_string(size) + ".eml";
    const std::string output = o_.dir + "/out.eml";
    if (!MakeMessage(message, size, false, false)) {
      std::perror(message.c_str());
      status_ = 1;
      return;
    }
    const std::function<void()> fresh = FreshOutput(output, size);
    Results r = RunRounds(
        {
            {"sendmail", {o_.host, "--config-dir", config_, "sendmail", "--sendmail=/bin/cat"}, message, output, fresh},
            {"cat", {"cat", message, signature_}, "", output, fresh},
        },
        RoundsFor(o_, size));
    if (r.status["sendmail"] != 0) status_ = 1;
    std::printf("| %s | %d | %s | %s | %s | %s / %s |\n", SizeName(size).c_str(), RoundsFor(o_, size),
                Show(r.of("sendmail")).c_str(), Show(r.of("cat")).c_str(), Ratio(r.ratio("sendmail", "cat")).c_str(),
                Peak(r.peakMiB["sendmail"]).c_str(), Peak(r.peakMiB["cat"]).c_str());
    std::fflush(stdout);
    unlink(message.c_str());
    unlink(output.c_str());
  }
  std::printf("\n");
}

void Bench::Pathological() {
  const size_t size = o_.pathologicalMiB * kMiB;
  std::printf("== inputs made to be slow, %zu MiB each, against a plain message of the same size (ms)\n",
              o_.pathologicalMiB);
  struct Input {
    const char* name;
    std::string head;
    std::string body;
    std::string tail;
  };
  const std::string multipartHead = "Content-Type: multipart/mixed; boundary=\"";
  const std::string plainPart = "\r\n\r\nContent-Type: text/plain\r\n\r\n";
  const std::string text = "The Analytical Engine weaves algebraical patterns just as the Jacquard l\r\n";
  // The longest value there may be, 1021 characters as read, whose line
  // ends are CR LF pairs in the file: the delimiter is searched for as
  // read, and a near copy of it matches all but its last character.
  std::string longValue;
  for (int i = 0; i < 255; ++i) longValue += "=_b\r\n";
  const std::string nearLong = "--" + longValue + "2\r\n";
  std::string nearLongLf = nearLong;
  for (size_t at = 0; (at = nearLongLf.find("\r\n", at)) != std::string::npos;) nearLongLf.erase(at, 1);
  longValue += "1";
  const std::vector<Input> inputs = {
      {"plain message", "Subject: the notes\r\n\r\n", text, ""},
      {"boundary with a line feed, body of '-'", multipartHead + "a\nb\"" + plainPart, "-", "\r\n--a\r\nb--\r\n"},
      {"boundary with a line feed, body of near delimiters", multipartHead + "a\nb\"" + plainPart, "--a\r\n",
       "\r\n--a\r\nb--\r\n"},
      {"body of near delimiters", multipartHead + "=_b1\"" + plainPart, "--=_b\r\n", "\r\n--=_b1--\r\n"},
      {"boundary of 1021 characters with CR LF pairs, body of near delimiters",
       multipartHead + longValue + "\"" + plainPart, nearLong, "\r\n--" + longValue + "--\r\n"},
      {"the same, the body's near delimiters with lone line feeds", multipartHead + longValue + "\"" + plainPart,
       nearLongLf, "\r\n--" + longValue + "--\r\n"},
      {"body of double quotes", "Subject: the notes\r\n\r\n", "\"", ""},
      {"body of near boundary openers", "Subject: the notes\r\n\r\n", "oundary=\"", ""},
      {"body of near plain-text headers", multipartHead + "b1\"\r\n\r\n", "Content-Type: text/plai\r\n",
       "Content-Type: text/plain\r\n\r\nHello\r\n--b1--\r\n"},
      {"body of lone line feeds (output twice the size)", "Subject: the notes\n\n", "\n", ""},
  };
  std::vector<Contender> contenders;
  const std::string output = o_.dir + "/out.eml";
  for (size_t i = 0; i < inputs.size(); ++i) {
    const std::string message = o_.dir + "/crafted-" + std::to_string(i) + ".eml";
    if (!MakeCrafted(message, inputs[i].head, inputs[i].body, size, inputs[i].tail)) {
      std::perror(message.c_str());
      status_ = 1;
      return;
    }
    contenders.push_back({inputs[i].name, Translate(config_, message, output), "", "", FreshOutput(output, size)});
  }
  Results r = RunRounds(contenders, o_.rounds);
  std::printf("against plain: median of the rounds' ratios (their minimum)\n\n");
  std::printf("| input | translate | against plain | result |\n|---|---:|---:|---:|\n");
  for (const Input& input : inputs) {
    std::printf("| %s | %s | %s | %d |\n", input.name, Show(r.of(input.name)).c_str(),
                Ratio(r.ratio(input.name, inputs[0].name)).c_str(), r.status[input.name]);
  }
  for (size_t i = 0; i < inputs.size(); ++i) unlink((o_.dir + "/crafted-" + std::to_string(i) + ".eml").c_str());
  std::printf("\n");
}

std::vector<std::string> Entries(size_t count, const std::string& order) {
  std::vector<std::string> entries;
  for (size_t i = 0; i < count; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "sig%06zu.txt", i);
    entries.push_back(name);
  }
  if (order == "reversed") std::reverse(entries.begin(), entries.end());
  if (order == "shuffled") std::shuffle(entries.begin(), entries.end(), std::minstd_rand(2026));
  return entries;
}

void Bench::Dialog() {
  const size_t n = o_.dialogEntries;
  std::printf("== the console dialog on %zu entries, opened and cancelled (ms)\n", n);
  std::vector<Contender> contenders;
  for (const char* order : {"sorted", "reversed", "shuffled"}) {
    const std::string config = o_.dir + "/dialog-" + order;
    MakeConfig(config, Entries(n, order));
    contenders.push_back({order, {o_.host, "--config-dir", config, "config"}, "", "", nullptr});
  }
  // Start-up reads the whole list: on lists of 0, n/10 and n entries.
  for (size_t count : {size_t{0}, n / 10, n}) {
    const std::string config = o_.dir + "/startup-" + std::to_string(count);
    MakeConfig(config, Entries(count, "shuffled"));
    contenders.push_back(
        {"start-up " + std::to_string(count), {o_.host, "--config-dir", config, "info"}, "", "", nullptr});
  }
  Results r = RunRounds(contenders, o_.rounds);
  for (const char* order : {"sorted", "reversed", "shuffled"}) {
    std::printf("%-10s %24s\n", order, Show(r.of(order)).c_str());
  }
  const double empty = r.of("start-up 0").median;
  for (size_t count : {n / 10, n}) {
    const double ms = r.of("start-up " + std::to_string(count)).median;
    std::printf("start-up, %zu entries: %.1f ms, %.2f us per entry above an empty list\n", count, ms,
                count > 0 ? (ms - empty) * 1000 / static_cast<double>(count) : 0.0);
  }
  std::printf("\n");
}

void Bench::Wine() {
  const std::string run = o_.wine + "/wine-run";
  const std::string exe = o_.wine + "/bin/corvalith-host.exe";
  if (!Exists(run) || !Exists(exe)) {
    std::printf("== under Wine: no %s or %s\n\n", run.c_str(), exe.c_str());
    return;
  }
  // Wine's own start-up, in the same rounds: the fastest command the host
  // has that loads nothing.
  std::vector<std::string> startup = {run, exe, "--version"};
  if (RunProcess(startup, "", "", true).status != 0) startup = {run, exe, "--help"};
  std::printf("== under Wine (%s) against native, %zu MiB, %d rounds (ms); Wine's start-up is `%s`\n", exe.c_str(),
              o_.wineMiB, o_.rounds, startup.back().c_str());
  std::printf("%-9s %24s %24s %24s %8s\n", "message", "native", "Wine", "Wine start-up", "ratio");
  for (bool multipart : {false, true}) {
    const std::string kind = multipart ? "multipart" : "plain";
    const std::string message = o_.dir + "/wine-" + kind + ".eml";
    const std::string output = o_.dir + "/out.eml";
    MakeMessage(message, o_.wineMiB * kMiB, multipart, true);
    Results r = RunRounds(
        {
            {"native", Translate(config_, message, output), "", "", nullptr},
            {"wine",
             {run, exe, "--config-dir", WinePath(config_), "translate", WinePath(message), WinePath(output)},
             "",
             "",
             nullptr},
            {"start-up", startup, "", "", nullptr},
        },
        o_.rounds);
    if (r.status["wine"] != 0) status_ = 1;
    const Spread native = r.of("native");
    const Spread wine = r.of("wine");
    const Spread start = r.of("start-up");
    std::printf("%-9s %24s %24s %24s %7.2fx\n", kind.c_str(), Show(native).c_str(), Show(wine).c_str(),
                Show(start).c_str(), (wine.median - start.median) / native.median);
    unlink(message.c_str());
    unlink(output.c_str());
  }
  WineDialog(o_.wine + "/bin/corvalith-dialog-timer.exe");
  std::printf("\n");
}

// The real dialog: the timer opens it through the plug-in and cancels it as
// soon as it is shown, and prints how long both took.
void Bench::WineDialog(const std::string& timer) {
  if (!Exists(timer) || std::getenv("DISPLAY") == nullptr) {
    std::printf("the real dialog: needs %s and a display (scripts/with-display.sh)\n", timer.c_str());
    return;
  }
  std::printf("the real dialog under Wine, %zu entries, opened and cancelled (ms, median of %d)\n", o_.dialogEntries,
              o_.rounds);
  for (const char* order : {"sorted", "reversed", "shuffled"}) {
    const std::string config = o_.dir + "/dialog-" + order;
    MakeConfig(config, Entries(o_.dialogEntries, order));
    std::vector<double> opened;
    std::vector<double> whole;
    const std::string report = o_.dir + "/timer.txt";
    for (int round = 0; round < o_.rounds; ++round) {
      Timed t = RunProcess({o_.wine + "/wine-run", timer, WinePath(config)}, "", report);
      double open = -1;
      double call = -1;
      std::FILE* file = std::fopen(report.c_str(), "r");
      if (file != nullptr) {
        if (std::fscanf(file, "%lf %lf", &open, &call) != 2) open = call = -1;
        std::fclose(file);
      }
      if (t.status != 0 || open < 0) {
        std::printf("%-10s the timer failed (status %d)\n", order, t.status);
        status_ = 1;
        break;
      }
      opened.push_back(open);
      whole.push_back(call);
    }
    if (!opened.empty()) {
      std::printf("%-10s shown after %s, closed after %s\n", order, Show(SpreadOf(opened)).c_str(),
                  Show(SpreadOf(whole)).c_str());
    }
  }
}

int Bench::Run() {
  config_ = o_.dir + "/config";
  signature_ = config_ + "/Corvalith/sig.txt";
  if (!MakeConfig(config_, {"sig.txt"}) ||
      !WriteFile(signature_, "-- \r\nAda Lovelace\r\nAnalytical Engines Ltd., Marylebone\r\n")) {
    std::fprintf(stderr, "corvalith-bench: cannot make the configuration in %s\n", o_.dir.c_str());
    return 1;
  }
  std::printf("host: %s\nfiles in: %s\n\n", o_.host.c_str(), o_.dir.c_str());
  if (o_.Runs("sizes")) Sizes();
  if (o_.Runs("sendmail")) Sendmail();
  if (o_.Runs("crafted")) Pathological();
  if (o_.Runs("dialog")) Dialog();
  if (!o_.wine.empty() && o_.Runs("wine")) Wine();
  return status_;
}

int Usage() {
  std::fprintf(stderr,
               "usage: corvalith-bench [OPTIONS]\n"
               "  --host PATH        corvalith-host (default: the one beside this program)\n"
               "  --dir DIR          where the files are made (default: a new directory in $TMPDIR or /tmp)\n"
               "  --rounds N         rounds of each measurement (default 5); medians, minima and maxima\n"
               "  --sizes LIST       message sizes, with k or m for KiB or MiB (default 1k,4k,10k,1m,10m,100m,1000m)\n"
               "  --crafted MIB      size of the inputs made to be slow (default 20)\n"
               "  --entries N        entries of the dialog's list (default 100000)\n"
               "  --wine DIR         also under Wine: a Windows build directory (build/win32)\n"
               "  --altermime PATH   altermime to time beside (default: the one on PATH, if any)\n"
               "  --only LIST        only these parts: sizes, sendmail, crafted, dialog, wine\n"
               "  --smoke            one round of everything, small: that the benchmark runs\n");
  return 2;
}

// The floors: `in` copied to `out` through one buffer of the platform's,
// then the small file `signature`. With `window` 0 the buffer holds the
// whole message, read with one request, as the plug-in reads it; else it
// holds `window` bytes and is used again and again, as cat's is.
int FloorCopy(const char* in, const char* signature, const char* out, size_t window) {
  using corvalith::platform::OpenMode;
  corvalith::platform::Platform& os = corvalith::platform::NativePlatform();
  auto message = os.Open(in, OpenMode::kReadExisting, nullptr);
  auto sig = os.Open(signature, OpenMode::kReadExisting, nullptr);
  auto to = os.Open(out, OpenMode::kWriteTruncate, nullptr);
  if (message == nullptr || sig == nullptr || to == nullptr) return 1;
  const int64_t length = message->Seek(0, true);
  if (length < 0 || message->Seek(0, false) != 0) return 1;
  const size_t size = window > 0 ? window : static_cast<size_t>(length) + 1;
  char* bytes = os.AllocateText(size);
  if (bytes == nullptr) return 1;
  bool ok = true;
  for (int64_t left = length; ok && left > 0;) {
    // Whole: the platform may deliver a large file in parts.
    const size_t want = window > 0 ? std::min(window, static_cast<size_t>(left)) : static_cast<size_t>(left);
    size_t got = 0;
    while (ok && got < want) {
      const int64_t part = message->Read(bytes + got, want - got);
      ok = part > 0;
      if (ok) got += static_cast<size_t>(part);
    }
    ok = ok && to->Write(bytes, got);
    left -= static_cast<int64_t>(got);
  }
  char tail[4096];
  const int64_t tailSize = sig->Read(tail, sizeof tail);
  ok = ok && tailSize >= 0 && to->Write(tail, static_cast<size_t>(tailSize)) && to->Close();
  os.ReleaseText(bytes, size);
  return ok ? 0 : 1;
}

// "4k,10m": sizes in bytes; a number without k or m is in MiB.
std::vector<size_t> ParseSizes(const std::string& value) {
  std::vector<size_t> sizes;
  for (size_t at = 0; at < value.size();) {
    size_t comma = value.find(',', at);
    if (comma == std::string::npos) comma = value.size();
    char* unit = nullptr;
    const std::string item = value.substr(at, comma - at);
    const size_t number = std::strtoul(item.c_str(), &unit, 10);
    sizes.push_back(number * (*unit == 'k' || *unit == 'K' ? 1024 : kMiB));
    at = comma + 1;
  }
  return sizes;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::strcmp(argv[1], "--one-buffer-copy") == 0) return FloorCopy(argv[2], argv[3], argv[4], 0);
  if (argc == 5 && std::strcmp(argv[1], "--window-copy") == 0) return FloorCopy(argv[2], argv[3], argv[4], kWindow);
  Options o;
  o.host = Directory(SelfPath()) + "/corvalith-host";
  Runner() = Directory(SelfPath()) + "/corvalith-bench-run";
  o.altermime = FindOnPath("altermime");
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--smoke") {
      o.smoke = true;
      continue;
    }
    if (i + 1 >= argc) return Usage();
    std::string value = argv[++i];
    if (arg == "--host") {
      o.host = value;
    } else if (arg == "--dir") {
      o.dir = value;
    } else if (arg == "--rounds") {
      o.rounds = std::max(1, std::atoi(value.c_str()));
    } else if (arg == "--sizes") {
      o.sizes = ParseSizes(value);
    } else if (arg == "--crafted") {
      o.pathologicalMiB = std::strtoul(value.c_str(), nullptr, 10);
    } else if (arg == "--entries") {
      o.dialogEntries = std::strtoul(value.c_str(), nullptr, 10);
    } else if (arg == "--wine") {
      o.wine = value;
    } else if (arg == "--only") {
      o.only = value;
    } else if (arg == "--altermime") {
      o.altermime = value;
    } else {
      return Usage();
    }
  }
  if (o.smoke) {
    o.rounds = 1;
    o.sizes = {1024, kMiB};
    o.pathologicalMiB = 1;
    o.dialogEntries = 1000;
    o.wineMiB = 1;
  }
  bool madeDir = o.dir.empty();
  if (madeDir) {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/corvalith-bench-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) return std::perror("mkdtemp"), 1;
    o.dir = pattern;
  }
  int status = Bench(o).Run();
  if (madeDir) {
    std::string cleanup = "rm -rf '" + o.dir + "'";
    if (std::system(cleanup.c_str()) != 0) status = 1;
  }
  return status;
}
