// The operating system's side of the platform, declared once: posix/ and
// win32/ each define every function here with the same contract, and CMake
// picks one directory. native_platform.cpp puts them behind Platform.
#pragma once

#include <string>

#include "platform/platform.hpp"

namespace corvalith::platform::os {

std::unique_ptr<File> OpenFile(const std::string& path, OpenMode mode, OpenError* error);
SaveTarget InspectSaveTarget(const std::string& path);
std::unique_ptr<File> CreateTemporary(const std::string& path, std::string& tempPath);
ReplaceResult MoveIntoPlace(const std::string& from, const std::string& to);
std::unique_ptr<Lock> LockExclusive(const std::string& path);
bool RemoveFile(const std::string& path);

bool ChangeDirectory(const std::string& path);
bool MakeDirectory(const std::string& path);
std::string SystemDirectory();

void ShowMessage(const char* text);
IconHandle LoadResourceIcon(int resourceId);

char* AllocateText(size_t size);
void ReleaseText(char* text, size_t size);

}  // namespace corvalith::platform::os
