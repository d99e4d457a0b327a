#include <windows.h>

#include "platform/os.hpp"

namespace corvalith::platform::os {

namespace {

class Win32File final : public File {
 public:
  explicit Win32File(HANDLE handle) : handle_(handle) {}
  ~Win32File() override { Close(); }

  int64_t Read(char* buffer, size_t size) override {
    DWORD want = size > (1u << 30) ? (1u << 30) : static_cast<DWORD>(size);
    DWORD got = 0;
    if (!ReadFile(handle_, buffer, want, &got, nullptr)) return -1;
    return got;
  }

  bool Write(const char* data, size_t size) override {
    while (size > 0) {
      DWORD want = size > (1u << 30) ? (1u << 30) : static_cast<DWORD>(size);
      DWORD put = 0;
      if (!WriteFile(handle_, data, want, &put, nullptr) || put == 0) return false;
      data += put;
      size -= put;
    }
    return true;
  }

  int64_t Seek(int64_t offset, bool fromEnd) override {
    LARGE_INTEGER distance;
    distance.QuadPart = offset;
    LARGE_INTEGER position;
    if (!SetFilePointerEx(handle_, distance, &position, fromEnd ? FILE_END : FILE_BEGIN)) return -1;
    return position.QuadPart;
  }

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

DWORD Disposition(OpenMode mode) {
  switch (mode) {
    case OpenMode::kRead:
      return OPEN_ALWAYS;
    case OpenMode::kReadExisting:
      return OPEN_EXISTING;
    case OpenMode::kWriteTruncate:
      return CREATE_ALWAYS;
  }
  return OPEN_EXISTING;
}

}  // namespace

std::unique_ptr<File> OpenFile(const std::string& path, OpenMode mode, OpenError* error) {
  DWORD access = mode == OpenMode::kWriteTruncate ? GENERIC_WRITE : GENERIC_READ;
  HANDLE handle = CreateFileA(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, Disposition(mode),
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    DWORD code = GetLastError();
    if (error != nullptr) {
      *error = code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND ? OpenError::kNotFound : OpenError::kOther;
    }
    return nullptr;
  }
  if (error != nullptr) *error = OpenError::kNone;
  return std::make_unique<Win32File>(handle);
}

bool MoveIntoPlace(const std::string& from, const std::string& to) {
  return MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

bool RemoveFile(const std::string& path) { return DeleteFileA(path.c_str()) != 0; }

}  // namespace corvalith::platform::os
