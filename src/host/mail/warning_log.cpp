#include "host/mail/warning_log.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace corvalith::host {

namespace {

bool IsAbsolute(const char* path) { return path != nullptr && path[0] == '/'; }

// Makes every missing directory of `path`'s parent, each 0700 as the XDG
// rules ask of a state directory.
bool MakeParents(const std::string& path) {
  for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
    std::string directory = path.substr(0, slash);
    if (mkdir(directory.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  return true;
}

std::string DatedLine(std::string_view text, std::time_t now) {
  char date[64];
  std::tm local{};
  if (localtime_r(&now, &local) == nullptr || std::strftime(date, sizeof date, "%Y-%m-%d %H:%M:%S %z", &local) == 0) {
    date[0] = '\0';
  }
  std::string line = std::string(date) + " ";
  for (char c : text) line += c == '\n' || c == '\r' ? ' ' : c;
  return line + "\n";
}

bool WriteAll(int fd, const std::string& bytes) {
  // O_APPEND puts the one write at the end whoever else is writing.
  ssize_t written = write(fd, bytes.data(), bytes.size());
  return written == static_cast<ssize_t>(bytes.size());
}

// Opens the log for appending under its lock, rotated first when full; -1
// when it cannot. The file is opened again after a rotation by another
// process, whose renamed file the lock was taken on.
int OpenLocked(const std::string& path, size_t limit) {
  for (int attempt = 0; attempt < 8; ++attempt) {
    int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return -1;
    struct stat opened {};
    struct stat named {};
    if (flock(fd, LOCK_EX) != 0 || fstat(fd, &opened) != 0) {
      close(fd);
      return -1;
    }
    if (stat(path.c_str(), &named) != 0 || named.st_ino != opened.st_ino || named.st_dev != opened.st_dev) {
      close(fd);
      continue;
    }
    if (static_cast<size_t>(opened.st_size) < limit) return fd;
    rename(path.c_str(), (path + ".1").c_str());
    close(fd);
  }
  return -1;
}

}  // namespace

std::string WarningLogPath(const char* xdgStateHome, const char* home) {
  std::string base;
  if (IsAbsolute(xdgStateHome)) {
    base = xdgStateHome;
  } else if (IsAbsolute(home)) {
    base = std::string(home) + "/.local/state";
  } else {
    return "";
  }
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  return base + "/corvalith/corvalith.log";
}

bool AppendWarning(const std::string& path, std::string_view text, std::time_t now, size_t limit) {
  if (path.empty() || !MakeParents(path)) return false;
  int fd = OpenLocked(path, limit);
  if (fd < 0) return false;
  bool written = WriteAll(fd, DatedLine(text, now));
  close(fd);
  return written;
}

void LogWarning(std::string_view text) {
  AppendWarning(WarningLogPath(std::getenv("XDG_STATE_HOME"), std::getenv("HOME")), text, std::time(nullptr));
}

}  // namespace corvalith::host
