#pragma once

#include <functional>

#include <QUrl>

#include "ui/home/HomePageBase.h"

class QQmlContext;

namespace veyrun {

class CloudEnginManager;
class SlamDataHelper;

// Where the desktop home page lives in the app's resources.
[[nodiscard]] QUrl homePageUrl();

// Puts the desktop home page into the shell's first slot and gives QML its services as
// `homePageServices`, owned by `context` (the QML root context). Before the shell is made.
// `viewer` is the app's one viewer facade; `makeBase` gives the device home's state that the
// page runs.
void composeHomePage(QQmlContext& context, SlamDataHelper& hub,
                     std::function<CloudEnginManager&()> viewer, HomePageBaseFactory makeBase = {});

}  // namespace veyrun
