/*
 * Runs messages through the plug-in's translation and checks what the guard then decides to send:
 * the plug-in's output, a rewritten message, or the original with a warning. One table of cases
 * drives the guard's own test and also the test of the cheaper plain text check that runs before
 * it. That check may decline freely, but whatever it accepts the guard must send as translated.
 * Further tests damage a good translation by a byte or two, combine odd header lines, and pin the
 * exact edge at which the plain text check stops accepting.
 */
#include "host/mail/signature_guard.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "core/signature_list.hpp"
#include "core/translation.hpp"
#include "host/mail/plain_text_check.hpp"
#include "support/core_test.hpp"

namespace corvalith::host {
namespace {

using test_support::NativePath;
using test_support::ReadBytes;
using test_support::WriteBytes;

// `text` with each LF made CR LF, as the plug-in writes it.
std::string CrLf(std::string_view text) {
  // Meant for text with bare LF only: a CR already there is kept, so "a\r\n" would come out as
  // "a\r\r\n". "a\nb" becomes "a\r\nb".
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// `bytes` with each CR LF made LF, as the sendmail command sends it.
std::string Lf(std::string_view bytes) {
  std::string out;
  for (size_t at = 0; at < bytes.size(); ++at) {
    // Only a CR directly followed by LF is dropped. A lone CR stays, as does one at the very end,
    // where the bounds check keeps the look-ahead inside the text. For "a\r\r\n" the first CR is
    // kept, since another CR follows it, and the second goes, which leaves "a\r\n".
    if (bytes[at] == '\r' && at + 1 < bytes.size() && bytes[at + 1] == '\n') continue;
    out += bytes[at];
  }
  return out;
}

// One row: the message and signature that go in, and what must come out. The fields from `sent` on
// have defaults, so a row may stop early; "CrLfMessage" ends after `sent` and is then neither
// searched for a warning nor decoded by Python.
struct GuardCase {
  const char* name;
  std::string message;    // as the client hands it over
  std::string signature;  // the signature file's bytes
  // With kSendTranslated the plug-in's output goes out as it is. With kSendRewritten the signature
  // or the labels had to change to fit the part: "UsAsciiGetsUtf8" turns the charset into utf-8
  // and adds an 8bit encoding field, while "Latin1Converted" keeps its label and turns the
  // signature's two bytes C3 BC into the single byte FC. With kSendOriginal the mail goes out
  // unsigned.
  GuardAction action;
  // kSendTranslated and kSendRewritten: what goes out; kSendOriginal sends
  // the message itself.
  std::string sent = "";
  // A kSendOriginal row has to give some words here. The test searches for them with find, and an
  // empty string is found in every warning, so a forgotten entry would pass unnoticed.
  std::string warning = "";  // kSendOriginal: words the warning holds
  // The first text/plain part of what goes out, as Python's email package
  // decodes it; empty when the row is not about encodings.
  std::string decoded = "";
};

// GoogleTest finds this overload by the argument's namespace, so it has to stay in the same one as
// GuardCase. Without it a failing row would be shown as a dump of the object's bytes instead of
// its name.
void PrintTo(const GuardCase& c, std::ostream* os) { *os << c.name; }

// Each message goes through the plug-in's own translation, with a list of
// one signature file, and then through the guard.
class GuardTest : public test_support::CoreTest {
 protected:
  // For messages that have to be translatable. The check is an EXPECT because ASSERT cannot be
  // used in a function that returns a value; after a failure the caller still gets whatever the
  // output file holds, and its own checks run on that.
  std::string Translate(const std::string& message, const std::string& signature) {
    std::string translated;
    EXPECT_TRUE(TryTranslate(message, signature, translated)) << "the plug-in did not translate the message";
    return translated;
  }

  // False when the plug-in refuses the message (a malformed multipart).
  bool TryTranslate(const std::string& message, const std::string& signature, std::string& translated) {
    // The list holds a single entry, so the sequential choice has nothing else to pick and the
    // result depends only on the arguments. Every call writes the same three files again, which
    // lets a test call this in a loop; an earlier result survives only because its bytes were read
    // back into a string. The output is read even when the reply is a refusal, so `translated`
    // means something only when this returns true.
    configDir = dir.path();
    test_support::UseList({"sig.txt"}, ChoiceMode::Sequential);
    WriteBytes(signatureDir + "\\sig.txt", signature);
    WriteBytes(input, message);
    TranslationReply reply = TranslateMessage(input.c_str(), output.c_str());
    translated = ReadBytes(output);
    return reply.result == 0;
  }

  // Python's email package on `bytes`, sent with LF line ends.
  std::string DecodedByPython(const std::string& bytes) {
    // An independent reader of the mail: the table's `sent` bytes are written by hand, and a
    // mistake in their encoding would show here as wrong text. The file gets LF line ends, since
    // that is the form in which the sendmail command passes the mail on.
    const std::string file = dir / "sent.eml";
    WriteBytes(file, Lf(bytes));
    const std::string command =
        std::string(CORVALITH_PYTHON) + " " + CORVALITH_DECODE_SCRIPT + " '" + NativePath(file) + "'";
    std::FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return "(python did not start)";
    std::string text;
    char chunk[4096];
    // Reads until the pipe is at its end before pclose is called. pclose waits for the child, and
    // a child still blocked on a full pipe could not finish normally.
    for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;) text.append(chunk, n);
    int status = pclose(pipe);
    // Failures come back as text in parentheses instead of stopping the test. No row expects such
    // a text, so the caller's comparison fails and prints what the script wrote to its standard
    // output; its standard error is not part of the pipe.
    return status == 0 ? text : "(python failed: " + text + ")";
  }

  test_support::CurrentDirectoryGuard cwd;
  std::string input = dir / "in.eml";
  std::string output = dir / "out.eml";
};

// The parameter is added here and not in GuardTest, so that the tests written with TEST_F can use
// the same helpers without being given a row.
class SignatureGuardTest : public GuardTest, public ::testing::WithParamInterface<GuardCase> {};

TEST_P(SignatureGuardTest, SendsTheExpectedBytes) {
  const GuardCase& c = GetParam();
  // An empty message is not sent through the plug-in. Its output is made up instead in the layout
  // of a plain message, that is the message, an empty line and the signature: for "Regards\n" this
  // gives "\r\nRegards\r\n". The guard still has to refuse it because the message is empty.
  const std::string translated = c.message.empty() ? CrLf("\n" + c.signature) : Translate(c.message, c.signature);
  GuardDecision decision = GuardSignature(c.message, translated);
  std::string sent(MessageToSend(decision, c.message, translated));
  EXPECT_EQ(decision.action, c.action) << decision.warning;
  if (c.action == GuardAction::kSendOriginal) {
    EXPECT_EQ(sent, c.message);
    EXPECT_NE(decision.warning.find(c.warning), std::string::npos) << decision.warning;
    // The warning has to stay on one line, whatever part of the message or charset name it quotes.
    EXPECT_EQ(decision.warning.find('\n'), std::string::npos);
  } else {
    EXPECT_EQ(sent, c.sent);
    EXPECT_EQ(decision.warning, "");
  }
  // The two comparisons complement each other: `sent` fixes the exact bytes, and `decoded` shows
  // that a mail reader gets the intended text from them. In "QuotedPrintable" the signature line
  // goes out as "Tel =3D42 ext=3D" and has to be read back as "Tel =42 ext=". Rows without an
  // expected text skip this and so start no Python process.
  if (!c.decoded.empty()) {
    EXPECT_EQ(DecodedByPython(sent), c.decoded);
  }
}

// The usual case for a multipart message. The plug-in puts the signature and an empty line before
// the boundary that ends the text part, so "Hello", "--b1" becomes "Hello", "Regards", "", "--b1".
// The line end just before a boundary belongs to the boundary and not to the part, which is why
// the decoded text is "Hello\nRegards\n" without an empty line at its end. The HTML part stays
// unsigned.
const char kAlternative[] =
    "Subject: test\n"
    "MIME-Version: 1.0\n"
    "Content-Type: multipart/alternative; boundary=\"b1\"\n"
    "\n"
    "--b1\n"
    "Content-Type: text/plain; charset=us-ascii\n"
    "\n"
    "Hello\n"
    "--b1\n"
    "Content-Type: text/html\n"
    "\n"
    "<p>Hello</p>\n"
    "--b1--\n";

// A bug report that quotes a mail's source: a single-part message whose
// text holds a boundary parameter and a plain-text header.
const char kQuotesMime[] =
    "Subject: the parser drops the last part\n"
    "\n"
    "This mail shows it:\n"
    "\n"
    "  Content-Type: multipart/mixed; boundary=\"x\"\n"
    "\n"
    "  --x\n"
    "  Content-Type: text/plain\n"
    "\n"
    "  one\n"
    "  --x--\n"
    "\n"
    "Thanks\n";

// The first boundary parameter is the inner one: the plug-in would put the
// signature in the second text part, not the first.
const char kInnerBoundaryFirst[] =
    "Subject: two texts\n"
    "MIME-Version: 1.0\n"
    "Content-Type: multipart/mixed; boundary=outer\n"
    "\n"
    "--outer\n"
    "Content-Type: text/plain\n"
    "\n"
    "First\n"
    "--outer\n"
    "Content-Type: multipart/alternative; boundary=\"inner\"\n"
    "\n"
    "--inner\n"
    "Content-Type: text/plain\n"
    "\n"
    "Second\n"
    "--inner\n"
    "Content-Type: text/html\n"
    "\n"
    "<p>Second</p>\n"
    "--inner--\n"
    "--outer--\n";

// What neomutt writes for a line over about 990 characters; the last line
// ends in a soft line break.
const char kQuotedPrintable[] =
    "Subject: qp\n"
    "MIME-Version: 1.0\n"
    "Content-Type: multipart/mixed; boundary=\"qq\"\n"
    "\n"
    "--qq\n"
    "Content-Type: text/plain; charset=utf-8\n"
    "Content-Transfer-Encoding: quoted-printable\n"
    "\n"
    "Caf=C3=A9 at 10=3D11, long=\n"
    " line=\n"
    "--qq\n"
    "Content-Type: application/octet-stream\n"
    "\n"
    "data\n"
    "--qq--\n";

// The signature of the encoding rows: a "-- " line, an "=42" that
// quoted-printable would read as "B", and a trailing "=".
const char kTrickySignature[] = "-- \nTel =42 ext=\n";

// Python's email.mime.text.MIMEText for UTF-8 text.
const char kPythonBase64[] =
    "Content-Type: text/plain; charset=\"utf-8\"\n"
    "MIME-Version: 1.0\n"
    "Content-Transfer-Encoding: base64\n"
    "Subject: Gruss\n"
    "To: b@example.org\n"
    "\n"
    "R3LDvMOfZSBhdXMgS8O2bG4sCnVuZCBiaXMgYmFsZC4K\n";

// neomutt's choice for an ASCII body.
const char kUsAscii[] =
    "Subject: hi\n"
    "MIME-Version: 1.0\n"
    "Content-Type: text/plain; charset=us-ascii\n"
    "Content-Disposition: inline\n"
    "\n"
    "Hello\n";

// The string is split after \xdf because a hex escape takes every hex digit that follows: in one
// piece, the "e" would be read as part of the escape. The body holds bytes that are not valid
// UTF-8, so relabelling the part as utf-8 would spoil it and the signature has to be converted
// instead. A signature in Chinese characters has no form in iso-8859-1, and that row expects the
// original.
const char kLatin1[] =
    "Subject: hi\n"
    "MIME-Version: 1.0\n"
    "Content-Type: text/plain; charset=iso-8859-1\n"
    "Content-Transfer-Encoding: 8bit\n"
    "\n"
    "Gr\xfc\xdf"
    "e\n";

// A signed mail forwarded inline: multipart/signed inside multipart/mixed,
// the outer boundary unquoted, so the plug-in finds the signed one's.
const char kForwardedSigned[] =
    "Subject: Fwd: signed\n"
    "MIME-Version: 1.0\n"
    "Content-Type: multipart/mixed; boundary=outer\n"
    "\n"
    "--outer\n"
    "Content-Type: multipart/signed; micalg=pgp-sha256;\n"
    " protocol=\"application/pgp-signature\"; boundary=\"signed\"\n"
    "\n"
    "--signed\n"
    "Content-Type: text/plain; charset=us-ascii\n"
    "\n"
    "Signed text\n"
    "--signed\n"
    "Content-Type: application/pgp-signature\n"
    "\n"
    "-----BEGIN PGP SIGNATURE-----\n"
    "iQEzBAEBCAAdFiEE\n"
    "-----END PGP SIGNATURE-----\n"
    "--signed--\n"
    "--outer\n"
    "Content-Type: text/plain\n"
    "\n"
    "My note\n"
    "--outer--\n";

// The whole body is one signed object, with no text part that a signature could join. A line
// appended after the base64 data would not become part of the signed text, so the row expects the
// original and a warning that names the type.
const char kSmimeOpaque[] =
    "Subject: opaque\n"
    "MIME-Version: 1.0\n"
    "Content-Type: application/pkcs7-mime; smime-type=signed-data; name=smime.p7m\n"
    "Content-Transfer-Encoding: base64\n"
    "Content-Disposition: attachment; filename=smime.p7m\n"
    "\n"
    "MIAGCSqGSIb3DQEHAqCAMIACAQExDzANBglghkgBZQMEAgEFADCABgkqhkiG9w0BBwGggCSA\n";

// The same family under its older "x-" name, with the field folded by a tab. Both spellings have
// to be recognised, and the warning quotes the one that the message uses.
const char kSmimeEnveloped[] =
    "Subject: enveloped\n"
    "MIME-Version: 1.0\n"
    "Content-Type: application/x-pkcs7-mime; smime-type=enveloped-data;\n"
    "\tname=\"smime.p7m\"\n"
    "Content-Transfer-Encoding: base64\n"
    "\n"
    "MIAGCSqGSIb3DQEHA6CAMIACAQAxggFAMIIBPAIBADAkMBcxFTATBgNVBAMTDGV4YW1wbGUu\n";

// neomutt with an attachment: the text part labelled 7bit.
const char kSevenBitWithAttachment[] =
    "Subject: report\n"
    "MIME-Version: 1.0\n"
    "Content-Type: multipart/mixed; boundary=\"nm\"\n"
    "\n"
    "--nm\n"
    "Content-Type: text/plain; charset=us-ascii; format=flowed\n"
    "Content-Transfer-Encoding: 7bit\n"
    "\n"
    "See attached.\n"
    "\n"
    "--nm\n"
    "Content-Type: text/plain; charset=us-ascii; name=log.txt\n"
    "Content-Disposition: attachment; filename=log.txt\n"
    "\n"
    "log\n"
    "--nm--\n";

// Base64 inside a multipart message, in two lines of different length. The expected result keeps
// the first line as it was and lets the short last line "ZS4K" grow, so the signature is joined to
// the encoded data and not written as plain text below it. No empty line is added before the
// closing boundary here, because the line break before the signature is inside the encoding.
const char kBase64Part[] =
    "Subject: b64\n"
    "MIME-Version: 1.0\n"
    "Content-Type: multipart/mixed; boundary=\"bb\"\n"
    "\n"
    "--bb\n"
    "Content-Type: text/plain; charset=utf-8\n"
    "Content-Transfer-Encoding: base64\n"
    "\n"
    "w4ljcml0IMOgIGxhIG1haW4sIHBhciBxdWVscXUndW4gcXVpIGEgYmVhdWNvdXAgw6AgZGly\n"
    "ZS4K\n"
    "--bb--\n";

// The only text/plain part is an attached file. The plug-in looks for a plain-text header and
// would sign the file's contents, so the guard has to notice the attachment disposition and send
// the original.
const char kAttachmentFirst[] =
    "Subject: file\n"
    "MIME-Version: 1.0\n"
    "Content-Type: multipart/mixed; boundary=\"aa\"\n"
    "\n"
    "--aa\n"
    "Content-Type: text/plain; name=notes.txt\n"
    "Content-Disposition: attachment; filename=notes.txt\n"
    "\n"
    "notes\n"
    "--aa--\n";

// The plug-in finds no quoted boundary and appends after the last part.
const char kUnquotedBoundary[] =
    "Subject: unquoted\n"
    "MIME-Version: 1.0\n"
    "Content-Type: multipart/mixed; boundary=uu\n"
    "\n"
    "--uu\n"
    "Content-Type: text/plain\n"
    "\n"
    "Hello\n"
    "--uu--\n";

// A signed mail forwarded as an attachment, after the forwarder's own text:
// the signature goes into that text, and the forwarded mail is untouched.
const char kForwardedAsAttachment[] =
    "Subject: Fwd: signed\n"
    "MIME-Version: 1.0\n"
    "Content-Type: multipart/mixed; boundary=\"outer\"\n"
    "\n"
    "--outer\n"
    "Content-Type: text/plain\n"
    "\n"
    "See below.\n"
    "--outer\n"
    "Content-Type: message/rfc822\n"
    "\n"
    "Subject: signed\n"
    "MIME-Version: 1.0\n"
    "Content-Type: multipart/signed; protocol=\"application/pgp-signature\"; boundary=\"s\"\n"
    "\n"
    "--s\n"
    "Content-Type: text/plain\n"
    "\n"
    "Signed text\n"
    "--s\n"
    "Content-Type: application/pgp-signature\n"
    "\n"
    "SIG\n"
    "--s--\n"
    "--outer--\n";

// A mail forwarded as an attachment before any text of the forwarder's:
// its text is not this mail's, and the plug-in would sign it.
const char kForwardedFirst[] =
    "Subject: Fwd: hello\n"
    "MIME-Version: 1.0\n"
    "Content-Type: multipart/mixed; boundary=\"outer\"\n"
    "\n"
    "--outer\n"
    "Content-Type: message/rfc822\n"
    "\n"
    "Subject: hello\n"
    "Content-Type: text/plain\n"
    "\n"
    "Their text\n"
    "--outer\n"
    "Content-Type: text/plain\n"
    "\n"
    "My text\n"
    "--outer--\n";

// multipart/signed as a strict parser reads it; `header` is its
// Content-Type field.
std::string SignedWith(const std::string& header) {
  // `header` has to end with its own line end: the "\n" after it is the empty line that closes the
  // header. Its boundary has to be s1, which the body uses. The three rows built from this differ
  // only in how the field is written, with a comment before the type, a space before the colon, or
  // the type on a folded line, and each has to be recognised as signed all the same.
  return "Subject: signed\n"
         "MIME-Version: 1.0\n" +
         header +
         "\n"
         "--s1\n"
         "Content-Type: text/plain\n"
         "\n"
         "Signed text\n"
         "--s1\n"
         "Content-Type: application/pgp-signature\n"
         "\n"
         "SIG\n"
         "--s1--\n";
}

// Messages are mostly written with LF, while the expected bytes are CR LF throughout, as the
// plug-in writes them. Some rewritten rows show what the encoding demands. kTrickySignature
// becomes "--=20" and "Tel =3D42 ext=3D" in quoted-printable, where a space may not end a line and
// "=" starts an escape. The text before it ends in a soft line break, "line=", so the empty line
// that follows decodes to a single line end, giving "long line\n-- ". Both suites below run over
// these rows, so a new one is tested twice.
const GuardCase kGuardCases[] = {
    GuardCase{"PlainText", "Subject: test\n\nHello\n", "Regards\n", GuardAction::kSendTranslated,
              CrLf("Subject: test\n\nHello\n\nRegards\n")},
    GuardCase{"MultipartAlternative", kAlternative, "Regards\n", GuardAction::kSendTranslated,
              CrLf("Subject: test\n"
                   "MIME-Version: 1.0\n"
                   "Content-Type: multipart/alternative; boundary=\"b1\"\n"
                   "\n"
                   "--b1\n"
                   "Content-Type: text/plain; charset=us-ascii\n"
                   "\n"
                   "Hello\n"
                   "Regards\n"
                   "\n"
                   "--b1\n"
                   "Content-Type: text/html\n"
                   "\n"
                   "<p>Hello</p>\n"
                   "--b1--\n"),
              "", "Hello\nRegards\n"},
    GuardCase{"TextQuotingMime", kQuotesMime, "Regards\n", GuardAction::kSendOriginal, "", "elsewhere"},
    GuardCase{"InnerBoundaryFirst", kInnerBoundaryFirst, "Regards\n", GuardAction::kSendOriginal, "", "elsewhere"},
    GuardCase{"QuotedPrintable", kQuotedPrintable, kTrickySignature, GuardAction::kSendRewritten,
              CrLf("Subject: qp\n"
                   "MIME-Version: 1.0\n"
                   "Content-Type: multipart/mixed; boundary=\"qq\"\n"
                   "\n"
                   "--qq\n"
                   "Content-Type: text/plain; charset=utf-8\n"
                   "Content-Transfer-Encoding: quoted-printable\n"
                   "\n"
                   "Caf=C3=A9 at 10=3D11, long=\n"
                   " line=\n"
                   "\n"
                   "--=20\n"
                   "Tel =3D42 ext=3D\n"
                   "\n"
                   "--qq\n"
                   "Content-Type: application/octet-stream\n"
                   "\n"
                   "data\n"
                   "--qq--\n"),
              "", "Caf\xc3\xa9 at 10=11, long line\n-- \nTel =42 ext=\n"},
    GuardCase{"Base64", kPythonBase64, kTrickySignature, GuardAction::kSendRewritten,
              CrLf("Content-Type: text/plain; charset=\"utf-8\"\n"
                   "MIME-Version: 1.0\n"
                   "Content-Transfer-Encoding: base64\n"
                   "Subject: Gruss\n"
                   "To: b@example.org\n"
                   "\n"
                   "R3LDvMOfZSBhdXMgS8O2bG4sCnVuZCBiaXMgYmFsZC4KCi0tIApUZWwgPTQyIGV4dD0K\n"),
              "",
              "Gr\xc3\xbc\xc3\x9f"
              "e aus K\xc3\xb6ln,\nund bis bald.\n\n-- \nTel =42 ext=\n"},
    GuardCase{"UsAsciiGetsUtf8", kUsAscii, "J\xc3\xbcrgen\n", GuardAction::kSendRewritten,
              CrLf("Subject: hi\n"
                   "MIME-Version: 1.0\n"
                   "Content-Type: text/plain; charset=utf-8\n"
                   "Content-Disposition: inline\n"
                   "Content-Transfer-Encoding: 8bit\n"
                   "\n"
                   "Hello\n"
                   "\n"
                   "J\xc3\xbcrgen\n"),
              "", "Hello\n\nJ\xc3\xbcrgen\n"},
    GuardCase{"NoContentTypeGetsUtf8", "Subject: hi\n\nHello\n", "J\xc3\xbcrgen\n", GuardAction::kSendRewritten,
              CrLf("Subject: hi\n"
                   "Content-Type: text/plain; charset=utf-8\n"
                   "MIME-Version: 1.0\n"
                   "Content-Transfer-Encoding: 8bit\n"
                   "\n"
                   "Hello\n"
                   "\n"
                   "J\xc3\xbcrgen\n"),
              "", "Hello\n\nJ\xc3\xbcrgen\n"},
    GuardCase{"Latin1Converted", kLatin1, "J\xc3\xbcrgen\n", GuardAction::kSendRewritten,
              CrLf("Subject: hi\n"
                   "MIME-Version: 1.0\n"
                   "Content-Type: text/plain; charset=iso-8859-1\n"
                   "Content-Transfer-Encoding: 8bit\n"
                   "\n"
                   "Gr\xfc\xdf"
                   "e\n"
                   "\n"
                   "J\xfcrgen\n"),
              "",
              "Gr\xc3\xbc\xc3\x9f"
              "e\n\nJ\xc3\xbcrgen\n"},
    GuardCase{"UnknownCharset", "Subject: hi\nContent-Type: text/plain; charset=x-no-such\n\nHello\n", "Regards\n",
              GuardAction::kSendOriginal, "", "charset x-no-such is not one"},
    GuardCase{"CjkIntoLatin1", kLatin1, "\xe6\x9d\xb1\xe4\xba\xac\n", GuardAction::kSendOriginal, "", "iso-8859-1"},
    GuardCase{"ForwardedSigned", kForwardedSigned, "Regards\n", GuardAction::kSendOriginal, "", "multipart/signed"},
    GuardCase{"SmimeOpaqueSigned", kSmimeOpaque, "Regards\n", GuardAction::kSendOriginal, "", "application/pkcs7-mime"},
    GuardCase{"SmimeEnveloped", kSmimeEnveloped, "Regards\n", GuardAction::kSendOriginal, "",
              "application/x-pkcs7-mime"},
    GuardCase{
        "SignedAfterAComment",
        SignedWith("Content-Type: (c) multipart/signed; boundary=\"s1\"; protocol=\"application/pgp-signature\"\n"),
        "Regards\n", GuardAction::kSendOriginal, "", "multipart/signed"},
    GuardCase{"SignedWithSpaceBeforeColon",
              SignedWith("Content-Type : multipart/signed; boundary=\"s1\"; protocol=\"application/pgp-signature\"\n"),
              "Regards\n", GuardAction::kSendOriginal, "", "multipart/signed"},
    GuardCase{
        "SignedFolded",
        SignedWith("Content-Type:\n multipart/signed;\n boundary=\"s1\"; protocol=\"application/pgp-signature\"\n"),
        "Regards\n", GuardAction::kSendOriginal, "", "multipart/signed"},
    GuardCase{"CrLfMessage", CrLf(kAlternative), "Regards\r\n", GuardAction::kSendTranslated,
              CrLf("Subject: test\n"
                   "MIME-Version: 1.0\n"
                   "Content-Type: multipart/alternative; boundary=\"b1\"\n"
                   "\n"
                   "--b1\n"
                   "Content-Type: text/plain; charset=us-ascii\n"
                   "\n"
                   "Hello\n"
                   "Regards\n"
                   "\n"
                   "--b1\n"
                   "Content-Type: text/html\n"
                   "\n"
                   "<p>Hello</p>\n"
                   "--b1--\n")},
    GuardCase{"SevenBitPartGets8bit", kSevenBitWithAttachment, "J\xc3\xbcrgen\n", GuardAction::kSendRewritten,
              CrLf("Subject: report\n"
                   "MIME-Version: 1.0\n"
                   "Content-Type: multipart/mixed; boundary=\"nm\"\n"
                   "\n"
                   "--nm\n"
                   "Content-Type: text/plain; charset=utf-8; format=flowed\n"
                   "Content-Transfer-Encoding: 8bit\n"
                   "\n"
                   "See attached.\n"
                   "\n"
                   "J\xc3\xbcrgen\n"
                   "\n"
                   "--nm\n"
                   "Content-Type: text/plain; charset=us-ascii; name=log.txt\n"
                   "Content-Disposition: attachment; filename=log.txt\n"
                   "\n"
                   "log\n"
                   "--nm--\n"),
              "", "See attached.\n\nJ\xc3\xbcrgen\n"},
    GuardCase{"QuotedPrintableUsAsciiGetsUtf8",
              "Subject: qp\n"
              "MIME-Version: 1.0\n"
              "Content-Type: text/plain; charset=us-ascii\n"
              "Content-Transfer-Encoding: quoted-printable\n"
              "\n"
              "a=3Db\n",
              "J\xc3\xbcrgen\n", GuardAction::kSendRewritten,
              CrLf("Subject: qp\n"
                   "MIME-Version: 1.0\n"
                   "Content-Type: text/plain; charset=utf-8\n"
                   "Content-Transfer-Encoding: quoted-printable\n"
                   "\n"
                   "a=3Db\n"
                   "\n"
                   "J=C3=BCrgen\n"),
              "", "a=b\n\nJ\xc3\xbcrgen\n"},
    GuardCase{"Base64Part", kBase64Part, kTrickySignature, GuardAction::kSendRewritten,
              CrLf("Subject: b64\n"
                   "MIME-Version: 1.0\n"
                   "Content-Type: multipart/mixed; boundary=\"bb\"\n"
                   "\n"
                   "--bb\n"
                   "Content-Type: text/plain; charset=utf-8\n"
                   "Content-Transfer-Encoding: base64\n"
                   "\n"
                   "w4ljcml0IMOgIGxhIG1haW4sIHBhciBxdWVscXUndW4gcXVpIGEgYmVhdWNvdXAgw6AgZGly\n"
                   "ZS4KCi0tIApUZWwgPTQyIGV4dD0K\n"
                   "--bb--\n"),
              "",
              "\xc3\x89"
              "crit \xc3\xa0 la main, par quelqu'un qui a beaucoup \xc3\xa0 dire.\n\n-- \nTel =42 ext=\n"},
    // Text whose own line ends are CR LF inside the encoding gets a
    // signature with CR LF line ends too.
    GuardCase{"Base64CrLfText",
              "Subject: b64\n"
              "Content-Type: text/plain\n"
              "Content-Transfer-Encoding: base64\n"
              "\n"
              "SGVsbG8NCg==\n",
              "Regards\n", GuardAction::kSendRewritten,
              CrLf("Subject: b64\n"
                   "Content-Type: text/plain\n"
                   "Content-Transfer-Encoding: base64\n"
                   "\n"
                   "SGVsbG8NCg0KUmVnYXJkcw0K\n"),
              "", "Hello\r\n\r\nRegards\r\n"},
    GuardCase{"ForwardedAsAttachment", kForwardedAsAttachment, "Regards\n", GuardAction::kSendTranslated,
              CrLf("Subject: Fwd: signed\n"
                   "MIME-Version: 1.0\n"
                   "Content-Type: multipart/mixed; boundary=\"outer\"\n"
                   "\n"
                   "--outer\n"
                   "Content-Type: text/plain\n"
                   "\n"
                   "See below.\n"
                   "Regards\n"
                   "\n"
                   "--outer\n"
                   "Content-Type: message/rfc822\n"
                   "\n"
                   "Subject: signed\n"
                   "MIME-Version: 1.0\n"
                   "Content-Type: multipart/signed; protocol=\"application/pgp-signature\"; boundary=\"s\"\n"
                   "\n"
                   "--s\n"
                   "Content-Type: text/plain\n"
                   "\n"
                   "Signed text\n"
                   "--s\n"
                   "Content-Type: application/pgp-signature\n"
                   "\n"
                   "SIG\n"
                   "--s--\n"
                   "--outer--\n")},
    GuardCase{"ForwardedFirst", kForwardedFirst, "Regards\n", GuardAction::kSendOriginal, "", "elsewhere"},
    GuardCase{"AttachmentFirst", kAttachmentFirst, "Regards\n", GuardAction::kSendOriginal, "", "attachment"},
    GuardCase{"UnquotedBoundary", kUnquotedBoundary, "Regards\n", GuardAction::kSendOriginal, "", "elsewhere"},
    GuardCase{"SignatureNotUtf8", kUsAscii, "J\xfcrgen\n", GuardAction::kSendOriginal, "", "UTF-8"},
    GuardCase{"EmptyMessage", "", "Regards\n", GuardAction::kSendOriginal, "", "empty"},
    GuardCase{"EmptySignature", "Subject: test\n\nHello\n", "", GuardAction::kSendOriginal, "", "signature is empty"},
};

// Without a name generator GoogleTest numbers the tests by their row, from 0, so a row inserted in
// the middle shifts the numbers of those after it. The row's name still appears in the output as
// the parameter's value.
INSTANTIATE_TEST_SUITE_P(Outcomes, SignatureGuardTest, ::testing::ValuesIn(kGuardCases));

// Output that is not the plug-in's layout applied to the message: whatever
// made it, the guard cannot say where its signature went.
TEST_F(GuardTest, AnOutputThatIsNotTheLayoutSendsTheOriginal) {
  const std::string message = kAlternative;
  const std::string translated = Translate(message, "Regards\nSupport\n");
  // The untouched translation has to be accepted first; otherwise the refusals below could have
  // some cause other than the change made to each copy.
  ASSERT_EQ(GuardSignature(message, translated).action, GuardAction::kSendTranslated);

  std::string changedRest = translated;
  // A change behind the signature, in the HTML part: the guard has to compare the rest of the
  // message too, not just the text up to the signature.
  changedRest[changedRest.find("<p>")] = '[';
  std::string loneLineFeed = translated;
  // "Regards" has 7 letters, so the offset + 7 is the CR after it. Erasing that one byte leaves a
  // bare LF within the signature, a line end that the plug-in's CR LF output does not contain.
  loneLineFeed.erase(loneLineFeed.find("Regards\r\n") + 7, 1);
  std::string changedHead = translated;
  // "subject" is the same field name to a mail reader, since case does not count there, yet the
  // bytes differ. The comparison is one of bytes, not of meaning.
  changedHead[0] = 's';
  // The last two outputs hold no signature at all: the message with nothing added but its CR LF
  // line ends, and an empty output. In every case the caller gets back the message exactly as
  // handed over, with its LF line ends.
  for (const std::string& output : {changedRest, loneLineFeed, changedHead, CrLf(message), std::string()}) {
    GuardDecision decision = GuardSignature(message, output);
    EXPECT_EQ(decision.action, GuardAction::kSendOriginal);
    EXPECT_EQ(decision.warning, "the plug-in's output is not the message with a signature added");
    EXPECT_EQ(MessageToSend(decision, message, output), message);
  }
  // A message the plug-in cannot lay out (no plain-text header after the
  // boundary parameter) has no output to trust either.
  const std::string noText = "Content-Type: multipart/mixed; boundary=\"x\"\n\n--x\n\nHello\n--x--\n";
  // The output given here has the signature at its end, as for a plain message. The warning
  // differs from the one above: here the message itself has no place for a signature, so there is
  // nothing to compare an output with.
  EXPECT_EQ(GuardSignature(noText, CrLf(noText + "\nRegards\n")).warning, "the plug-in cannot lay this message out");
}

// The plain text check stands in front of the guard: for every message it
// either declines, or the guard sends the plug-in's output as it is.
class PlainTextCheckTest : public GuardTest, public ::testing::WithParamInterface<GuardCase> {};

TEST_P(PlainTextCheckTest, AgreesWithTheGuardOrDeclines) {
  const GuardCase& c = GetParam();
  const std::string translated = c.message.empty() ? CrLf("\n" + c.signature) : Translate(c.message, c.signature);
  // A declined message is no failure, because the guard decides about it anyway. The error that
  // matters is the opposite one, an accepted message that the guard would have rewritten or sent
  // unsigned. A check that declined everything would also pass here; PlainTextCaseTest is what
  // fixes the messages that have to be accepted.
  if (SignedAsPlainText(c.message, translated)) {
    EXPECT_EQ(GuardSignature(c.message, translated).action, GuardAction::kSendTranslated);
  }
}

// The same rows as for the guard's own test. Their expected actions and bytes are not looked at
// here, only the agreement between the two functions.
INSTANTIATE_TEST_SUITE_P(GuardCases, PlainTextCheckTest, ::testing::ValuesIn(kGuardCases));

// The sendmail command's fixtures, each message with each signature.
TEST_F(GuardTest, PlainTextCheckAgreesWithTheGuardOnTheSendmailFixtures) {
  // The path comes from the build. The 8 messages and 5 signatures give 40 pairs, and since
  // Translate is used rather than TryTranslate, the plug-in has to accept every one of them, the
  // signed and encrypted mails included.
  const std::string fixtures = CORVALITH_SENDMAIL_FIXTURES;
  for (const char* message : {"base64", "forwarded-signed", "latin-1", "quoted-printable", "signed-comment",
                              "smime-enveloped", "smime-opaque", "us-ascii"}) {
    for (const char* signature : {"base64", "latin-1-euro", "latin-1", "quoted-printable", "us-ascii"}) {
      const std::string original = ReadBytes(fixtures + "/" + message + ".eml");
      const std::string translated = Translate(original, ReadBytes(fixtures + "/" + signature + ".sig"));
      if (SignedAsPlainText(original, translated)) {
        EXPECT_EQ(GuardSignature(original, translated).action, GuardAction::kSendTranslated)
            << message << " with " << signature;
      }
    }
  }
}

// "-- " with its space is the usual line that sets a signature off from the text. The two
// signatures differ only in the name: the first fits any label that the check accepts, the second
// needs a utf-8 charset and an 8bit encoding. The escape in the second needs no split string,
// because the "r" after \xbc is not a hex digit.
const char kAscii[] = "-- \nAda\n";
const char kUtf8[] = "-- \nJ\xc3\xbcrgen\n";

// Two header lines from a pool of plain, odd and MIME ones, in every order,
// over a plain body and one that a multipart header would split, LF and
// CR LF, with an ASCII and a UTF-8 signature: whatever the check accepts,
// the guard sends as the plug-in wrote it.
TEST_F(GuardTest, PlainTextCheckAgreesWithTheGuardOnMixedHeaders) {
  // Some entries change what their neighbours mean. " continued" is folded onto the field before
  // it, the bare "\n" ends the header so that the line after it is already body text, and "Not a
  // field" has no colon. An entry is also paired with itself, which gives doubled fields. The 23
  // lines make 23 * 23 = 529 pairs, and two bodies, two signatures and two kinds of line end bring
  // them to 4232 messages.
  const char* const lines[] = {
      "Subject: hi\n",
      "Subject : hi\n",
      "MIME-Version: 1.0\n",
      "MIME-Version: 1.0 (x)\n",
      "Content-Type: text/plain\n",
      "Content-Type: text/plain; charset=utf-8\n",
      "Content-Type: TEXT/PLAIN; charset=\"US-ASCII\"; format=flowed\n",
      "Content-Type: text/plain; charset=iso-8859-1\n",
      "Content-Type: text/html\n",
      "Content-Type: multipart/mixed; boundary=\"b\"\n",
      "Content-Type: multipart/signed; boundary=b\n",
      "Content-Type: text/plain;\n charset=utf-8\n",
      "Content-Transfer-Encoding: 8bit\n",
      "Content-Transfer-Encoding: 7bit\n",
      "Content-Transfer-Encoding: base64\n",
      "Content-Transfer-Encoding: quoted-printable\n",
      "Content-Disposition: inline\n",
      "Content-Disposition: attachment\n",
      "X-Note: a\n folded note\n",
      " continued\n",
      "\n",
      "Not a field\n",
      "From ada@example.org\n",
  };
  // The second body uses "b", the boundary of the multipart lines in the pool. With one of those
  // lines it is a real text part; under a plain header it is only text that looks like one, and
  // the check must not confuse the two.
  const char* const bodies[] = {"Hello\n", "--b\nContent-Type: text/plain\n\nHi\n--b--\n"};
  for (const char* first : lines) {
    for (const char* second : lines) {
      for (const char* body : bodies) {
        for (const char* signature : {kAscii, kUtf8}) {
          for (bool crlf : {false, true}) {
            // The fixed "To:" field comes first, so that a " continued" in first place has a field
            // to be folded onto. The line ends are converted only once the message is complete, so
            // header and body have the same kind.
            std::string message = std::string("To: b@example.org\n") + first + second + "\n" + body;
            if (crlf) message = CrLf(message);
            std::string translated;
            // TryTranslate has to stand on the left, because it fills `translated` before the
            // check reads it. It is used instead of Translate because some pairs declare a
            // multipart message over a body without parts, and the plug-in may refuse such a
            // message without that being a failure here.
            if (TryTranslate(message, signature, translated) && SignedAsPlainText(message, translated)) {
              EXPECT_EQ(GuardSignature(message, translated).action, GuardAction::kSendTranslated) << message;
            }
          }
        }
      }
    }
  }
}

// A row for the exact edge of the plain text check. The two results are kept apart because they
// depend on different things: the first on the message's header alone, the second on the body, the
// signature and the output as well. Accepted rows all have a plain header. Where the header is
// plain but the row is not accepted, the cause is the signature or the body, as with an empty
// signature or a body that quotes a boundary.
struct PlainCase {
  const char* name;
  std::string message;
  std::string signature;
  bool plainHeader;  // HasPlainTextHeader
  bool accepted;     // SignedAsPlainText, which the guard must then confirm
};

void PrintTo(const PlainCase& c, std::ostream* os) { *os << c.name; }

class PlainTextCaseTest : public GuardTest, public ::testing::WithParamInterface<PlainCase> {};

// Unlike the agreement tests above, this one also fails when the check declines too much.
// Translate expects success, so a new row needs a message that the plug-in can lay out, even if
// the row is to be declined.
TEST_P(PlainTextCaseTest, DecidesOnlyWhatIsCertain) {
  const PlainCase& c = GetParam();
  EXPECT_EQ(HasPlainTextHeader(c.message), c.plainHeader);
  const std::string translated = Translate(c.message, c.signature);
  EXPECT_EQ(SignedAsPlainText(c.message, translated), c.accepted);
  if (c.accepted) {
    GuardDecision decision = GuardSignature(c.message, translated);
    EXPECT_EQ(decision.action, GuardAction::kSendTranslated) << decision.warning;
  }
}

// Declining is always allowed to be wrong in the careful direction, so harmless but unusual forms
// such as a trailing semicolon or a comment are expected to be declined. Doubled fields appear in
// both orders, so that neither taking the first nor the last would pass. The bytes C0 AF are an
// overlong form that valid UTF-8 forbids. Rows with a NUL give the length explicitly, since a
// string made from a plain literal would end at the NUL: "-- \nA\0da\n" has 9 bytes.
INSTANTIATE_TEST_SUITE_P(
    Edges, PlainTextCaseTest,
    ::testing::Values(
        PlainCase{"NoMimeField", "Subject: hi\n\nHello\n", kAscii, true, true},
        PlainCase{"CrLfThroughout", "Subject: hi\r\n\r\nHello\r\n", "-- \r\nAda\r\n", true, true},
        PlainCase{"HeaderEndedByCrLfCrLf", "Subject: hi\r\nContent-Type: text/plain\r\n\r\nHello\n", kAscii, true,
                  true},
        PlainCase{"NeomuttUsAscii",
                  "Subject: hi\nMIME-Version: 1.0\nContent-Type: text/plain; charset=us-ascii\n"
                  "Content-Disposition: inline\n\nHello\n",
                  kAscii, true, true},
        PlainCase{"MixedCaseUtf8In8bit",
                  "content-type: TEXT/Plain; Charset=\"UTF-8\"; format=flowed\nCONTENT-TRANSFER-ENCODING: 8Bit\n"
                  "Subject: hi\n\nGr\xc3\xbc\xc3\x9f"
                  "e\n",
                  kUtf8, true, true},
        PlainCase{"Utf8CharsetAnd7bit",
                  "Content-Type: text/plain; charset=utf8\nContent-Transfer-Encoding: 7bit\n\nHi\n", kAscii, true,
                  true},
        PlainCase{"NoSpaceAnywhere", "Content-Type:text/plain;charset=utf-8\nContent-Transfer-Encoding:8bit\n\nHi\n",
                  kUtf8, true, true},
        PlainCase{"TabsAndTrailingSpace",
                  "Content-Type:\ttext/plain ;\tcharset=us-ascii \nContent-Transfer-Encoding: \t7bit \t\n\nHi\n",
                  kAscii, true, true},
        PlainCase{"Utf8SignatureWithoutAn8bitLabel", "Content-Type: text/plain; charset=utf-8\n\nHi\n", kUtf8, true,
                  false},
        PlainCase{"Utf8SignatureIntoUsAscii",
                  "Content-Type: text/plain; charset=us-ascii\nContent-Transfer-Encoding: 8bit\n\nHi\n", kUtf8, true,
                  false},
        PlainCase{"Utf8SignatureIntoNoLabel", "Subject: hi\n\nHi\n", kUtf8, true, false},
        PlainCase{"OverlongUtf8Signature",
                  "Content-Type: text/plain; charset=utf-8\nContent-Transfer-Encoding: 8bit\n\nHi\n", "-- \n\xc0\xaf\n",
                  true, false},
        PlainCase{"NulInTheSignature", "Subject: hi\n\nHi\n", std::string("-- \nA\0da\n", 9), true, false},
        PlainCase{"EmptySignature", "Subject: hi\n\nHi\n", "", true, false},
        PlainCase{"SpaceBeforeTheColonOfContentType",
                  "Subject: hi\nContent-Type : multipart/signed; boundary=\"s1\"\n\n--s1\nContent-Type: text/plain\n\n"
                  "Signed\n--s1--\n",
                  kAscii, false, false},
        PlainCase{"SpaceBeforeTheColonOfSubject", "Subject : hi\n\nHi\n", kAscii, false, false},
        PlainCase{"TabBeforeTheColonOfContentType", "Content-Type\t: text/html\n\nHi\n", kAscii, false, false},
        PlainCase{"FoldedContentType", "Content-Type: text/plain;\n charset=us-ascii\n\nHi\n", kAscii, false, false},
        PlainCase{"FoldedSubject", "Subject: a long\n\tsubject\nMIME-Version: 1.0\n\nHi\n", kAscii, true, true},
        PlainCase{"ContentTypeInTheBodyOnly", "Subject: hi\n\nContent-Type: multipart/signed; boundary=b\n\n--b\n",
                  kAscii, true, true},
        PlainCase{"NoEmptyLine", "Subject: hi\nContent-Type: text/plain\n", kAscii, false, false},
        PlainCase{"NoLineEndAtAll", "Subject: hi", kAscii, false, false},
        PlainCase{"EmptyBody", "Subject: hi\n\n", kAscii, true, true},
        PlainCase{"BodyWithoutALineEnd", "Subject: hi\n\nHello", kAscii, true, true},
        PlainCase{"BareMimeVersionName", "MIME-Version\nSubject: hi\n\nHi\n", kAscii, false, false},
        PlainCase{"EmptyMimeVersion", "MIME-Version:\nSubject: hi\n\nHi\n", kAscii, false, false},
        PlainCase{"MimeVersionWithAComment", "MIME-Version: 1.0 (made by hand)\n\nHi\n", kAscii, false, false},
        PlainCase{"MimeVersionAlone", "MIME-Version: 1.0\n\nHi\n", kAscii, true, true},
        PlainCase{"CommentInContentType", "Content-Type: text/plain (c)\n\nHi\n", kAscii, false, false},
        PlainCase{"CommentBeforeTheType", "Content-Type: (c) text/plain\n\nHi\n", kAscii, false, false},
        PlainCase{"SpacesInTheType", "Content-Type: text / plain\n\nHi\n", kAscii, false, false},
        PlainCase{"TrailingSemicolon", "Content-Type: text/plain;\n\nHi\n", kAscii, false, false},
        PlainCase{"Latin1Charset", "Content-Type: text/plain; charset=iso-8859-1\n\nHi\n", kAscii, false, false},
        PlainCase{"EmptyCharset", "Content-Type: text/plain; charset=\"\"\n\nHi\n", kAscii, false, false},
        PlainCase{"EscapeInAQuotedCharset", "Content-Type: text/plain; charset=\"us\\-ascii\"\n\nHi\n", kAscii, false,
                  false},
        PlainCase{"ExtendedCharset", "Content-Type: text/plain; charset*=utf-8''us-ascii\n\nHi\n", kAscii, false,
                  false},
        PlainCase{"TwoCharsets", "Content-Type: text/plain; charset=us-ascii; charset=utf-8\n\nHi\n", kAscii, false,
                  false},
        PlainCase{"HtmlType", "Content-Type: text/html\n\n<p>Hi</p>\n", kAscii, false, false},
        PlainCase{"TwoContentTypes", "Content-Type: text/plain\nContent-Type: multipart/signed; boundary=b\n\nHi\n",
                  kAscii, false, false},
        PlainCase{"TwoCharsetFieldsUtf8First",
                  "Content-Type: text/plain; charset=utf-8\nContent-Type: text/plain; charset=us-ascii\n"
                  "Content-Transfer-Encoding: 8bit\n\nHi\n",
                  kUtf8, false, false},
        PlainCase{"TwoCharsetFieldsUtf8Last",
                  "Content-Type: text/plain; charset=us-ascii\nContent-Type: text/plain; charset=utf-8\n"
                  "Content-Transfer-Encoding: 8bit\n\nHi\n",
                  kUtf8, false, false},
        PlainCase{"TwoEncodings8bitFirst",
                  "Content-Type: text/plain; charset=utf-8\nContent-Transfer-Encoding: 8bit\n"
                  "Content-Transfer-Encoding: 7bit\n\nHi\n",
                  kUtf8, false, false},
        PlainCase{"TwoEncodings8bitLast",
                  "Content-Type: text/plain; charset=utf-8\nContent-Transfer-Encoding: 7bit\n"
                  "Content-Transfer-Encoding: 8bit\n\nHi\n",
                  kUtf8, false, false},
        PlainCase{"QuotedPrintable", "Content-Transfer-Encoding: quoted-printable\n\nHi\n", kAscii, false, false},
        PlainCase{"Base64", "Content-Transfer-Encoding: base64\n\nSGk=\n", kAscii, false, false},
        PlainCase{"Attachment", "Content-Disposition: attachment; filename=a.txt\n\nHi\n", kAscii, false, false},
        PlainCase{"ContentId", "Content-ID: <a@example.org>\n\nHi\n", kAscii, false, false},
        PlainCase{"BodyQuotesABoundary",
                  "Subject: hi\n\nWrite boundary=\"x\" and\n--x\nContent-Type: text/plain\n\nthen\n--x--\n", kAscii,
                  true, false},
        PlainCase{"LineOfSpaces", "Subject: hi\n \nX-Note: n\n\nHi\n", kAscii, false, false},
        PlainCase{"ContinuationFirst", " x\nSubject: hi\n\nHi\n", kAscii, false, false},
        PlainCase{"LoneCrInTheHeader", "Subject: a\rb\n\nHi\n", kAscii, false, false},
        PlainCase{"NulInTheHeader", std::string("Subject: a\0b\n\nHi\n", 16), kAscii, false, false},
        PlainCase{"MboxFromLine", "From ada@example.org Thu Dec 24 10:00:00 2026\nSubject: hi\n\nHi\n", kAscii, false,
                  false},
        PlainCase{"NoFieldAtAll", "\nHello\n", kAscii, false, false},
        PlainCase{"EightBitSubject",
                  "Subject: Gr\xc3\xbc\xc3\x9f"
                  "e\n\nHi\n",
                  kAscii, true, true},
        PlainCase{"LongSubject", "Subject: " + std::string(3000, 'x') + "\n\nHi\n", kAscii, true, true}));

// Output that is not the plug-in's layout of the message is the guard's to
// refuse, not the check's to pass.
TEST_F(GuardTest, PlainTextCheckDeclinesAnOutputThatIsNotTheLayout) {
  const std::string message = "Subject: hi\n\nHello\n";
  const std::string translated = Translate(message, "-- \nAda\n");
  // As in the guard's test, the unchanged output has to pass first, so that each refusal below
  // comes from the change alone.
  ASSERT_TRUE(SignedAsPlainText(message, translated));
  std::string changedHead = translated;
  changedHead[0] = 's';
  std::string loneLineFeed = translated;
  // The offset + 3 is the CR after the three letters of "Ada"; without it the signature ends in a
  // bare LF.
  loneLineFeed.erase(loneLineFeed.find("Ada\r\n") + 3, 1);
  std::string noLineBreak = translated;
  // The first CR LF directly before "-- " is the one the plug-in adds between message and
  // signature. Without it the output still holds all of the message and all of the signature, but
  // the signature follows "Hello" with no empty line between them.
  noLineBreak.erase(noLineBreak.find("\r\n-- "), 2);
  for (const std::string& output : {changedHead, loneLineFeed, noLineBreak, CrLf(message), std::string()}) {
    // False does not mean that the original is sent, only that the guard has to look at the
    // output. The message is the same simple one throughout, so the header gives no reason to
    // decline.
    EXPECT_FALSE(SignedAsPlainText(message, output)) << output;
  }
}

}  // namespace
}  // namespace corvalith::host
