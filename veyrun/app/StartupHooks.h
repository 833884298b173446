#pragma once

#include <functional>
#include <memory>

#include <QString>

#include <qcoro/qcorotask.h>
#include <tl/expected.hpp>

#include "app/LocalStoreProvider.h"

namespace veyrun {

// A start-up step of a later part of the app; an error text on failure.
using StartupStep = std::function<QCoro::Task<tl::expected<void, QString>>()>;

// The steps of the start-up sequence the later parts give, each a function of its part that
// holds no state of the run; empty steps are skipped.
struct StartupHooks {
  // Removes what killed runs left beside their results; first, before anything opens them.
  std::function<void()> removeLeftovers{};
  StartupStep initDeviceDb;                          // failure printed and ignored
  StartupStep initFirmwareStore;                     // failure stops the start-up
  std::function<void()> modulesStarted{};            // after the services, before the UI
  std::shared_ptr<LocalStoreProvider> localStore{};  // the project store of the global state
  std::function<void()> loadSlamWifi{};              // stored scanner Wi-Fi prefixes
  // Opens the reference-system database at the path start-up copied it to.
  std::function<QCoro::Task<>(QString)> initGcpDb{};
};

}  // namespace veyrun
