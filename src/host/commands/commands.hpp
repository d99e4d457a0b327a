// corvalith-host's commands, one file each: its help, its options and how
// it runs. Each runs with its command line read and gives the exit status.
#pragma once

#include "host/cli/command.hpp"

namespace corvalith::host {

extern const Command kInfoCommand;
extern const Command kConfigCommand;
extern const Command kTranslateCommand;
extern const Command kSendmailCommand;
extern const Command kSignatureCommand;
extern const Command kCheckCommand;

}  // namespace corvalith::host
