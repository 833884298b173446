#pragma once

#include <functional>

#include <QUrl>

#include "ui/home/HomePageBase.h"

class QQmlContext;

namespace veyrun {

class CloudEnginManager;
class SlamDataHelper;
class TimerSource;

// Where the desktop home page lives in the app's resources.
[[nodiscard]] QUrl homePageUrl();

// Puts the desktop home page into the shell's first slot and gives QML its services as
// `HomePageServices`, owned by `context` (the QML root context). Before the shell is made.
// `viewer` is the app's one viewer facade; `makeBase` gives the device home's state that the
// page runs; `hub` and `timers` outlive `context`.
void composeHomePage(QQmlContext& context, SlamDataHelper& hub, TimerSource& timers,
                     std::function<CloudEnginManager&()> viewer, HomePageBaseFactory makeBase = {});

}  // namespace veyrun
