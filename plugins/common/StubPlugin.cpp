/*
 * Matches the whole method name, case included, and replies with the platform text or with
 * not-implemented.
 */
#include "StubPlugin.h"

#include "PlatformVersion.h"

namespace veyrun::plugins {

void StubPlugin::HandleMethodCall(const MethodCall& call,
                                  std::unique_ptr<MethodResult> result) const {
  if (call.method == "getPlatformVersion") {
    result->success(PlatformVersion::current());
  } else {
    result->notImplemented();
  }
}

}  // namespace veyrun::plugins
