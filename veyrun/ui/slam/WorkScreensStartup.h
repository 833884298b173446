#pragma once

#include <functional>

#include <QString>

#include "kavo/rtk/core/GpsState.h"

class QQmlContext;

namespace veyrun {

class Navigator;
class WorkScreens;

// The work screens on the run's services: the registry, the app's toasts, overlay and dialog
// queue, the scanner repository's storage check, the registered work page controller's start,
// the file service's preferences and the app's cache folder. Called from the shell's
// composition, before the scanner layer has started; the services are looked up when used.
// `fixName` is the RTK module's label of a fix quality: the module links after this library.
WorkScreens& composeWorkScreens(Navigator& navigator, QQmlContext& context,
                                std::function<QString(kavo::GpsState)> fixName);

}  // namespace veyrun
