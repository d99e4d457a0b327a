// The message translator: the plug-in's main job.
#include "core/translation.hpp"
#include "plugin/guarded.hpp"
#include "plugin/handouts.hpp"
#include "plugin/host_interface.hpp"

using namespace corvalith;

extern "C" int32_t EMS_CALL ems_translate_file(void*, void*, void*, void*, const char* inputPath, void*, void*, void*,
                                               void*, const char* outputPath, void*, void*, char** errorMessage,
                                               int32_t* errorCode) {
  return Guarded(kEmsFailed, [&] {
    TranslationReply reply = TranslateMessage(inputPath, outputPath);
    // Only two failures come with a message and a code, each handed out as a
    // new heap block that the host gives back through ems_free.
    if (reply.message != nullptr) {
      HandOutString(errorMessage, reply.message);
      if (errorCode != nullptr) *errorCode = reply.code;
    }
    return reply.result;
  });
}
