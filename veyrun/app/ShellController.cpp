/*
 * Drives the root page from first build to running services. `onReady` either starts the services
 * at once or opens the consent window, whose agreement leads to the same start through `agreed`.
 * Flags in `State` make each of these steps run once, and `setState` tells QML about changes.
 * Pointers held outside `State` need their own `stateChanged` signal.
 */
#include "app/ShellController.h"

#include <QLoggingCategory>

#include "app/AppController.h"
#include "app/Global.h"
#include "app/Messages.h"
#include "channel/ApmApi.h"
#include "flavors/Flavor.h"
#include "route/ControllerRegistry.h"
#include "route/Navigator.h"
#include "utils/Detached.h"
#include "utils/ScreenClass.h"
#include "utils/location/LocationController.h"
#include "utils/log/LogUtils.h"
#include "widgets/dialog/BaseDialog.h"
#include "widgets/dialog/OvDialog.h"
#include "widgets/dialog/QmlDialogLayer.h"

namespace veyrun {
namespace {
Q_LOGGING_CATEGORY(shellLog, "veyrun.app.shell")

DesktopPageSlots& desktopPageRegistry() {
  static DesktopPageSlots registered;
  return registered;
}

QString screenClassName(ScreenClass screenClass) {
  switch (screenClass) {
    case ScreenClass::Desktop:
      return QStringLiteral("desktop");
    case ScreenClass::Tablet:
      return QStringLiteral("tablet");
    case ScreenClass::Mobile:
      return QStringLiteral("mobile");
    case ScreenClass::Watch:
      return QStringLiteral("watch");
  }
  return {};
}

QString flagText(const std::optional<bool>& flag) {
  if (!flag) return QStringLiteral("null");
  return *flag ? QStringLiteral("true") : QStringLiteral("false");
}

// Maps only known numbers, so a stray value from QML never becomes an invalid enum value.
std::optional<DesktopMenuKey> menuKeyOf(int key) {
  switch (key) {
    case static_cast<int>(DesktopMenuKey::home):
      return DesktopMenuKey::home;
    case static_cast<int>(DesktopMenuKey::settings):
      return DesktopMenuKey::settings;
    case static_cast<int>(DesktopMenuKey::about):
      return DesktopMenuKey::about;
    default:
      return std::nullopt;
  }
}
}  // namespace

ShellController::ShellController(ShellDeps deps, QObject* parent)
    : QObject(parent), deps(std::move(deps)) {}

ShellController::~ShellController() {
  // The pending callback captures `this` and must not fire after destruction.
  if (tipTimer) deps.timers.cancel(*tipTimer);
}

// Registering a key again replaces its page. A shell shows the pages in its `deps`, so a later
// registration doesn't change one already made.
void ShellController::registerDesktopPage(DesktopMenuKey key, const QUrl& page) {
  auto& registered = desktopPageRegistry();
  switch (key) {
    case DesktopMenuKey::home:
      registered.home = page;
      break;
    case DesktopMenuKey::settings:
      registered.settings = page;
      break;
    case DesktopMenuKey::about:
      registered.about = page;
      break;
  }
}

DesktopPageSlots ShellController::registeredDesktopPages() {
  return desktopPageRegistry();
}

void ShellController::setState(State next) {
  // An unchanged state emits nothing, so bindings aren't evaluated again without need.
  if (next == state) return;
  state = next;
  Q_EMIT stateChanged();
}

void ShellController::openRoot() {
  if (deps.navigator.routes().empty()) deps.navigator.pushNamed(QStringLiteral("/"));
}

void ShellController::onReady(double windowWidth) {
  if (state.ready) return;
  State next = state;
  next.ready = true;
  next.agreed = deps.global.isAgreedPolicy();
  // `ready` is published before the rest runs, so a repeated call triggered by the signal returns
  // at once.
  setState(next);
  initPortrait(windowWidth);
  provideDesktopController();
  if (state.agreed) {
    initPlugin();
    scheduleOfflineTip();
    return;
  }
  AgreePolicyActions actions;
  actions.onAgreed = [this] { agreed(); };
  actions.pushNamed = [this](const QString& route, const QVariantMap& arguments) {
    deps.navigator.pushNamed(route, arguments);
  };
  actions.exitApp = deps.exitApp;
  consentWindow = new AgreePolicyController(deps.global, std::move(actions), this);
  consentText = new PrivacyTokenModel(consentWindow->runs()->runs(), this);
  connect(consentWindow, &AgreePolicyController::isOpenChanged, this,
          &ShellController::stateChanged);
  // Creating the window changes no field of `State`, so without this signal QML would not learn
  // that `consentVisible` is now true.
  Q_EMIT stateChanged();
}

// Input is enabled first, then the device id is set, before any plug-in service starts.
void ShellController::agreed() {
  State next = state;
  next.agreed = true;
  setState(next);
  deps.global.setDeviceId();
  initPlugin();
  scheduleOfflineTip();
}

void ShellController::initPlugin() {
  if (state.pluginStarted) return;
  State next = state;
  // Set before the hook and the tasks run, so a nested call can't start them twice.
  next.pluginStarted = true;
  setState(next);
  if (deps.hooks.initKavo) deps.hooks.initKavo(deps.global.env() == Env::DEV);
  detach(startCrashReporter());
  detach(queryLocation());
}

QCoro::Task<> ShellController::startCrashReporter() {
  // The registry outlives the shell, so the wait needs no guard of `this`.
  const ApmApi apm(deps.channels);
  const auto started = co_await apm.start();
  if (!started) {
    qCWarning(shellLog).noquote() << "initCrashSDK error:"
                                  << QString::fromStdString(started.error().what());
  }
}

QCoro::Task<> ShellController::queryLocation() {
  // The shell may be destroyed during the wait. The guard then ends the task, and the local
  // reference avoids reaching the controller through `this`.
  QPointer<ShellController> self(this);
  LocationController& location = deps.location;
  const bool usable = co_await location.getUsable();
  if (!self || !usable) co_return;
  co_await location.tryGetLocation();
}

void ShellController::scheduleOfflineTip() {
  // Does nothing while a tip is pending or once the check has been made.
  if (tipTimer || state.netTipChecked) return;
  tipTimer = deps.timers.startSingleShot(offlineTipDelay, [this] {
    // The handle is spent once the timer fires; clearing it keeps the destructor from cancelling
    // it.
    tipTimer.reset();
    checkOffline();
  });
}

void ShellController::checkOffline() {
  if (state.netTipChecked) return;
  const std::optional<bool> connected =
      deps.hooks.isInternetConnected ? deps.hooks.isInternetConnected() : std::nullopt;
  // An unknown state counts as offline: none, also the result of an empty hook, differs from true
  // just as false does.
  if (connected != true) {
    qCInfo(shellLog).noquote() << "[main] isConnected" << flagText(connected);
    SimpleDialogOptions tip;
    tip.title = Messages::text(QStringLiteral("tips"), QStringLiteral("Tip"));
    tip.content = Messages::text(
        QStringLiteral("connectInternet"),
        QStringLiteral("To ensure that you enjoy the best experience brought from %1, please "
                       "connect to internet and check the newest version in time")
            .arg(F::title()),
        {F::title()});
    deps.dialogs.showSimpleDialog(DialogType::connectInternet, std::move(tip));
  }
  State next = state;
  // Set when online too, so losing the connection later doesn't bring up the tip.
  next.netTipChecked = true;
  setState(next);
}

void ShellController::initPortrait(double windowWidth) {
  // A desktop window has no orientation to lock; only the record of the class stays.
  LogUtils::i(QStringLiteral("main_common"), QStringLiteral("initPortrait"),
              QStringLiteral("设备类型") + screenClassName(screenClassFor(windowWidth)) +
                  QStringLiteral(", locked"));
}

void ShellController::provideDesktopController() {
  const QString name = QString::fromLatin1(desktopControllerName);
  if (!deps.controllers.isRegistered(name)) return;
  desktop = deps.controllers.findOrCreate(name);
  // `desktop` isn't part of `State`, so the change is announced here.
  Q_EMIT stateChanged();
}

void ShellController::selectMenu(int key) {
  const auto menuKey = menuKeyOf(key);
  if (!menuKey || !state.agreed) return;
  // The cast gives null both without a controller and for one that lacks the flag interface.
  // Choosing settings while page 1 is shown still toggles the flag, but `setState` then finds no
  // change and emits nothing.
  if (auto* flag = dynamic_cast<DesktopMenuFlag*>(desktop.data())) flag->toggleMenuFlag();
  State next = state;
  next.page = static_cast<int>(*menuKey);
  setState(next);
}

// The order sets who gets the key: the consent window blocks it, then an open dialog takes it, and
// only then can it reach the navigator.
void ShellController::pressKey(int key) {
  if (consentVisible()) return;
  if (deps.dialogLayer.showing()) {
    deps.dialogLayer.pressKey(key);
    return;
  }
  if (BaseDialog::isBackKey(key) && deps.app.bottomBarVisible()) deps.navigator.pop();
}

}  // namespace veyrun
