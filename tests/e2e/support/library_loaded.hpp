#pragma once

namespace corvalith::testing {

// Whether the plug-in library is mapped into this process.
bool LibraryIsLoaded();

}  // namespace corvalith::testing
