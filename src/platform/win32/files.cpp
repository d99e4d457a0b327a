#include <windows.h>

#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include "platform/platform.hpp"
#include "platform/temporary_names.hpp"
#include "platform/win32/wide_paths.hpp"

namespace corvalith::platform {

namespace {

// What one ReadFile or WriteFile is asked to move: its count is 32 bits,
// and a gigabyte at a time costs nothing more per byte.
DWORD OneCall(size_t size) { return size > (1u << 30) ? (1u << 30) : static_cast<DWORD>(size); }

class Win32File final : public File {
 public:
  explicit Win32File(HANDLE handle) : handle_(handle) {}
  ~Win32File() override { Close(); }

  int64_t Read(char* buffer, size_t size) override {
    DWORD got = 0;
    if (!ReadFile(handle_, buffer, OneCall(size), &got, nullptr)) return -1;
    return got;
  }

  int64_t WriteSome(const char* data, size_t size) override {
    DWORD put = 0;
    if (!WriteFile(handle_, data, OneCall(size), &put, nullptr) || put == 0) return -1;
    return put;
  }

  int64_t Seek(int64_t offset, bool fromEnd) override {
    LARGE_INTEGER distance;
    distance.QuadPart = offset;
    LARGE_INTEGER position;
    if (!SetFilePointerEx(handle_, distance, &position, fromEnd ? FILE_END : FILE_BEGIN)) return -1;
    return position.QuadPart;
  }

  bool Truncate() override { return SetEndOfFile(handle_) != 0; }

  bool Flush() override { return FlushFileBuffers(handle_) != 0; }

  bool Close() override {
    if (handle_ != INVALID_HANDLE_VALUE) {
      closed_ok_ = CloseHandle(handle_) != 0;
      handle_ = INVALID_HANDLE_VALUE;
    }
    return closed_ok_;
  }

 private:
  HANDLE handle_;
  bool closed_ok_ = true;
};

class Win32Lock final : public Lock {
 public:
  explicit Win32Lock(HANDLE handle) : handle_(handle) {}
  ~Win32Lock() override { CloseHandle(handle_); }  // closing the handle gives the lock up

  LockAttempt TryTake() override {
    OVERLAPPED whole{};
    if (LockFileEx(handle_, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &whole)) {
      return LockAttempt::kTaken;
    }
    return GetLastError() == ERROR_LOCK_VIOLATION || GetLastError() == ERROR_IO_PENDING ? LockAttempt::kBusy
                                                                                        : LockAttempt::kUnavailable;
  }

