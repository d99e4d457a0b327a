// The small numbers every entry point answers the host with, stated once:
// the translation gives them and the host interface hands them on.
#pragma once

#include <cstdint>

namespace corvalith {

enum EmsResult : int32_t {
  kEmsDone = 0,
  kEmsFailed = 1,         // the translation failed
  kEmsNotApplicable = 2,  // the translator does not apply
  kEmsNoSuchTranslator = 3,
  kEmsFileError = 5,  // a file did not open
  kEmsApplies = 10,   // the translator applies
};

}  // namespace corvalith
