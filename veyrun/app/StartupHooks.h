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

// What the entry composes into the start-up; empty hooks are skipped.
struct StartupHooks {
  StartupStep initDeviceDb;                          // failure printed and ignored
  StartupStep initFirmwareStore;                     // failure stops the start-up
  std::function<void()> startDeviceManager{};        // started, never awaited
  std::function<void()> modulesStarted{};            // after the services, before the UI
  std::shared_ptr<LocalStoreProvider> localStore{};  // the project store of the global state
  std::function<void()> loadSlamWifi{};              // stored scanner Wi-Fi prefixes
};

}  // namespace veyrun
