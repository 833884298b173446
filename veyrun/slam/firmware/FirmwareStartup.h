#pragma once

#include <functional>

#include <QString>
#include <QVariant>

#include <qcoro/qcorotask.h>
#include <tl/expected.hpp>

class QQmlContext;

namespace veyrun {

class CloudHttpClient;
class Navigator;
class SlamDeviceStore;
class SlamFirmwareRepo;
class SlamRepository;

// What the firmware side adds to the app's start-up: the store's loading before the first
// screen, and the firmware repository over the running scanner services. UI thread only.
class FirmwareStartup {
 public:
  // The preference with the download's inactivity time-out in milliseconds; 30 s without it.
  static constexpr const char* inactivityKey = "Firmware.downloadInactivityMs";

  // The start-up step that loads the firmware store.
  [[nodiscard]] static QCoro::Task<tl::expected<void, QString>> initStore();

  // Builds and installs the repository of the run over the loaded store, the known-device
  // store and the scanner repository, and follows both. Everything given outlives the run.
  static SlamFirmwareRepo& start(SlamDeviceStore& devices, SlamRepository& scanners,
                                 CloudHttpClient& cloud);

  // One refresh of the latest releases once the scanner repository is ready.
  static void updateWhenReady(SlamRepository& scanners, SlamFirmwareRepo& firmware);

  // How the prompts open a named route; until it is set they open nothing.
  static void setRoutePusher(std::function<void(const QString&, const QVariant&)> pusher);
  // The prompts open routes on the app's navigator, and the window shows the update dialog.
  static void composeShell(Navigator& navigator, QQmlContext& context);
};

}  // namespace veyrun
