#include "slam/firmware/FirmwareStartup.h"

#include <QDebug>
#include <QPointer>
#include <QQmlContext>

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
#include "widgets/dialog/QtTimerSource.h"
#include "widgets/overlay/ToastService.h"

namespace veyrun {

namespace {

std::function<void(const QString&, const QVariant&)>& routePusher() {
  static std::function<void(const QString&, const QVariant&)> pusher;
  return pusher;
}

std::chrono::milliseconds downloadInactivity() {
  bool ok = false;
  const int ms = Global::instance()
                     .prefs()
                     .text(QString::fromLatin1(FirmwareStartup::inactivityKey))
                     .value_or(QString())
                     .toInt(&ok);
  return ok && ms > 0 ? std::chrono::milliseconds(ms) : TransferTimeouts{}.inactivity;
}

}  // namespace

QCoro::Task<tl::expected<void, QString>> FirmwareStartup::initStore() {
  auto loaded = co_await SlamFirmwareStore::instance().init();
  co_return loaded;
}

void FirmwareStartup::setRoutePusher(std::function<void(const QString&, const QVariant&)> pusher) {
  routePusher() = std::move(pusher);
}

void FirmwareStartup::composeShell(Navigator& navigator, QQmlContext& context) {
  setRoutePusher(
      [shown = QPointer<Navigator>(&navigator)](const QString& route, const QVariant& argument) {
        if (shown) shown->pushNamed(route, argument);
      });
  context.setContextProperty(QStringLiteral("firmwareDialogs"), &FirmwareDialogLayer::instance());
}

SlamFirmwareRepo& FirmwareStartup::start(SlamDeviceStore& devices, SlamRepository& scanners,
                                         CloudHttpClient& cloud) {
  static QtTimerSource timers;
  SlamFirmwareRepo::install(std::make_unique<SlamFirmwareRepo>(
      SlamFirmwareRepoDeps{
          .store = SlamFirmwareStore::instance(),
          .cloud = cloud,
          .isOnline = [] { return ConnectionController::instance().getOnline(); },
          .dialogs = OvDialog::instance(),
          .toasts = ToastService::instance(),
          .keepAwake = KeepAwake::instance(),
          .timers = timers,
          .pushNamed =
              [](const QString& route, const QVariant& argument) {
                if (routePusher()) routePusher()(route, argument);
              },
          .documents = [] { return AppFolders::current().documents; },
          .dialogLayer = &FirmwareDialogLayer::instance(),
          .timeouts = {.inactivity = downloadInactivity()},
      },
      devices.deviceList()));
  SlamFirmwareRepo& firmware = SlamFirmwareRepo::instance();
  QObject::connect(&devices, &SlamDeviceStore::deviceListChanged, &firmware,
                   [&firmware, &devices] { firmware.setKnownDevices(devices.deviceList()); });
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
  if (scanners.isReady()) {
    run();
    return;
  }
  auto once = std::make_shared<QMetaObject::Connection>();
  *once = QObject::connect(&scanners, &SlamRepository::ready, &firmware, [once, run] {
    QObject::disconnect(*once);
    run();
  });
}

}  // namespace veyrun
