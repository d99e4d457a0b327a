// The last word before a signed message goes out: the plug-in's output is
// sent only when its signature sits where a reader sees it and breaks
// nothing; otherwise the message goes as it came, with a warning.
//
// For the sendmail command, once the plug-in has translated the message:
//
//   GuardDecision decision = GuardSignature(original, translated);
//
// where `original` is the message's bytes exactly as they came from the
// client (LF or CR LF line ends) and `translated` the plug-in's output file
// for them, read whole as bytes. Then send
//   kSendTranslated: `translated` as it is;
//   kSendRewritten:  `decision.rewritten`;
//   kSendOriginal:   `original` unchanged, and report `decision.warning`
//                    (standard error and the warning log, warning_log.hpp).
// The first two have the plug-in's CR LF line ends, to be made LF as the
// command does for any output (unless --crlf). MessageToSend() picks the
// bytes.
//
// The rules, in order; the first that fails sends the original:
//   - the message is not empty;
//   - the output is the plug-in's layout applied to this message, with a
//     signature that is not empty;
//   - a MIME parse (GMime) finds the message's first text/plain part (a
//     single-part message with no Content-Type is one), not an attachment,
//     with no multipart/signed, multipart/encrypted or (x-)pkcs7-mime part
//     above or before it, and the plug-in's insertion point is that part's
//     end;
//   - the signature fits the part's charset and transfer encoding
//     (signature_fit.hpp), the part relabelled where needed.
#pragma once

#include <string>
#include <string_view>

namespace corvalith::host {

enum class GuardAction {
  kSendTranslated,  // the plug-in's output as it is
  kSendRewritten,   // the message with the signature fitted to its part
  kSendOriginal,    // the message unchanged; see the warning
};

struct GuardDecision {
  GuardAction action = GuardAction::kSendOriginal;
  std::string rewritten;  // kSendRewritten: the whole message, CR LF line ends
  std::string warning;    // kSendOriginal: one line saying why, without a line end
};

GuardDecision GuardSignature(std::string_view original, std::string_view translated);

// The bytes `decision` says to send.
std::string_view MessageToSend(const GuardDecision& decision, std::string_view original, std::string_view translated);

}  // namespace corvalith::host
