/*
 * Wires the desktop settings and about pages into the app. It hands their QML addresses to the
 * shell and the router, then registers the factories that build the desktop controller and the
 * about page's factory. Both are held by the registry under a name.
 */
#include "ui/desktop_setting/DesktopPages.h"

#include <memory>

#include <QQmlContext>
#include <QQmlEngine>

#include "app/Global.h"
#include "app/ShellController.h"
#include "route/ControllerRegistry.h"
#include "route/Routes.h"
#include "ui/about/AboutPageFactory.h"
#include "ui/desktop_setting/DesktopController.h"

namespace veyrun {
namespace {

constexpr const char* aboutFactoryName = "AboutPageFactory";

}  // namespace

QUrl desktopSettingsPageUrl() {
  return QUrl(QStringLiteral("qrc:/ui/desktop_setting/SettingsPage.qml"));
}

QUrl aboutPageUrl() {
  return QUrl(QStringLiteral("qrc:/ui/about/AboutPage.qml"));
}

void composeDesktopPages(ControllerRegistry& controllers, AppController& app, Global& global,
                         QQmlContext& context) {
  ShellController::registerDesktopPage(DesktopMenuKey::settings, desktopSettingsPageUrl());
  ShellController::registerDesktopPage(DesktopMenuKey::about, aboutPageUrl());
  Routes::registerPage(QStringLiteral("/about"), {aboutPageUrl(), {}});
  controllers.registerFactory(QString::fromLatin1(ShellController::desktopControllerName),
                              [&app]() -> std::unique_ptr<QObject> {
                                // onInit runs before the registry gets the controller, so its
                                // first reader already finds the current language chosen.
                                auto controller = std::make_unique<DesktopController>(app);
                                controller->onInit();
                                return controller;
                              });
  const QString factoryName = QString::fromLatin1(aboutFactoryName);
  controllers.registerFactory(factoryName, [&global] {
    // The package info is passed as a callable, so it is looked up when the about page asks for
    // it, not here.
    return std::make_unique<AboutPageFactory>([&global] { return global.packageInfo(); });
  });
  // The lookup needs the registration above to have run. It makes the instance at once and hands
  // it to this context's engine.
  AboutPageFactory::provide(
      *context.engine(), *qobject_cast<AboutPageFactory*>(controllers.findOrCreate(factoryName)));
}

}  // namespace veyrun
