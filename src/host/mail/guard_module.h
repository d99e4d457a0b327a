/* The one door between corvalith-host and the module that holds its MIME
   guard (signature_guard.hpp), libcorvalith-mail.so. The guard parses mail
   with GMime, whose twenty-odd libraries would cost every start of the host
   milliseconds at exec; only `sendmail` asks the guard, so only it loads
   the module, by its path beside the host's plug-in.

   The door is plain C: no C++ object, exception or allocation crosses it,
   so the two sides need not share a C++ run-time. The module exports one
   symbol, CORVALITH_GUARD_MODULE_ENTRY; the host calls it with the version
   it speaks, and the module fills the table of its functions:

     corvalith_guard_functions guard;
     if (entry(CORVALITH_GUARD_MODULE_VERSION, &guard) != 0) ...a module of another version
     corvalith_guard_decision decision;
     if (guard.decide(original, originalSize, translated, translatedSize, &decision) == 0) {
       ...act on decision as on a GuardDecision...
       guard.free_decision(&decision);
     }

   A new version changes CORVALITH_GUARD_MODULE_VERSION; the host and its
   module are built and installed together, so one version is spoken at a
   time and an older module is refused rather than misread. */
#ifndef CORVALITH_HOST_MAIL_GUARD_MODULE_H
#define CORVALITH_HOST_MAIL_GUARD_MODULE_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define CORVALITH_GUARD_MODULE_VERSION 1u
#define CORVALITH_GUARD_MODULE_ENTRY "corvalith_guard_module"

/* GuardAction's values, in the same order. */
enum { CORVALITH_GUARD_SEND_TRANSLATED = 0, CORVALITH_GUARD_SEND_REWRITTEN = 1, CORVALITH_GUARD_SEND_ORIGINAL = 2 };

/* A GuardDecision; its memory is the module's, given back through
   free_decision. */
typedef struct corvalith_guard_decision {
  int32_t action;
  char* rewritten; /* SEND_REWRITTEN: the whole message, CR LF line ends; else null */
  size_t rewritten_size;
  char* warning; /* SEND_ORIGINAL: one line saying why, NUL-ended; else null */
} corvalith_guard_decision;

typedef struct corvalith_guard_functions {
  /* GuardSignature(original, translated) into *decision: 0 then, or
     nonzero with *decision empty when the guard itself failed (memory). */
  int (*decide)(const char* original, size_t original_size, const char* translated, size_t translated_size,
                corvalith_guard_decision* decision);
  /* Gives back what decide put in *decision, and empties it. */
  void (*free_decision)(corvalith_guard_decision* decision);
} corvalith_guard_functions;

/* The entry: fills *functions and gives 0 when the module speaks
   `version`, nonzero otherwise. */
typedef int (*corvalith_guard_module_entry)(uint32_t version, corvalith_guard_functions* functions);
int corvalith_guard_module(uint32_t version, corvalith_guard_functions* functions);

#ifdef __cplusplus
}
#endif

#endif
