// How a signature goes into the text part so that a reader decodes it as
// written: in the part's charset and transfer encoding, with the part
// relabelled where its label cannot carry it. The result is a set of edits
// of the message's own bytes; everything outside them stays as it was.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "host/mail/text_part.hpp"

namespace corvalith::host {

// Replace the bytes of `span` with `text` (LF line ends, which the writer
// makes CR LF as it does the rest).
struct Edit {
  Span span;
  std::string text;
};

struct SignatureFit {
  bool fits = false;
  std::string why;          // when it does not fit: one line, naming the charset or encoding
  std::vector<Edit> edits;  // in the order of the message, none overlapping
  // True when the edits are exactly what the plug-in did: the signature's
  // text put after the body and a line break, no label changed.
  bool asThePluginDid = false;
};

// Fits `signature` (text with LF line ends, taken to be UTF-8) into `part`
// of `message`, so that the part decodes to its old text, a line break and
// the signature.
SignatureFit FitSignature(std::string_view message, const TextPart& part, std::string_view signature);

}  // namespace corvalith::host
