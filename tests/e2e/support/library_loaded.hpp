#pragma once

namespace corvalith::test_support {

// Whether the plug-in library is mapped into this process.
bool LibraryIsLoaded();

}  // namespace corvalith::test_support
