#pragma once

#include <functional>
#include <optional>

#include <QString>

#include "kavo/rtk/core/GpsState.h"
#include "slam/service/WebDavHelper.h"

class QQmlContext;

namespace veyrun {

class CloudEnginManager;
class KeepAwake;
class Navigator;
class RtkManager;
class RtkReceiverFeed;
class SlamDataHelper;
class TimerSource;
class WorkScreens;

// Where the work screens reach the scanner's file service and the RTK module's receiver: none
// takes the file service's settings from the preferences, and without a receiver the odometry
// warning never fires. The receiver outlives the run.
// The run's services the work screens hold on to, all of which outlive them: the app's one
// timer source, the scanner datagram link and the display's keep-awake.
struct WorkScreensServices {
  TimerSource& timers;
  RtkManager& rtk;
  KeepAwake& keepAwake;
};

struct WorkScreensLinks {
  std::optional<WebDavSettings> webDav = std::nullopt;
  RtkReceiverFeed* receiver = nullptr;
};

// The work screens on the run's services: the registry, the app's toasts, overlay and dialog
// queue, the scanner repository's storage check, the registered work page controller's start,
// the file service's preferences and the app's cache folder. Called from the shell's
// composition, before the scanner layer has started; the services are looked up when used.
// `fixName` is the RTK module's label of a fix quality: the module links after this library.
// `viewer` is the app's one viewer facade, which the desktop home shares, and `hub` the run's
// live data, which outlives the work screens. The work screens own the run's warning sources
// and install them while they live. Also registers the
// work page on "/slam" (the singleton SlamPages) and the work screens' own dialogs on the
// shell's dialog layer.
WorkScreens& composeWorkScreens(Navigator& navigator, QQmlContext& context,
                                WorkScreensServices runServices, SlamDataHelper& hub,
                                std::function<QString(kavo::GpsState)> fixName,
                                std::function<CloudEnginManager&()> viewer,
                                WorkScreensLinks links = {});

}  // namespace veyrun
