#pragma once

#include <QString>
#include <QUrl>

class QQmlContext;

namespace veyrun {

class AppController;
class ControllerRegistry;
class Global;

// Where the desktop settings and about pages live in the app's resources.
[[nodiscard]] QUrl desktopSettingsPageUrl();
[[nodiscard]] QUrl aboutPageUrl();

// Puts the desktop settings and about pages into the shell's slots and the
// about page on "/about", registers how the desktop controller is made and
// gives QML the about page's factory as `DesktopPages`. Before the shell is
// made; every reference outlives the registry's instances.
void composeDesktopPages(ControllerRegistry& controllers, AppController& app, Global& global,
                         QQmlContext& context);

}  // namespace veyrun