 private:
  HANDLE handle_;
};

DWORD Disposition(OpenMode mode) {
  switch (mode) {
    case OpenMode::kRead:
      return OPEN_ALWAYS;
    case OpenMode::kReadExisting:
      return OPEN_EXISTING;
    case OpenMode::kWriteTruncate:
      return CREATE_ALWAYS;
    case OpenMode::kWriteExisting:
      return OPEN_EXISTING;
  }
  return OPEN_EXISTING;
}

std::string DirectoryOf(const std::string& path) {
  const size_t slash = path.find_last_of("\\/");
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// What a directory sync is on Windows: the directory's own buffers flushed,
// so that a name removed from it stays removed after a power cut. Not every
// file system allows it; the removal itself is done either way.
void FlushDirectory(const std::string& directory) {
  HANDLE handle = CreateFileW(WidePath(directory).c_str(), GENERIC_READ | GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return;
  FlushFileBuffers(handle);
  CloseHandle(handle);
}

// A name that a search found, and whether it is a link (a reparse point).
struct Found {
  std::string name;
  bool linked;
};

// The names that match `pattern`, in one search; false with the system's
// error when there are none or the search cannot be made. A name with no
// ANSI spelling is none of ours and is left out.
bool FindNames(const std::string& pattern, std::vector<Found>& found) {
  WIN32_FIND_DATAW data;
  HANDLE search = FindFirstFileW(WidePath(pattern).c_str(), &data);
  if (search == INVALID_HANDLE_VALUE) return false;
  do {
    std::string name;
    if (ToAnsi(data.cFileName, name)) {
      found.push_back({name, (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0});
    }
  } while (FindNextFileW(search, &data));
  FindClose(search);
  return true;
}

// Adds to `stale` the names of `found`, in `directory`, that CreateTemporary
// made for a file named `base`.
void AddTemporaries(const std::string& directory, const std::vector<Found>& found, const std::string& base,
                    std::vector<std::string>& stale) {
  for (const Found& f : found) {
    if (IsTemporaryName(f.name, base)) stale.push_back(directory + "\\" + f.name);
  }
}

}  // namespace

std::unique_ptr<File> Platform::Open(const std::string& path, OpenMode mode, OpenError* error) {
  bool writing = mode == OpenMode::kWriteTruncate || mode == OpenMode::kWriteExisting;
  DWORD access = writing ? GENERIC_WRITE : GENERIC_READ;
  HANDLE handle = CreateFileW(WidePath(path).c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              Disposition(mode), FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    DWORD code = GetLastError();
    if (error != nullptr) {
      *error = code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND ? OpenError::kNotFound : OpenError::kOther;
    }
    return nullptr;
  }
  // Only a file on a disk is read whole: a named pipe or a device (CON,
  // NUL, COM1) has no length to measure and may never end.
  if (!writing && GetFileType(handle) != FILE_TYPE_DISK) {
    CloseHandle(handle);
    if (error != nullptr) *error = OpenError::kNotAFile;
    return nullptr;
  }
  if (error != nullptr) *error = OpenError::kNone;
  return std::make_unique<Win32File>(handle);
}

SaveTarget Platform::InspectSaveTarget(const std::string& path) {
  DWORD attributes = GetFileAttributesW(WidePath(path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    DWORD code = GetLastError();
    return code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND ? SaveTarget::kMissing : SaveTarget::kReadOnly;
  }
  if ((attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) != 0) return SaveTarget::kReadOnly;
  // A new file in its place would leave the other names with the old list.
  HANDLE handle = CreateFileW(WidePath(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle != INVALID_HANDLE_VALUE) {
    BY_HANDLE_FILE_INFORMATION info;
    bool linked = GetFileInformationByHandle(handle, &info) && info.nNumberOfLinks > 1;
    CloseHandle(handle);
    if (linked) return SaveTarget::kInPlace;
  }
  return SaveTarget::kReplaceable;
}

std::unique_ptr<File> Platform::CreateTemporary(const std::string& path, const std::string& permissionsOf,
                                                std::string& tempPath) {
  static std::atomic<unsigned> made{0};
  // The new file takes over the hidden, system and archive marks.
  DWORD attributes = GetFileAttributesW(WidePath(permissionsOf).c_str());
  DWORD kept = attributes == INVALID_FILE_ATTRIBUTES
                   ? FILE_ATTRIBUTE_NORMAL
                   : attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE);
  if (kept == 0) kept = FILE_ATTRIBUTE_NORMAL;
  // Beside the file a symbolic link leads to, which is where the list goes.
  const std::string target = FinalPath(path);
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = TemporaryName(target, GetCurrentProcessId(), made++);
    HANDLE handle =
        CreateFileW(WidePath(name).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW, kept, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
      DWORD code = GetLastError();
      if (code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS) continue;
      return nullptr;
    }
    tempPath = name;
    return std::make_unique<Win32File>(handle);
  }
  return nullptr;
}

std::vector<bool> Platform::TidyBeside(const std::string& path, const std::vector<std::string>& suffixes) {
  const std::string directory = DirectoryOf(path);
  const size_t slash = path.find_last_of("\\/");
  const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  // Every name that begins with the file's own, in one search: the system
  // compares them ignoring letter case, as it finds every name.
  std::vector<Found> found;
  if (!FindNames(path + "*", found)) {
    const DWORD code = GetLastError();
    const bool none = code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND || code == ERROR_NO_MORE_FILES;
    return std::vector<bool>(suffixes.size(), !none);
  }
  std::vector<bool> there;
  std::vector<std::string> stale;
  for (size_t i = 0; i <= suffixes.size(); ++i) {
    const std::string name = i == 0 ? base : base + suffixes[i - 1];
    const Found* own = nullptr;
    for (const Found& f : found) {
      if (_stricmp(f.name.c_str(), name.c_str()) == 0) own = &f;
    }
    if (i > 0) there.push_back(own != nullptr);
    if (own != nullptr && own->linked) {
      // The temporaries of a linked file lie beside its target, as
      // CreateTemporary makes them: looked for there on their own.
      const std::string target = FinalPath(directory + "\\" + own->name);
      const size_t cut = target.find_last_of("\\/");
      std::vector<Found> elsewhere;
      if (FindNames(target + ".*.tmp", elsewhere)) {
        AddTemporaries(DirectoryOf(target), elsewhere, target.substr(cut + 1), stale);
      }
    } else {
      AddTemporaries(directory, found, name, stale);
    }
  }
  // Leftovers of killed saves: a few at most, each removal made durable.
  for (const std::string& file : stale) Remove(file);
  return there;
}

ReplaceResult Platform::Replace(const std::string& from, const std::string& to) {
  // Onto the file a symbolic link leads to: the link stays a link.
  if (MoveFileExW(WidePath(from).c_str(), WidePath(FinalPath(to)).c_str(),
                  MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0) {
    return ReplaceResult::kDone;
  }
  // A program that holds the file open without delete sharing (the C
  // run-time's default, virus scanners, backup tools) forbids the replace
  // but may well allow a write.
  DWORD code = GetLastError();
  return code == ERROR_ACCESS_DENIED || code == ERROR_SHARING_VIOLATION ? ReplaceResult::kInUse
                                                                        : ReplaceResult::kFailed;
}

std::unique_ptr<Lock> Platform::OpenLock(const std::string& path) {
  const std::wstring wide = WidePath(path);
  HANDLE handle =
      CreateFileW(wide.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    handle = CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  }
  if (handle == INVALID_HANDLE_VALUE) return nullptr;
  return std::make_unique<Win32Lock>(handle);
}

bool Platform::Remove(const std::string& path) {
  if (!DeleteFileW(WidePath(path).c_str())) return false;
  FlushDirectory(DirectoryOf(path));
  return true;
}

}  // namespace corvalith::platform
