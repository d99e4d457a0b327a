// What `check` finds wrong with the signature list: the settings read as
// start-up reads them and each entry looked up as a translation looks it
// up, with the host's own copy of the core, and nothing created, upgraded
// or rewritten on the way.
#pragma once

#include <string>
#include <vector>

namespace corvalith::host {

// Each problem with the list under `configDir` (an existing directory), in
// one line, in the order start-up and then a translation would meet it:
// a settings file that is missing, unreadable, of the older version or read
// with a fault; an empty list; a last index outside the list; a line that
// is read as more than one entry; and each entry whose file is missing,
// cannot be opened, is no plain file, is empty, has no "-- " line or is
// neither ASCII nor UTF-8. Empty when there is none.
std::vector<std::string> CheckSignatureList(const std::string& configDir);

}  // namespace corvalith::host
