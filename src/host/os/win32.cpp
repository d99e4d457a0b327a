#include <windows.h>
#include <fcntl.h>
#include <io.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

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

// A handle to ask about `path` with, a directory's too: no access asked
// for, so a file that others hold open is still found.
HANDLE OpenToQuery(const std::string& path) {
  return CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                     FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

// The scratch file `name` opened again, to be written or flushed.
HANDLE OpenToWrite(const std::string& name) {
  return CreateFileA(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
}

bool Identify(const std::string& path, BY_HANDLE_FILE_INFORMATION& info) {
  HANDLE file = OpenToQuery(path);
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
  HANDLE file = OpenToQuery(path);
  if (file == INVALID_HANDLE_VALUE) return true;
  BY_HANDLE_FILE_INFORMATION info;
  const bool plain = GetFileType(file) == FILE_TYPE_DISK && GetFileInformationByHandle(file, &info) != 0 &&
                     (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
  CloseHandle(file);
  return plain;
}

// The C run-time keeps descriptors 0 to 2 for the standard streams even
// when no handle stands behind them, and never hands them out to a file
// opened later: nothing to fill.
void FillClosedStandardStreams() {}

void UseBinaryStdio() {
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
}

std::error_code CopyInKernel(int, int, bool& copied) {
  copied = false;
  return {};
}

// --- Nameless files, and OUT replaced whole -------------------------------

// Windows has no file without a name that another open can reach (the
// plug-in opens by path, without delete sharing): these files have names,
// which the object removes, and the console handler too.

namespace {

constexpr int kMaxNamed = 8;
char gNamed[kMaxNamed][MAX_PATH];
volatile LONG gNamedUsed[kMaxNamed];

BOOL WINAPI RemoveNamedOnConsoleEvent(DWORD) {
  for (int i = 0; i < kMaxNamed; ++i) {
    if (InterlockedExchange(&gNamedUsed[i], 0) != 0) DeleteFileA(gNamed[i]);
  }
  return FALSE;
}

// `name` to be removed on Ctrl-C and the console's close; its slot, or -1
// when all are taken.
int Register(const std::string& name) {
  if (name.size() >= MAX_PATH) return -1;
  for (int i = 0; i < kMaxNamed; ++i) {
    if (gNamedUsed[i] != 0) continue;
    std::strcpy(gNamed[i], name.c_str());
    InterlockedExchange(&gNamedUsed[i], 1);
    SetConsoleCtrlHandler(RemoveNamedOnConsoleEvent, TRUE);
    return i;
  }
  return -1;
}

void Unregister(const std::string& name) {
  for (int i = 0; i < kMaxNamed; ++i) {
    if (gNamedUsed[i] != 0 && name == gNamed[i]) InterlockedExchange(&gNamedUsed[i], 0);
  }
}

std::error_code ErrorFromWin32(DWORD code) {
  switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      return Errno(ENOENT);
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return Errno(ENOSPC);
    case ERROR_ALREADY_EXISTS:
    case ERROR_FILE_EXISTS:
      return Errno(EEXIST);
    default:
      return Errno(EACCES);
  }
}

// A new file named after `stem` in `dir` (with its separator), made with
// CREATE_NEW and closed again; its name in `name`.
std::error_code MakeNamed(const std::string& dir, const std::string& stem, DWORD attributes, std::string& name) {
  static unsigned made = 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = dir + stem + "." + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(made++) + ".tmp";
    HANDLE file = CreateFileA(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, CREATE_NEW,
                              attributes, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      CloseHandle(file);
      Register(name);
      return {};
    }
    DWORD code = GetLastError();
    if (code != ERROR_FILE_EXISTS && code != ERROR_ALREADY_EXISTS) return ErrorFromWin32(code);
  }
  return Errno(EEXIST);
}

// The file that `path` names once links (symbolic links, junctions) are
// followed, so that the new file goes there and the link stays a link;
// `path` itself when it names nothing yet.
std::string FollowLinks(const std::string& path) {
  HANDLE file = OpenToQuery(path);
  if (file == INVALID_HANDLE_VALUE) return path;
  char final[MAX_PATH];
  DWORD length = GetFinalPathNameByHandleA(file, final, sizeof final, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  CloseHandle(file);
  if (length == 0 || length >= sizeof final) return path;
  std::string followed(final, length);
  // "\\?\C:\dir\file": the prefix that lifts the length limit, which
  // the ANSI calls here do not take.
  if (followed.rfind("\\\\?\\", 0) == 0) followed.erase(0, 4);
  return followed;
}

}  // namespace

std::string TemporaryDirectory() {
  char base[MAX_PATH];
  DWORD length = GetTempPathA(sizeof base, base);
  if (length == 0 || length >= sizeof base) return ".";
  return std::string(base, length);
}

NamelessFile::~NamelessFile() {
  if (name_.empty()) return;
  DeleteFileA(name_.c_str());
  Unregister(name_);
}

std::error_code NamelessFile::OpenNamelessFileIn(const std::string& dir) {
  std::string base = dir;
  if (!base.empty() && base.back() != '\\' && base.back() != '/') base += '\\';
  if (std::error_code error = MakeNamed(base, "corvalith", FILE_ATTRIBUTE_TEMPORARY, name_)) {
    name_.clear();
    return error;
  }
  path_ = name_;
  return {};
}

std::error_code NamelessFile::OpenToReplace(const std::string& target, std::string& refusingDir) {
  refusingDir.clear();
  target_ = FollowLinks(AbsolutePath(target));
  DWORD attributes = GetFileAttributesA(target_.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0) return Errno(EACCES);
  // The new file takes over the old one's hidden, system and archive marks.
  DWORD kept = attributes == INVALID_FILE_ATTRIBUTES
                   ? 0
                   : attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE);
  const size_t slash = target_.find_last_of("\\/");
  const std::string dir = slash == std::string::npos ? std::string() : target_.substr(0, slash + 1);
  const std::string stem = target_.substr(slash == std::string::npos ? 0 : slash + 1);
  if (std::error_code error = MakeNamed(dir, stem, kept != 0 ? kept : FILE_ATTRIBUTE_NORMAL, name_)) {
    name_.clear();
    if (!IsDirectory(dir)) refusingDir = dir;
    return error;
  }
  path_ = name_;
  return {};
}

std::error_code NamelessFile::CheckRoomFor(uint64_t bytes) {
  HANDLE file = OpenToWrite(name_);
  if (file == INVALID_HANDLE_VALUE) return ErrorFromWin32(GetLastError());
  LARGE_INTEGER size{};
  GetFileSizeEx(file, &size);
  LARGE_INTEGER end;
  end.QuadPart = size.QuadPart + static_cast<LONGLONG>(bytes);
  std::error_code error;
  if (!SetFilePointerEx(file, end, nullptr, FILE_BEGIN) || !SetEndOfFile(file)) error = ErrorFromWin32(GetLastError());
  SetFilePointerEx(file, size, nullptr, FILE_BEGIN);
  SetEndOfFile(file);
  CloseHandle(file);
  return error;
}

std::error_code NamelessFile::ReplaceTarget() {
  HANDLE file = OpenToWrite(name_);
  if (file == INVALID_HANDLE_VALUE) return ErrorFromWin32(GetLastError());
  const bool flushed = FlushFileBuffers(file) != 0;
  const DWORD flushError = GetLastError();
  CloseHandle(file);
  if (!flushed) return ErrorFromWin32(flushError);
  if (!MoveFileExA(name_.c_str(), target_.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return ErrorFromWin32(GetLastError());
  }
  Unregister(name_);
  name_.clear();
  return {};
}

std::error_code TruncateHere(std::FILE* file) {
  if (std::fflush(file) != 0) return LastError();
  const long long here = _ftelli64(file);
  if (here < 0 || _chsize_s(_fileno(file), here) != 0) return LastError();
  return {};
}

// --- Sendmail: reading the mail, and becoming PROGRAM -----------------------
// The sendmail command is for POSIX mail tools.

std::string StandardInputPath() { return {}; }

std::error_code MappedFile::Map(const std::string&) { return Errno(ENOSYS); }

void MappedFile::Unmap::operator()(void*) const {}

std::error_code FindProgram(const std::string&, std::string&) { return Errno(ENOSYS); }

int OpenCurrentDirectory() { return -1; }

std::error_code ExecWithInput(const std::string&, const std::string&, const std::vector<std::string>&,
                              const std::string&, int) {
  return Errno(ENOSYS);
}

}  // namespace corvalith::host::os
