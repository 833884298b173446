/*
 * Connects the firmware list and the upgrade page to the routes, the controller registry and the
 * QML engine. composeFirmwarePages() registers closures that look up the installed firmware
 * repository when they run, so composing does not itself need the repository to be up. For the
 * list, SlamFirmwarePages::to() asks the registry, which can make the controller through the
 * factory registered here. The upgrade page works from a bundle of services instead, which
 * upgradePageDeps() puts together.
 */
#include "ui/dev_upgrade/SlamFirmwarePages.h"

#include <memory>

#include <QQmlContext>
#include <QQmlEngine>
#include <QUrl>

#include "app/AppFolders.h"
#include "app/Global.h"
#include "route/ControllerRegistry.h"
#include "route/Routes.h"
#include "slam/controllers/ConnectionController.h"
#include "slam/controllers/SlamDevice.h"
#include "slam/firmware/SlamFirmwareRepo.h"
#include "ui/dev_upgrade/DevUpgradePages.h"
#include "ui/dev_upgrade/SlamFirmwareController.h"
#include "utils/KeepAwake.h"
#include "widgets/dialog/OvDialog.h"
#include "widgets/overlay/ToastService.h"

namespace veyrun {

SlamFirmwarePages::SlamFirmwarePages(ControllerRegistry& controllers, QObject* parent)
    : QObject(parent), controllers(controllers) {}

SlamFirmwareController* SlamFirmwarePages::to() const {
  // The cast also gives null when an object of another type stands under the name, so a caller has
  // to expect null.
  auto* controller = qobject_cast<SlamFirmwareController*>(
      controllers.findOrCreate(QString::fromLatin1(SlamFirmwareController::registryName)));
  // The registry owns it; without this QML would take an unparented result for its own.
  if (controller) QQmlEngine::setObjectOwnership(controller, QQmlEngine::CppOwnership);
  return controller;
}

namespace {

// The upgrade page's services of the run; none until the firmware repository is up.
std::optional<DevUpgradePageDeps> upgradePageDeps(TimerSource& timers, KeepAwake& keepAwake) {
  auto* firmware = SlamFirmwareRepo::installed();
  if (!firmware) return std::nullopt;
  // Built anew on each call, so the WebDAV settings are those in the preferences at that moment.
  return DevUpgradePageDeps{
      .firmware = *firmware,
      .dialogs = OvDialog::instance(),
      .overlay = ToastService::instance(),
      .timers = timers,
      .keepAwake = keepAwake,
      .webDav = WebDavSettings::fromPreferences(Global::instance().prefs()),
      .documents = [] { return AppFolders::current().documents; },
      .currentWifiName = []() -> QCoro::Task<std::optional<QString>> {
        // The lambda captures nothing and finds the controller when the coroutine runs, so no
        // reference has to stay valid between building the services and asking for the Wi-Fi name.
        auto* connection = ConnectionController::installedController();
        if (!connection) co_return std::nullopt;
        co_return connection->currentWifi();
      },
  };
}

}  // namespace

void composeFirmwarePages(ControllerRegistry& controllers, QQmlContext& context,
                          TimerSource& timers, KeepAwake& keepAwake) {
  // A scanner argument only; for anything else the builder gives no page.
  Routes::registerArgumentPage(
      QStringLiteral("/upgrade"), [](const QVariant& argument) -> std::optional<PageSpec> {
        // An empty argument, or one that holds no QObject, converts to null and fails the cast as
        // well.
        auto* device = qobject_cast<SlamDevice*>(argument.value<QObject*>());
        if (!device) return std::nullopt;
        return PageSpec{QUrl(QStringLiteral("qrc:/ui/dev_upgrade/DevUpgradePage.qml")),
                        {{QStringLiteral("device"), QVariant::fromValue<QObject*>(device)}}};
      });
  DevUpgradePages::provide(
      *context.engine(),
      *new DevUpgradePages([&timers, &keepAwake] { return upgradePageDeps(timers, keepAwake); },
                           &context));
  Routes::registerPage(QStringLiteral("/slamFirmware"),
                       {QUrl(QStringLiteral("qrc:/ui/dev_upgrade/SlamFirmware.qml")), {}});
  controllers.registerFactory(
      QString::fromLatin1(SlamFirmwareController::registryName),
      [&timers]() -> std::unique_ptr<QObject> {
        auto* firmware = SlamFirmwareRepo::installed();
        if (!firmware) return nullptr;
        auto controller = std::make_unique<SlamFirmwareController>(SlamFirmwareControllerDeps{
            .firmware = *firmware,
            .dialogs = OvDialog::instance(),
            .toasts = ToastService::instance(),
            .timers = timers,
            .isOnline = [] { return ConnectionController::instance().getOnline(); },
        });
        // Runs before the registry receives the object, so whoever asks for the controller gets
        // one that already follows the repository.
        controller->onInit();
        return controller;
      });
  // Parented to the root context, it outlives the registry's clearing at the end of the run.
  SlamFirmwarePages::provide(*context.engine(), *new SlamFirmwarePages(controllers, &context));
}

}  // namespace veyrun
