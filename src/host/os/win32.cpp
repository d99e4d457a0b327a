#include <windows.h>
#include <fcntl.h>
#include <io.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "host/os/os.hpp"

namespace corvalith::host::os {

const char kLibraryFileName[] = "CORVALITH.DLL";

void* OpenLibrary(const std::string& path, std::string& why) {
  HMODULE library = LoadLibraryA(path.c_str());
  if (library == nullptr) {
    char text[512] = "";
    FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, GetLastError(), 0, text,
                   sizeof text, nullptr);
    why = text;
    while (!why.empty() && (why.back() == '\n' || why.back() == '\r' || why.back() == ' ')) why.pop_back();
    if (why.empty()) why = "unknown error";
  }
  return library;
}

void* FindSymbol(void* library, const char* name) {
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
}

void CloseLibrary(void* library) { FreeLibrary(static_cast<HMODULE>(library)); }

std::string ExecutableDirectory() {
  char self[MAX_PATH];
  DWORD length = GetModuleFileNameA(nullptr, self, sizeof self);
  if (length == 0 || length >= sizeof self) return ".\\";
  std::string path(self, length);
  return path.substr(0, path.find_last_of("\\/") + 1);
}

bool FileExists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::string AbsolutePath(const std::string& path) {
  char full[MAX_PATH];
  DWORD length = GetFullPathNameA(path.c_str(), sizeof full, full, nullptr);
  if (length == 0 || length >= sizeof full) return path;
  return std::string(full, length);
}

std::error_code IsDirectory(const std::string& path) {
  DWORD attributes = GetFileAttributesA(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return Errno(ENOENT);
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) return Errno(ENOTDIR);
  return {};
}

std::string DefaultConfigDir() { return "."; }

namespace {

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
  return first.dwVolumeSerialNumber == second.dwVolumeSerialNumber && first.nFileIndexHigh == second.nFileIndexHigh &&
         first.nFileIndexLow == second.nFileIndexLow;
}

bool IsPlainFile(std::FILE* file) {
  const intptr_t handle = _get_osfhandle(_fileno(file));
  return handle != -1 && GetFileType(reinterpret_cast<HANDLE>(handle)) == FILE_TYPE_DISK;
}

bool IsPlainOrAbsent(const std::string& path) {
  HANDLE file = CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return true;
  BY_HANDLE_FILE_INFORMATION info;
  const bool plain = GetFileType(file) == FILE_TYPE_DISK && GetFileInformationByHandle(file, &info) != 0 &&
                     (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
  CloseHandle(file);
  return plain;
}

void UseBinaryStdio() {
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
}

std::error_code CopyInKernel(int, int, bool& copied) {
  copied = false;
  return {};
}

namespace {

// What the console handler removes; it runs on a thread of its own.
constexpr int kMaxFiles = 4;
char gDir[MAX_PATH];
char gFiles[kMaxFiles][MAX_PATH];
volatile LONG gFileCount = 0;
volatile LONG gArmed = 0;

void RemoveAll() {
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

std::error_code PrivateTempDir::Make() {
  char base[MAX_PATH];
  DWORD length = GetTempPathA(sizeof base, base);
  if (length == 0 || length >= sizeof base) return Errno(ENOENT);
  base_ = base;
  for (int attempt = 0; attempt < 100; ++attempt) {
    char name[MAX_PATH];
    std::snprintf(name, sizeof name, "%scorvalith-%lu-%lu-%d", base, GetCurrentProcessId(), GetTickCount(), attempt);
    if (std::strlen(name) + 32 >= MAX_PATH) return Errno(ENAMETOOLONG);
    if (CreateDirectoryA(name, nullptr)) {
      path_ = name;
      std::strcpy(gDir, name);
      gFileCount = 0;
      gArmed = 1;
      SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
      return {};
    }
    if (GetLastError() != ERROR_ALREADY_EXISTS) return Errno(EACCES);
  }
  return Errno(EEXIST);
}

std::string PrivateTempDir::File(const char* name) {
  std::string file = path_ + "\\" + name;
  if (gFileCount < kMaxFiles && file.size() < MAX_PATH) {
    std::strcpy(gFiles[gFileCount], file.c_str());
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

std::error_code RunWithInput(const std::string&, const std::vector<std::string>&, const std::string&, int&) {
  // The sendmail command is for POSIX mail tools.
  return Errno(ENOSYS);
}

}  // namespace corvalith::host::os
