// The one thing the sendmail command reads in a message: the top-level
// Content-Type, since a signed or encrypted message must go out untouched.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace corvalith::host {

// The header block at the start of `in`: the lines up to the first empty
// one (LF or CR LF line ends), or all of `in` when none ends it.
std::string ReadHeaderBlock(std::FILE* in);

// True when the header's Content-Type field (the first one, unfolded) names
// multipart/signed or multipart/encrypted, in any letter case.
bool IsSignedOrEncrypted(std::string_view header);

}  // namespace corvalith::host
