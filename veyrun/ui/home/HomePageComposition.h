#pragma once

#include <QUrl>

#include "ui/home/HomePageBase.h"

class QQmlContext;

namespace veyrun {

// Where the desktop home page lives in the app's resources.
[[nodiscard]] QUrl homePageUrl();

// Puts the desktop home page into the shell's first slot and gives QML its services as
// `homePageServices`, owned by `context` (the QML root context). Before the shell is made.
// `makeBase` gives the device home's state that the page runs.
void composeHomePage(QQmlContext& context, HomePageBaseFactory makeBase = {});

}  // namespace veyrun
