#pragma once

#include <map>
#include <memory>

#include "channel/PluginApi.h"
#include "channel/PluginRegistrar.h"

namespace veyrun {

// One plug-in library's registrar objects, one per host handle, each made on
// first request and destroyed when the host destroys its registrar.
class PluginRegistrarManager {
 public:
  [[nodiscard]] static PluginRegistrarManager& instance();

  // The registrar of `handle`, or null for a handle this library cannot use
  // (null, or a host interface of another version).
  [[nodiscard]] PluginRegistrar* registrarFor(VeyrunPluginRegistrar* handle);

 private:
  static void onHostRegistrarDestroyed(void* handle);

  std::map<VeyrunPluginRegistrar*, std::unique_ptr<PluginRegistrar>> registrars;
};

}  // namespace veyrun
