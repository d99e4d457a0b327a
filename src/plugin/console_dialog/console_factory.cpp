// Without a window system the plug-in's dialog runs on the console.
#include <unistd.h>

#include <iostream>

#include "plugin/config_toolkit.hpp"
#include "plugin/console_dialog/console_toolkit.hpp"

namespace corvalith {

std::unique_ptr<DialogToolkit> MakeConfigToolkit() {
  return std::make_unique<ConsoleToolkit>(std::cin, std::cout, isatty(STDIN_FILENO) == 1);
}

}  // namespace corvalith
