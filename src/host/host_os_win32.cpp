/*
 * Answers the host's questions about paths and open files through the Win32 API, and keeps one
 * temporary directory per run. Make creates it and registers a console handler, File records paths
 * in global arrays, and either the destructor or the handler deletes what was recorded. Those two
 * may run on different threads, so whichever swaps gArmed to 0 first does the removal. Kernel
 * copying and running a program are stubs that report they cannot.
 */
#include <windows.h>
#include <io.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "host/host_os.hpp"

namespace corvalith::host::os {

std::string LastError() { return std::strerror(errno); }

bool IsDirectory(const std::string& path, std::string& why) {
  DWORD attributes = GetFileAttributesA(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    why = std::strerror(ENOENT);
    return false;
  }
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    why = std::strerror(ENOTDIR);
    return false;
  }
  return true;
}

std::string DefaultConfigDir() { return "."; }

namespace {

// The backup flag lets CreateFileA open a directory too, so either kind of path can be identified.
bool Identify(const std::string& path, BY_HANDLE_FILE_INFORMATION& info) {
  // No access asked for, so a file held open by others is still identified.
  HANDLE file = CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  bool ok = GetFileInformationByHandle(file, &info) != 0;
  CloseHandle(file);
  return ok;
}

}  // namespace

bool SameFile(const std::string& a, const std::string& b) {
  BY_HANDLE_FILE_INFORMATION first;
  BY_HANDLE_FILE_INFORMATION second;
  if (!Identify(a, first) || !Identify(b, second)) return false;
  // A file index is unique only within its volume, so the serial number must match as well.
  return first.dwVolumeSerialNumber == second.dwVolumeSerialNumber && first.nFileIndexHigh == second.nFileIndexHigh &&
         first.nFileIndexLow == second.nFileIndexLow;
}

bool IsPlainFile(std::FILE* file) {
  const intptr_t handle = _get_osfhandle(_fileno(file));
  return handle != -1 && GetFileType(reinterpret_cast<HANDLE>(handle)) == FILE_TYPE_DISK;
}

int CopyInKernel(int, int) { return 0; }

namespace {

// What the console handler removes; it runs on a thread of its own.
constexpr int kMaxFiles = 4;
char gDir[MAX_PATH];
char gFiles[kMaxFiles][MAX_PATH];
volatile LONG gFileCount = 0;
volatile LONG gArmed = 0;

void RemoveAll() {
  // Files go first, since RemoveDirectoryA refuses a directory that is not empty.
  for (LONG i = 0; i < gFileCount; ++i) DeleteFileA(gFiles[i]);
  RemoveDirectoryA(gDir);
}

// Ctrl-C, Ctrl-Break and the console's close: remove what the run made and
// let the default handler end the process.
BOOL WINAPI OnConsoleEvent(DWORD) {
  if (InterlockedExchange(&gArmed, 0) != 0) RemoveAll();
  return FALSE;
}

}  // namespace

bool PrivateTempDir::Make(std::string& why) {
  char base[MAX_PATH];
  DWORD length = GetTempPathA(sizeof base, base);
  // When the buffer is too small, GetTempPathA returns the size it needs and base holds no usable
  // path.
  if (length == 0 || length >= sizeof base) {
    why = "no temporary directory";
    return false;
  }
  for (int attempt = 0; attempt < 100; ++attempt) {
    char name[MAX_PATH];
    std::snprintf(name, sizeof name, "%scorvalith-%lu-%lu-%d", base, GetCurrentProcessId(), GetTickCount(), attempt);
    // Keeps room for a separator and a file name: a directory path of 227 characters passes, one
    // of 228 does not.
    if (std::strlen(name) + 32 >= MAX_PATH) break;
    if (CreateDirectoryA(name, nullptr)) {
      path_ = name;
      std::strcpy(gDir, name);
      gFileCount = 0;
      gArmed = 1;
      SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
      return true;
    }
    // Only a name already taken is worth another attempt, which changes the last number in the
    // name.
    if (GetLastError() != ERROR_ALREADY_EXISTS) break;
  }
  why = std::string(base) + ": cannot make a directory there";
  return false;
}

std::string PrivateTempDir::File(const char* name) {
  std::string file = path_ + "\\" + name;
  if (gFileCount < kMaxFiles && file.size() < MAX_PATH) {
    std::strcpy(gFiles[gFileCount], file.c_str());
    // Counted only after the copy, so the handler's thread never reads a half-written path.
    InterlockedIncrement(&gFileCount);
  }
  return file;
}

PrivateTempDir::~PrivateTempDir() {
  if (path_.empty()) return;
  SetConsoleCtrlHandler(OnConsoleEvent, FALSE);
  if (InterlockedExchange(&gArmed, 0) != 0) RemoveAll();
  gFileCount = 0;
}

int RunWithInput(const std::string&, const std::vector<std::string>&, const std::string&, std::string& why) {
  why = "the sendmail command runs on Linux and other POSIX systems only";
  return -1;
}

}  // namespace corvalith::host::os
