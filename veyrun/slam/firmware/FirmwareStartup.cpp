/*
 * Wires the firmware repository into the running app. The store's loading comes first, since start
 * builds the repository over that store; start then installs it, hands it the present devices and
 * connects it to later changes. updateWhenReady takes the installed repository and starts one
 * refresh, at once or on the scanner repository's ready signal.
 */
#include "slam/firmware/FirmwareStartup.h"

#include <QDebug>
#include <QPointer>
#include <QQmlContext>
#include <QQmlEngine>

#include "app/AppFolders.h"
#include "app/Global.h"
#include "route/Navigator.h"
#include "slam/controllers/ConnectionController.h"
#include "slam/controllers/SlamDeviceStore.h"
#include "slam/controllers/SlamRepository.h"
#include "slam/firmware/FirmwareUpdateDialog.h"
#include "slam/firmware/SlamFirmwareRepo.h"
#include "slam/firmware/SlamFirmwareStore.h"
#include "utils/Detached.h"
#include "utils/KeepAwake.h"
#include "widgets/dialog/OvDialog.h"
#include "widgets/overlay/ToastService.h"

namespace veyrun {

namespace {

std::chrono::milliseconds downloadInactivity() {
  bool ok = false;
  const int ms = Global::instance()
                     .prefs()
                     .text(QString::fromLatin1(FirmwareStartup::inactivityKey))
                     .value_or(QString())
                     .toInt(&ok);
  // A stored "45000" gives 45 s; a missing value, "abc", "0" or a negative number falls back to
  // the default of TransferTimeouts.
  return ok && ms > 0 ? std::chrono::milliseconds(ms) : TransferTimeouts{}.inactivity;
}

}  // namespace

QCoro::Task<tl::expected<void, QString>> FirmwareStartup::initStore() {
  auto loaded = co_await SlamFirmwareStore::instance().init();
  co_return loaded;
}

void FirmwareStartup::composeShell(QQmlContext& context, FirmwareDialogLayer& dialogs) {
  FirmwareDialogLayer::provide(*context.engine(), dialogs);
}

SlamFirmwareRepo& FirmwareStartup::start(SlamDeviceStore& devices, SlamRepository& scanners,
                                         Links links) {
  // The online state and the documents folder are asked for at each call, but the inactivity
  // time-out is read once here, so a changed preference counts from the next start.
  SlamFirmwareRepo::install(std::make_unique<SlamFirmwareRepo>(
      SlamFirmwareRepoDeps{
          .store = SlamFirmwareStore::instance(),
          .cloud = links.cloud,
          .isOnline = [] { return ConnectionController::instance().getOnline(); },
          .dialogs = OvDialog::instance(),
          .toasts = ToastService::instance(),
          .keepAwake = links.keepAwake,
          .timers = links.timers,
          .pushNamed =
              [shown = QPointer<Navigator>(&links.navigator)](const QString& route,
                                                              const QVariant& argument) {
                // The navigator is held weakly: a prompt that comes after it has gone opens
                // nothing.
                if (shown) shown->pushNamed(route, argument);
              },
          .documents = [] { return AppFolders::current().documents; },
          .dialogLayer = &links.dialogs,
          .timeouts = {.inactivity = downloadInactivity()},
      },
      devices.deviceList()));
  SlamFirmwareRepo& firmware = SlamFirmwareRepo::instance();
  QObject::connect(&devices, &SlamDeviceStore::deviceListChanged, &firmware,
                   [&firmware, &devices] { firmware.setKnownDevices(devices.deviceList()); });
  // The signal tells only of later changes, so the device that is current now is handed over by
  // hand, as the known list was through the constructor.
  firmware.setCurrentDevice(scanners.currentDevice());
  QObject::connect(&scanners, &SlamRepository::currentDeviceChanged, &firmware,
                   [&firmware, &scanners] { firmware.setCurrentDevice(scanners.currentDevice()); });
  return firmware;
}

void FirmwareStartup::updateWhenReady(SlamRepository& scanners, SlamFirmwareRepo& firmware) {
  QPointer<SlamFirmwareRepo> target(&firmware);
  const auto run = [target] {
    if (target) detach(target->update());
  };
  // A repository that is already ready may not signal again, so waiting for the signal could mean
  // no refresh at all.
  if (scanners.isReady()) {
    run();
    return;
  }
  // The connection exists only after connect returns, so the lambda shares a holder that is filled
  // by then.
  auto once = std::make_shared<QMetaObject::Connection>();
  *once = QObject::connect(&scanners, &SlamRepository::ready, &firmware, [once, run] {
    // Disconnecting before the run keeps a second ready signal from starting another refresh.
    QObject::disconnect(*once);
    run();
  });
}

}  // namespace veyrun
