#include "ui/settings/SettingsPage.h"

#include <QQmlContext>
#include <QUrl>

#include "route/Routes.h"
#include "slam/controllers/SlamDevice.h"
#include "ui/settings/SettingsText.h"
#include "ui/settings/camera/SorvikCameraController.h"
#include "widgets/slam/ErrorStateController.h"

namespace veyrun {

SettingsPage::SettingsPage(std::function<std::optional<RegularSettingsDeps>()> deps,
                           QObject* parent)
    : QObject(parent), deps(std::move(deps)) {}

RegularSettingsController* SettingsPage::regular(QObject* device, bool shouldLeadWifi,
                                                 QObject* owner) {
  auto* scanner = qobject_cast<SlamDevice*>(device);
  if (!scanner) return nullptr;
  auto services = deps();
  if (!services) return nullptr;
  // Parented, so QML's garbage collector leaves it to its owner.
  auto* made = new RegularSettingsController(std::move(*services), *scanner, shouldLeadWifi,
                                             owner ? owner : this);
  made->onInit();
  return made;
}

ErrorStateController* SettingsPage::sorvikErrorState(QObject* camera, QObject* owner) {
  QPointer<SorvikCameraController> controller(qobject_cast<SorvikCameraController*>(camera));
  if (!controller) return nullptr;
  auto services = deps();
  if (!services) return nullptr;
  auto* made =
      new ErrorStateController(settingsText("deviceInfoErrorCameraHasError", "Camera Error,"),
                               {.detect = [controller]() -> QCoro::Task<bool> {
                                  if (!controller) co_return false;
                                  co_return co_await controller->getCameraHasError();
                                },
                                .errors = [controller]() -> QCoro::Task<QStringList> {
                                  if (!controller) co_return QStringList();
                                  co_return co_await controller->getCameraErrors();
                                }},
                               services->dialogs, services->timers, owner ? owner : this);
  made->start();
  return made;
}

void composeSettingsPages(QQmlContext& context,
                          std::function<std::optional<RegularSettingsDeps>()> deps) {
  Routes::registerArgumentPage(
      QStringLiteral("/settings"), [](const QVariant& argument) -> std::optional<PageSpec> {
        const QVariantMap map = argument.toMap();
        auto* device =
            qobject_cast<SlamDevice*>(map.value(QStringLiteral("device")).value<QObject*>());
        if (!device) return std::nullopt;
        return PageSpec{QUrl(QStringLiteral("qrc:/ui/settings/RegularSettings.qml")),
                        {{QStringLiteral("device"), QVariant::fromValue<QObject*>(device)},
                         {QStringLiteral("shouldLeadWifi"), Routes::shouldLeadWifi(map)}}};
      });
  context.setContextProperty(QStringLiteral("settingsPages"),
                             new SettingsPage(std::move(deps), &context));
}

}  // namespace veyrun
