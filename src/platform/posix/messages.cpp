#include <iconv.h>
#include <langinfo.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/platform.hpp"

namespace corvalith::platform {

namespace {

// Windows-1252 to the locale's encoding; what the locale cannot show becomes '?'.
std::string FromWindows1252(const char* text) {
  std::string out;
  iconv_t cd = iconv_open(nl_langinfo(CODESET), "WINDOWS-1252");
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    for (const char* p = text; *p != '\0'; ++p) out += (*p & 0x80) ? '?' : *p;
    return out;
  }
  size_t left = std::strlen(text);
  char* in = const_cast<char*>(text);
  while (left > 0) {
    char chunk[256];
    char* put = chunk;
    size_t room = sizeof chunk;
    size_t rc = iconv(cd, &in, &left, &put, &room);
    out.append(chunk, static_cast<size_t>(put - chunk));
    if (rc == static_cast<size_t>(-1) && errno != E2BIG) {
      out += '?';
      ++in;
      --left;
    }
  }
  iconv_close(cd);
  return out;
}

void WriteLine(const char* text) {
  std::string line = FromWindows1252(text) + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

}  // namespace

// No window system is assumed here: the message is one line on standard error.
void Platform::ShowMessage(const char* text) { WriteLine(text); }

void Platform::Notice(const char* text) { WriteLine(text); }

}  // namespace corvalith::platform
