#pragma once

/* The C interface between the host and its plug-in libraries. Nothing C++
 * crosses it and no exception may escape a function on either side. Every
 * function runs on the thread on which the host delivers channel messages. */

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The version a plug-in checks before it uses the function table. */
enum { VEYRUN_PLUGIN_API_VERSION = 1 };

typedef struct VeyrunPluginRegistrar VeyrunPluginRegistrar;
typedef struct VeyrunMessenger VeyrunMessenger; /* opaque: the registrar's view of the channels */
typedef struct VeyrunResponse VeyrunResponse;   /* opaque: the pending answer to one message */

/* Called for each message on an installed channel. The handler must pass
 * `response` to `respond` exactly once, now or later. */
typedef void (*VeyrunMessageHandler)(const uint8_t* message, size_t messageSize,
                                     VeyrunResponse* response, void* userData);
/* Called once when the registrar goes away; the handlers installed through
 * it have already been removed at that point. */
typedef void (*VeyrunRegistrarDestroyed)(void* userData);

typedef struct VeyrunHostApi {
  uint32_t version; /* VEYRUN_PLUGIN_API_VERSION */
  /* The messenger of a registrar; valid as long as the registrar. */
  VeyrunMessenger* (*messenger)(VeyrunPluginRegistrar* registrar);
  /* Installs the handler of `channel` (UTF-8, copied), replacing any other;
   * a null handler removes it. The host never calls a removed handler again. */
  void (*setMessageHandler)(VeyrunMessenger* messenger, const char* channel,
                            VeyrunMessageHandler handler, void* userData);
  /* Answers a message and frees `response`. A reply of size 0 means no answer
   * (on a method channel: not implemented). The bytes are copied. */
  void (*respond)(VeyrunResponse* response, const uint8_t* reply, size_t replySize);
  /* Sets the one callback run when the registrar is destroyed (null clears it). */
  void (*setDestructionHandler)(VeyrunPluginRegistrar* registrar, VeyrunRegistrarDestroyed callback,
                                void* userData);
} VeyrunHostApi;

/* The handle the host passes to a plug-in's export. */
struct VeyrunPluginRegistrar {
  const VeyrunHostApi* api;
  void* host; /* the host's own, not for plug-ins */
};

/* The shape of every plug-in export. */
typedef void (*VeyrunPluginRegisterFunction)(VeyrunPluginRegistrar* registrar);

#ifdef __cplusplus
}
#endif
