// What every fuzz target needs beyond the tests' own helpers: the fake
// platform made current for the whole run (a message box per input would
// stall it), a scratch directory that lives as long as the process, and a
// way to stop loudly when a property does not hold.
#pragma once

#include <string>

#include "support/fake_platform.hpp"
#include "support/test_files.hpp"

namespace corvalith::fuzz {

// The tests' fake platform, current from the first call to the end of the
// process, with the system directory inside the scratch directory. Each call
// clears what it has recorded: call it once for every input.
test_support::FakePlatform& QuietPlatform();

// A fresh directory under the system's temporary folder, removed when the
// process ends. Backslash-separated, as the plug-in's paths are.
const std::string& ScratchDirectory();

using test_support::CurrentDirectoryGuard;
using test_support::ReadBytes;
using test_support::WriteBytes;
void RemoveFile(const std::string& path);

// Aborts with `what` when `holds` is false, so that libFuzzer keeps the input.
void Check(bool holds, const char* what);

}  // namespace corvalith::fuzz
