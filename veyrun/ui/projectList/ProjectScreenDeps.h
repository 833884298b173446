#pragma once

#include <functional>
#include <memory>

#include <QString>

#include "slam/controllers/SlamDeviceStore.h"

namespace veyrun {

class ConnectionController;
class Navigator;
class ObjectStore;
class OvDialog;
class ProjectDownloader;
class ProjectSyncHelper;
class Throttle;
class TimerSource;
class ToastService;

// The services the project screens work with; every reference outlives the screens.
struct ProjectScreenDeps {
  // The store of the moment; none while it is not open.
  std::function<std::shared_ptr<ObjectStore>()> store;
  // The current scanner as the screen's SlamMixin holds it; null when none.
  std::function<SlamDevicePtr()> currentDevice;
  // The signed-in account's phone; "" when nobody is.
  std::function<QString()> userPhone;
  // A user and a login token are stored.
  std::function<bool()> isLogin;
  ProjectDownloader& downloader;
  ProjectSyncHelper& syncHelper;
  ConnectionController& connection;
  ToastService& toasts;
  // The 1 s holds, the pager animation and the throttle run on these.
  TimerSource& timers;
  Throttle& throttle;
  Navigator& navigator;
  OvDialog& dialogs;
  // The app's bottom bar.
  std::function<void(bool visible)> showBottomBar;
};

}  // namespace veyrun
