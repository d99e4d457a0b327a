#include "platform/win32/wide_paths.hpp"

#include <vector>

namespace corvalith::platform {

namespace {

// Below this many characters the plain form serves. Not MAX_PATH itself:
// a directory's own name must leave room for the names in it.
constexpr size_t kPlainLimit = 240;

constexpr wchar_t kLongPrefix[] = L"\\\\?\\";
constexpr wchar_t kLongUncPrefix[] = L"\\\\?\\UNC\\";

bool StartsWith(const std::wstring& text, const wchar_t* prefix) { return text.rfind(prefix, 0) == 0; }

std::wstring FromAnsi(const std::string& text) {
  int size = MultiByteToWideChar(CP_ACP, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(size), L'\0');
  if (size > 0) MultiByteToWideChar(CP_ACP, 0, text.c_str(), static_cast<int>(text.size()), &wide[0], size);
  return wide;
}

}  // namespace

bool ToAnsi(const std::wstring& wide, std::string& text) {
  BOOL lossy = FALSE;
  int size = WideCharToMultiByte(CP_ACP, 0, wide.c_str(), static_cast<int>(wide.size()), nullptr, 0, nullptr, &lossy);
  if (size <= 0 || lossy) return false;
  text.assign(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_ACP, 0, wide.c_str(), static_cast<int>(wide.size()), &text[0], size, nullptr, nullptr);
  return true;
}

std::wstring WidePath(const std::string& path) {
  std::wstring wide = FromAnsi(path);
  if (wide.size() < kPlainLimit || StartsWith(wide, kLongPrefix)) return wide;
  // The long form is taken as it stands, so it must be whole first: no
  // relative part, no "." or "..", no forward slashes.
  DWORD size = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (size == 0) return wide;
  std::vector<wchar_t> full(size);
  DWORD length = GetFullPathNameW(wide.c_str(), size, full.data(), nullptr);
  if (length == 0 || length >= size) return wide;
  std::wstring absolute(full.data(), length);
  if (StartsWith(absolute, L"\\\\")) return kLongUncPrefix + absolute.substr(2);
  return kLongPrefix + absolute;
}

std::string FinalPath(const std::string& path) {
  HANDLE handle = CreateFileW(WidePath(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return path;
  std::wstring final(1024, L'\0');
  DWORD length = GetFinalPathNameByHandleW(handle, &final[0], static_cast<DWORD>(final.size()), FILE_NAME_NORMALIZED);
  if (length >= final.size()) {
    final.resize(length + 1);
    length = GetFinalPathNameByHandleW(handle, &final[0], static_cast<DWORD>(final.size()), FILE_NAME_NORMALIZED);
  }
  CloseHandle(handle);
  if (length == 0 || length >= final.size()) return path;
  final.resize(length);
  // Its plain form where there is one, as the user spells the file.
  if (StartsWith(final, kLongUncPrefix)) {
    final = L"\\\\" + final.substr(wcslen(kLongUncPrefix));
  } else if (StartsWith(final, kLongPrefix)) {
    final = final.substr(wcslen(kLongPrefix));
  }
  std::string narrow;
  return ToAnsi(final, narrow) ? narrow : path;
}

}  // namespace corvalith::platform
