// What the plug-in added to a message: the message's own bytes and the
// plug-in's output for them are compared by the plug-in's layout, so that
// the signature's text and the place it went are known exactly. Any output
// that is not the layout applied to this message is refused: whatever the
// plug-in did then, it was not what the guard can vouch for.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace corvalith::host {

struct InsertedSignature {
  bool found = false;
  std::string why;  // when not found: one line saying why
  // Where the signature went, as an offset into the message's bytes: the
  // end of the message (plain layout) or the character the plug-in cut
  // before the boundary delimiter (multipart layout).
  size_t insertionPoint = 0;
  // The signature as text, each CR LF pair of the output read as one LF.
  std::string text;
};

// `message` as it came in (LF or CR LF line ends), `translated` as the
// plug-in wrote it (every line feed it wrote made CR LF).
InsertedSignature FindInsertedSignature(std::string_view message, std::string_view translated);

// `text` as the plug-in writes it: a CR LF pair stays, every other LF
// becomes CR LF.
std::string InWrittenForm(std::string_view text);

}  // namespace corvalith::host
