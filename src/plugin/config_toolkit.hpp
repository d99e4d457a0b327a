// The toolkit ems_plugin_config runs the dialog on: a real Win32 dialog on
// Windows, a dialog on the console (standard input and output) elsewhere.
#pragma once

#include <memory>

#include "core/dialog_toolkit.hpp"

namespace corvalith {

std::unique_ptr<DialogToolkit> MakeConfigToolkit();

}  // namespace corvalith
