#pragma once

#include <QString>
#include <QVariant>

#include <qcoro/qcorotask.h>
#include <tl/expected.hpp>

class QQmlContext;

namespace veyrun {

class CloudHttpClient;
class FirmwareDialogLayer;
class KeepAwake;
class Navigator;
class SlamDeviceStore;
class SlamFirmwareRepo;
class SlamRepository;
class TimerSource;

// What the firmware side adds to the app's start-up: the store's loading before the first
// screen, and the firmware repository over the running scanner services. UI thread only.
class FirmwareStartup {
 public:
  // The preference with the download's inactivity time-out in milliseconds; 30 s without it.
  static constexpr const char* inactivityKey = "Firmware.downloadInactivityMs";

  // The start-up step that loads the firmware store.
  [[nodiscard]] static QCoro::Task<tl::expected<void, QString>> initStore();

  // What the repository of the run works through; all of it outlives the repository.
  struct Links {
    CloudHttpClient& cloud;
    TimerSource& timers;
    // Where the prompts open their routes.
    Navigator& navigator;
    KeepAwake& keepAwake;
    // Where the window shows the update dialog.
    FirmwareDialogLayer& dialogs;
  };

  // Builds and installs the repository of the run over the loaded store, the known-device
  // store and the scanner repository, and follows both.
  static SlamFirmwareRepo& start(SlamDeviceStore& devices, SlamRepository& scanners, Links links);

  // One refresh of the latest releases once the scanner repository is ready.
  static void updateWhenReady(SlamRepository& scanners, SlamFirmwareRepo& firmware);

  // The window shows the update dialogs of `dialogs`, which outlives the context's engine:
  // QML reads it as the singleton FirmwareDialogLayer.
  static void composeShell(QQmlContext& context, FirmwareDialogLayer& dialogs);
};

}  // namespace veyrun
