/*
 * Binds the desktop home page together: it builds the page's controllers, starts and ends them
 * with the page, and condenses their values into one State. Signals from the controllers lead to
 * follow, which rebuilds that State through current and signals if it differs. initState starts
 * the viewer and hands two controllers to the registry; dispose closes everything once. Leaving
 * the app goes from the close question to confirmExit, then to exitOnce, reached either when the
 * stream service has stopped or when the wait runs out.
 */
#include "ui/home/HomeDesktopPageState.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QTimer>

#include "app/Messages.h"
#include "app/WindowCloseGuard.h"
#include "generated/ravlo/CloudEnginManager.h"
#include "route/ControllerRegistry.h"
#include "ui/home/DeviceStatusController.h"
#include "ui/home/HomePageTexts.h"
#include "ui/home/PreviewWindow.h"
#include "ui/slam/RenderModeButtonController.h"
#include "ui/slam/SlamViewControlPanelController.h"
#include "utils/Detached.h"
#include "widgets/dialog/OvDialog.h"

namespace veyrun {
namespace {

Q_LOGGING_CATEGORY(homePageLog, "veyrun.ui.home.page")

constexpr int modeCount = 3;

}  // namespace

// The parameter is moved into the member first, and the controllers are then built from the
// member. They are only made here; initState starts them.
HomeDesktopPageState::HomeDesktopPageState(HomeDesktopPageDeps pageDeps, QString executableDir,
                                           QObject* parent)
    : QObject(parent),
      deps(std::move(pageDeps)),
      executableDir(std::move(executableDir)),
      homeController(std::make_unique<HomeDesktopController>(deps.home)),
      deviceList(std::make_unique<DevicesController>(deps.devices, deps.home.models)),
      colorMode(std::make_unique<RenderModeButtonController>(deps.home.engine)),
      pendingForwarding(std::make_unique<ForwardingServiceController>(deps.forwarding)),
      pendingStatus(std::make_unique<DeviceStatusController>(deps.home.engine.msgStream(),
                                                             deps.home.timers, deps.home.clock)) {
  // These pointers go on reaching the two objects after registerControllers has moved their
  // ownership to the registry, which is why later code tests them before use.
  forwardingController = pendingForwarding.get();
  statusController = pendingStatus.get();
  // The device home's construction comes with this page's.
  if (deps.makeBase) base = deps.makeBase();
  HomeDesktopController* console = homeController.get();
  connect(console, &HomeDesktopController::windowOpenedChanged, this,
          &HomeDesktopPageState::follow);
  connect(console, &HomeDesktopController::stateChanged, this, &HomeDesktopPageState::follow);
  // Passed straight on without rebuilding the state, since the byte texts are made when they are
  // read.
  connect(console, &HomeDesktopController::bytesChanged, this, &HomeDesktopPageState::bytesChanged);
  connect(console, &HomeDesktopController::pointSizeChanged, this, &HomeDesktopPageState::follow);
  connect(console, &HomeDesktopController::modelResolutionChanged, this,
          &HomeDesktopPageState::follow);
  connect(statusController, &DeviceStatusController::statusChanged, this,
          &HomeDesktopPageState::follow);
  state = current();
}

HomeDesktopPageState::~HomeDesktopPageState() {
  dispose();
  // Going now, the page takes its registered controllers along at once: they hold the
  // services that go with the page, and no later turn of the event loop may come.
  if (forwardingController) deps.controllers.remove(QString::fromLatin1(forwardingName));
  if (statusController) deps.controllers.remove(QString::fromLatin1(deviceStatusName));
}

void HomeDesktopPageState::initState() {
  // Runs once, and not at all on a page that has been disposed of.
  if (shown || disposed) return;
  // Set before the steps below, because dispose uses it to decide whether there is anything to
  // close.
  shown = true;
  takeCloseQuestion();
  if (base) {
    // A base gets the live view's start as a callback and runs it in its own sequence; without one
    // it starts directly.
    base->initState([this] { startLiveView(); });
  } else {
    startLiveView();
  }
  homeController->onInit();
  homeController->onReady();
  deviceList->onInit();
  registerControllers();
  // The console is on screen from here to its disposal.
  if (base) base->onVisible();
  // The state made in the constructor predates what the controllers have just read.
  follow();
}

void HomeDesktopPageState::dispose() {
  if (disposed) return;
  disposed = true;
  // The timer's callback captures this page, so it must not fire after the page is gone.
  if (exitTimer) deps.home.timers.cancel(*exitTimer);
  exitTimer.reset();
  if (guard) guard->disconnect(this);
  // Cut before the controllers close, so no more live data is pushed to the engine on behalf of
  // this page.
  liveData.cancel();
  if (base && shown) base->dispose();
  if (shown) {
    deviceList->onClose();
    homeController->onClose();
    // Their onClose ends the poll and the status listener now.
    if (forwardingController) forwardingController->onClose();
    if (statusController) statusController->onClose();
    // Removed on the next turn: the page's items may still read them while they go. Each
    // lives exactly as long as the registry holds it, so a live one means a live registry.
    QTimer::singleShot(0, QCoreApplication::instance(),
                       [&registry = deps.controllers, forwarding = forwardingController,
                        status = statusController] {
                         if (forwarding) registry.remove(QString::fromLatin1(forwardingName));
                         if (status) registry.remove(QString::fromLatin1(deviceStatusName));
                       });
  }
  // No change notice: the page's items are going too and would only read the gone controllers.
  pendingForwarding.reset();
  // Both are empty if registerControllers has handed them over. On a page that was never shown
  // they still hold their objects, which end here.
  pendingStatus.reset();
}

void HomeDesktopPageState::takeCloseQuestion() {
  // Both the function and the guard it returns may be absent; then the page takes no part in
  // closing the window.
  guard = deps.closeGuard ? deps.closeGuard() : nullptr;
  if (!guard) return;
  guard->takeQuestion(this);
  connect(guard, &WindowCloseGuard::closeRequested, this, &HomeDesktopPageState::onWindowClose);
  // A close request leads to the question, while a demanded exit skips it and goes straight to the
  // shutdown.
  connect(guard, &WindowCloseGuard::exitDemanded, this, &HomeDesktopPageState::confirmExit);
}

void HomeDesktopPageState::startLiveView() {
  // The viewer's start is not waited for: a missing library leaves the console usable.
  if (const auto started = deps.home.engine.init(); !started) {
    qCWarning(homePageLog) << "viewer not started:" << started.error().detail;
  }
  if (deps.live.startHub) deps.live.startHub();
  CloudEnginManager& engine = deps.home.engine;
  // The callback captures the engine and not the page, so it touches no page member. A payload the
  // engine refuses is logged and dropped, and the stream goes on.
  liveData = deps.live.pointCloudStream.listen([&engine](const SlamAlgData& data) {
    if (const auto pushed = engine.pushData(data); !pushed) {
      qCDebug(homePageLog) << "payload not shown:" << pushed.error().detail;
    }
  });
}

void HomeDesktopPageState::registerControllers() {
  // The registry owns what a factory made; each factory hands over the object made here.
  auto handOver = [](std::unique_ptr<QObject> object) -> ControllerRegistry::Factory {
    // A lambda that holds a unique_ptr itself cannot be copied; the shared_ptr around it makes the
    // factory copyable. The object can be handed out once: a second call would return null.
    auto owned = std::make_shared<std::unique_ptr<QObject>>(std::move(object));
    return [owned] { return std::move(*owned); };
  };
  const QString forwardingKey = QString::fromLatin1(forwardingName);
  const QString statusKey = QString::fromLatin1(deviceStatusName);
  deps.controllers.registerFactory(forwardingKey, handOver(std::move(pendingForwarding)));
  deps.controllers.registerFactory(statusKey, handOver(std::move(pendingStatus)));
  (void)deps.controllers.findOrCreate(forwardingKey);
  (void)deps.controllers.findOrCreate(statusKey);
  // Started after the registry has taken them over, with onInit before onReady for each.
  if (statusController) {
    statusController->onInit();
    statusController->onReady();
  }
  if (forwardingController) {
    forwardingController->onInit();
    forwardingController->onReady();
  }
}

void HomeDesktopPageState::onWindowClose() {
  qCDebug(homePageLog) << "onWindowClose";
  // Once the exit is under way, another close request must not bring the question up again.
  if (exiting) return;
  BaseDialogOptions question;
  question.title = QString::fromUtf8(exitQuestion);
  question.confirmDestructive = true;
  question.onConfirm = bound([this](BaseDialog& dialog) {
    dialog.close();
    confirmExit();
  });
  // Cancelling closes the dialog and nothing else, so a running preview goes on.
  question.onCancel = [](BaseDialog& dialog) { dialog.close(); };
  (void)deps.dialogs.showBaseDialog(DialogType::exitApp, std::move(question));
}

void HomeDesktopPageState::confirmExit() {
  // The dialog and the guard's demand can both lead here; the first one starts the shutdown and
  // later ones do nothing.
  if (exiting) return;
  exiting = true;
  homeController->onExitConfirmed();
  // A scanner that does not answer must not keep the app alive.
  exitTimer = deps.home.timers.startSingleShot(deps.exitStopWait, [this] {
    exitTimer.reset();
    qCWarning(homePageLog) << "the scanner did not confirm the stream service's stop in time";
    exitOnce();
  });
  detach(stopAndExit());
}

// Without a forwarding controller there is nothing to wait for and the exit follows directly.
OwnedTask<> HomeDesktopPageState::stopAndExit() {
  if (forwardingController) co_await forwardingController->onWindowClose();
  exitOnce();
}

// Reached from the finished stop and from the timer, and the first to come wins. With a wait of 3
// s and an answer after 1 s, the app leaves after 1 s and the timer is cancelled; with no answer
// it leaves after 3 s.
void HomeDesktopPageState::exitOnce() {
  if (exited) return;
  exited = true;
  if (exitTimer) deps.home.timers.cancel(*exitTimer);
  exitTimer.reset();
  if (deps.exitApp) deps.exitApp(0);
}

// Moves the window alone and starts no source. Closing it this way still sets off the console's
// close sequence through its window watch.
void HomeDesktopPageState::togglePreviewWindow() {
  if (deps.home.window.windowOpened()) {
    deps.home.window.closePreviewWindow();
  } else {
    deps.home.window.openPreviewWindow();
  }
}

void HomeDesktopPageState::chooseLasFolder(const QUrl& folder) {
  // Other URLs have no local path to record into.
  if (!folder.isLocalFile()) return;
  if (!homeController->setLasSavePath(folder.toLocalFile())) {
    qCInfo(homePageLog) << "LAS folder kept during a recording";
  }
}

void HomeDesktopPageState::refreshTexts() {
  homeController->refreshTexts();
  // The console's texts may read as before while this page's changed.
  follow();
}

// Equal states send nothing, so several controller signals that change no shown value cost the
// page no update.
void HomeDesktopPageState::setState(State next) {
  if (next == state) return;
  state = std::move(next);
  Q_EMIT stateChanged();
}

void HomeDesktopPageState::follow() {
  setState(current());
}

HomeDesktopPageState::State HomeDesktopPageState::current() const {
  const bool opened = deps.home.window.windowOpened();
  State next;
  const int currentMode = homeController->connectModeValue();
  for (int mode = 0; mode < modeCount; ++mode) {
    // With the window closed every mode can be chosen. With it open just the current one stays
    // enabled: for mode 1 the list is false, true, false. The mode numbers are the list positions.
    next.modeEnabled.append(!opened || mode == currentMode);
  }
  next.windowOpened = opened;
  next.previewButtonText = opened ? Messages::text(QStringLiteral("closePreviewWindow"),
                                                   QStringLiteral("Close preview window"))
                                  : Messages::text(QStringLiteral("openPreviewWindow"),
                                                   QStringLiteral("Open preview window"));
  // The registry may have let the controller go already; the placeholder text stands in then.
  if (statusController) {
    next.workStateText = HomePageTexts::workState(statusController->deviceStatus());
    next.mappingStateText = HomePageTexts::mappingState(statusController->mappingStatus());
  } else {
    next.workStateText = QString::fromLatin1(HomePageTexts::none);
    next.mappingStateText = QString::fromLatin1(HomePageTexts::none);
  }
  // One decimal in all cases, so a size of 2 reads "2.0".
  next.pointSizeText = QString::number(homeController->pointSize(), 'f', 1);
  next.resolutionText =
      SlamViewControlPanelController::bracketedValue(homeController->modelResolution());
  // Matches setLasSavePath, which refuses a new folder while the viewer records.
  next.canChooseLasFolder = !homeController->lasRecording();
  return next;
}

// Made on each read and kept out of State, so incoming bytes do not cause the whole snapshot to be
// rebuilt.
QString HomeDesktopPageState::receivedText() const {
  return HomePageTexts::paddedBytes(homeController->bytesReceived());
}

QString HomeDesktopPageState::speedText() const {
  return HomePageTexts::paddedBytes(homeController->bytesPerSecond()) + QStringLiteral("/s");
}

}  // namespace veyrun
