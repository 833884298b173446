#include "ui/dev_upgrade/SlamFirmwarePages.h"

#include <memory>

#include <QQmlContext>
#include <QQmlEngine>
#include <QUrl>

#include "route/ControllerRegistry.h"
#include "route/Routes.h"
#include "slam/controllers/ConnectionController.h"
#include "slam/firmware/SlamFirmwareRepo.h"
#include "ui/dev_upgrade/SlamFirmwareController.h"
#include "widgets/dialog/OvDialog.h"
#include "widgets/dialog/QtTimerSource.h"
#include "widgets/overlay/ToastService.h"

namespace veyrun {

SlamFirmwarePages::SlamFirmwarePages(ControllerRegistry& controllers, QObject* parent)
    : QObject(parent), controllers(controllers) {}

QObject* SlamFirmwarePages::to() const {
  QObject* controller =
      controllers.findOrCreate(QString::fromLatin1(SlamFirmwareController::registryName));
  // The registry owns it; without this QML would take an unparented result for its own.
  if (controller) QQmlEngine::setObjectOwnership(controller, QQmlEngine::CppOwnership);
  return controller;
}

void composeFirmwarePages(ControllerRegistry& controllers, QQmlContext& context) {
  Routes::registerPage(QStringLiteral("/slamFirmware"),
                       {QUrl(QStringLiteral("qrc:/ui/dev_upgrade/SlamFirmware.qml")), {}});
  controllers.registerFactory(
      QString::fromLatin1(SlamFirmwareController::registryName), []() -> std::unique_ptr<QObject> {
        auto* firmware = SlamFirmwareRepo::installed();
        if (!firmware) return nullptr;
        static QtTimerSource timers;
        auto controller = std::make_unique<SlamFirmwareController>(SlamFirmwareControllerDeps{
            .firmware = *firmware,
            .dialogs = OvDialog::instance(),
            .toasts = ToastService::instance(),
            .timers = timers,
            .isOnline = [] { return ConnectionController::instance().getOnline(); },
        });
        controller->onInit();
        return controller;
      });
  // Parented to the root context, it outlives the registry's clearing at the end of the run.
  context.setContextProperty(QStringLiteral("slamFirmwarePages"),
                             new SlamFirmwarePages(controllers, &context));
}

}  // namespace veyrun
