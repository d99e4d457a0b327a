// What crosses the boundary between the host mail client and the plug-in:
// the eight entry points, each argument one 32-bit stack slot on Windows,
// the callee cleaning up (stdcall). Shared by the plug-in, corvalith-host
// and the tests, which call the library exactly as a host does.
//
// Results: 0 done, 1 the translation failed, 2 the translator does not
// apply, 3 no such translator, 5 a file did not open, 10 it applies.
// Every string and icon slot handed out is a malloc'ed block that the host
// owns and gives back through ems_free. Every output pointer may be null.
#pragma once

#include <cstdint>

#include "core/results.hpp"

#if defined(_WIN32)
#define EMS_CALL __stdcall
#define EMS_EXPORT  // exports.def names them, undecorated
#else
#define EMS_CALL
#define EMS_EXPORT __attribute__((visibility("default")))
#endif

extern "C" {

// An icon as the OS knows it; an icon slot is a heap block holding one.
typedef void* EmsIcon;

// The host's description of a MIME type; only the two strings are ever read.
struct EmsMimeType {
  int32_t version;
  const char* type;
  const char* subtype;
};

// The results (kEmsDone ...) are the core's, core/results.hpp.

// Writes the 16-bit interface version through `version`.
EMS_EXPORT int32_t EMS_CALL ems_plugin_version(int16_t* version);

// Start-up, with the host's configuration directory. Writes the translator
// count, a copy of the plug-in's description, its id and an icon slot.
EMS_EXPORT int32_t EMS_CALL ems_plugin_init(void* hostArg1, const char* configDirectory, void* hostArg3, void* hostArg4,
                                            int16_t* translatorCount, char** description, int16_t* pluginId,
                                            EmsIcon** icon);

// Describes translator `translatorId` (the low 16 bits, signed).
EMS_EXPORT int32_t EMS_CALL ems_translator_info(void* hostArg1, int32_t translatorId, int32_t* type, int32_t* subtype,
                                                uint32_t* flags, char** description, EmsIcon** icon);

// Whether translator `translatorId` applies in `context` to `mimeType`.
EMS_EXPORT int32_t EMS_CALL ems_can_translate(void* hostArg1, uint32_t context, int32_t translatorId,
                                              const EmsMimeType* mimeType, void* hostArg5, void* hostArg6,
                                              void* hostArg7, void* hostArg8);

// Translates the message in `inputPath` into `outputPath`. On two failures
// a copy of a message and a code are written through the last two.
EMS_EXPORT int32_t EMS_CALL ems_translate_file(void* hostArg1, void* hostArg2, void* hostArg3, void* hostArg4,
                                               const char* inputPath, void* hostArg6, void* hostArg7, void* hostArg8,
                                               void* hostArg9, const char* outputPath, void* hostArg11, void* hostArg12,
                                               char** errorMessage, int32_t* errorCode);

EMS_EXPORT int32_t EMS_CALL ems_plugin_finish(void* hostArg1);

// Gives back a block handed out before; null is ignored.
EMS_EXPORT int32_t EMS_CALL ems_free(void* block);

// Runs the configuration dialog for the signature directory under
// `configDirectory`.
EMS_EXPORT int32_t EMS_CALL ems_plugin_config(void* hostArg1, const char* configDirectory, void* hostArg3,
                                              void* hostArg4);

}  // extern "C"
