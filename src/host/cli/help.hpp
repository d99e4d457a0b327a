// What corvalith-host says about its own use: the help and version texts.
#pragma once

#include <cstdio>
#include <vector>

#include "host/cli/command.hpp"

namespace corvalith::host {

void PrintHelp(std::FILE* to, const std::vector<const Command*>& commands);
void PrintVersion(std::FILE* to);

}  // namespace corvalith::host
