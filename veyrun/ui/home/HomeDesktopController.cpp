/*
 * Drives the desktop preview, from starting the source of the chosen mode to tearing it down when
 * the viewer window closes. In link mode the relay process reports a port, connectRelay opens a
 * TCP connection to it, and decodeData hands the received chunks to the engine and counts them.
 * What the page shows lives in State and Bytes; methods copy, change and hand them to setState or
 * setBytes, which signal on a real difference. onInit comes first, then onReady, which starts
 * watching the window; onClose ends both the watches and the relay.
 */
#include "ui/home/HomeDesktopController.h"

#include <algorithm>

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QTemporaryFile>

#include "app/Messages.h"
#include "app/WindowCloseGuard.h"
#include "generated/ravlo/CloudEnginManager.h"
#include "slam/helper/MqttClientType.h"
#include "slam/models/SlamSettingRepo.h"
#include "slam/src/protocol/TcpConnection.h"
#include "ui/home/AppWindowOnTop.h"
#include "ui/home/LasFileName.h"
#include "ui/home/PreviewSubscriber.h"
#include "ui/home/PreviewWindow.h"
#include "ui/home/RelayProcess.h"
#include "ui/home/Snackbar.h"
#include "ui/home/WallClock.h"

namespace veyrun {
namespace {
Q_LOGGING_CATEGORY(homeLog, "veyrun.ui.home")

template <class T>
bool reported(const ViewerResult<T>& result, const char* what) {
  // True means the result holds a value, so callers may dereference it after this returns true.
  if (result) return true;
  qCWarning(homeLog) << what << "failed:" << result.error().detail;
  return false;
}

// The model's name as the preview topics spell it ("quillon"); none for an unknown model.
std::optional<QString> modelName(SlamDeviceType type) {
  // The empty result lets startInternet refuse the serial number before it subscribes to anything.
  if (type == SlamDeviceType::unknown) return std::nullopt;
  return slamDeviceTypeName(type);
}

// Characters that would break an MQTT topic or the relay's identity.
bool hasForbiddenCharacter(const QString& text) {
  // In MQTT '/' separates topic levels, '+' and '#' are wildcards, and NUL is not allowed in a
  // topic. "AB/12" is caught here; an empty text passes.
  return std::any_of(text.cbegin(), text.cend(), [](QChar c) {
    return c == QLatin1Char('/') || c == QLatin1Char('+') || c == QLatin1Char('#') ||
           c == QChar(u'\0');
  });
}
}  // namespace

// The base reads the engine from the parameter before the member takes it over by move. After that
// the parameter is moved from, which is why the body names the member through this->deps.
HomeDesktopController::HomeDesktopController(HomeDesktopDeps deps, QObject* parent)
    : SlamViewControlPanelController(deps.engine, parent), deps(std::move(deps)) {
  state.lasFolder = this->deps.settings.lasFolder;
  storePointSize(initialDesktopPointSize);
  connect(&this->deps.window, &PreviewWindow::stateChanged, this,
          &HomeDesktopController::windowOpenedChanged);
}

// The tick callback and the connection's callbacks capture this, so both are ended before the
// members go.
HomeDesktopController::~HomeDesktopController() {
  stopRateTimer();
  disconnectRelay();
}

bool HomeDesktopController::windowOpened() const {
  return deps.window.windowOpened();
}

// The pointer alone is not enough: the relay object stays in place after killRelay and after its
// process has ended.
bool HomeDesktopController::isRelayRunning() const {
  return relay && relay->isRunning();
}

// The text is kept as typed, forbidden characters included; refuseBadText judges it when a preview
// starts.
void HomeDesktopController::setSerialText(const QString& text) {
  State next = state;
  next.serial = text;
  setState(next);
}

void HomeDesktopController::setCodeText(const QString& text) {
  State next = state;
  next.code = text;
  setState(next);
}

void HomeDesktopController::onInit() {
  State next = state;
  // The viewer reads are independent of each other: one that fails is logged and leaves the
  // earlier value of its field, while the others still take effect.
  if (const ViewerResult<bool> follow = viewer().isFollowMode(); reported(follow, "follow mode"))
    next.followMode = *follow;
  if (const ViewerResult<ViewDimension> dimension = viewer().viewDimension();
      reported(dimension, "view dimension"))
    next.dimension = *dimension;
  if (const ViewerResult<bool> saving = viewer().isSavingLasData(); reported(saving, "LAS state"))
    next.lasRecording = *saving;
  setState(next);
  deps.subscriber.init();
  // The callback copies the state as it is when the problem arrives. Reusing the copy made above
  // would undo every change since then.
  internetProblem = deps.subscriber.watchProblem([this](const BrokerProblem& problem) {
    State changed = state;
    changed.internetProblem = problem;
    setState(changed);
  });
  if (deps.closeGuard) {
    exitConnection = connect(deps.closeGuard, &WindowCloseGuard::aboutToExit, this,
                             &HomeDesktopController::onExitConfirmed);
  }
  SlamViewControlPanelController::onInit();
}

// The floor is applied after the base has set its value: 0.5 becomes 1.0, while 2.5 stays.
void HomeDesktopController::initValue() {
  SlamViewControlPanelController::initValue();
  storePointSize(std::max(pointSize(), 1.0));
}

// No other field changes with the language, so without the counter setState would find both states
// equal and send no signal, and the old words would stay on screen.
void HomeDesktopController::refreshTexts() {
  State next = state;
  ++next.languageChanges;
  setState(std::move(next));
}

// The mode starts out as internet without anyone choosing it, so the mode cannot tell whether the
// user wants it. internetAsked can: switchConnectMode and startInternet set it.
QString HomeDesktopController::internetStatusText() const {
  // The missing setup is news only to a user who wants this mode; the default mode is no choice.
  if (state.internetProblem.kind == BrokerProblem::Kind::noPasswordSuffix && !state.internetAsked)
    return {};
  return brokerProblemText(state.internetProblem);
}

QString HomeDesktopController::linkStatusText() const {
  return linkText(state.link);
}

// The close sequence runs once before the watch begins, so its steps must also work when no
// source, recording or relay exists.
void HomeDesktopController::onReady() {
  onClosePreviewWindow();
  windowWatch = deps.window.watchWindowOpened([this](const bool& opened) {
    if (!opened) onClosePreviewWindow();
  });
}

// The connection goes first, so no chunk arrives during the rest. The window watch is cancelled
// too: a window that closes later no longer runs the close sequence of this controller.
void HomeDesktopController::onClose() {
  disconnectRelay();
  disconnect(exitConnection);
  windowWatch.cancel();
  internetProblem.cancel();
  deps.subscriber.unsubscribe();
  killRelay();
  stopRateTimer();
}

void HomeDesktopController::onExitConfirmed() {
  killRelay();
}

void HomeDesktopController::startPreview() {
  runStartPreview();
}

// The mode is read once, before any wait, so switching it meanwhile does not change which source
// is started. The window opens after the source has reported success; local mode has nothing to
// wait for and opens it directly.
OwnedTask<> HomeDesktopController::runStartPreview() {
  bool started = true;
  switch (state.mode) {
    case ConnectMode::internet:
      started = co_await startInternet();
      break;
    case ConnectMode::link:
      started = co_await startLink();
      break;
    case ConnectMode::local:
      // The LAN panel starts its own source.
      break;
  }
  if (!started) co_return;
  deps.window.openPreviewWindow();
}

// The checks run from cheap to costly: characters, model, then the subscription. A failure at any
// of them shows an error and returns false, which keeps the window shut.
OwnedTask<bool> HomeDesktopController::startInternet() {
  const QString sn = state.serial;
  // Set before the checks, so that a missing setup is explained by internetStatusText even when
  // this start fails.
  State asked = state;
  asked.internetAsked = true;
  setState(asked);
  if (refuseBadText(sn, TextField::serial)) co_return false;
  const std::optional<QString> model = modelName(deps.models.getSlamDeviceType(sn));
  if (!model) {
    qCWarning(homeLog) << "no model for serial number" << sn;
    showError(QStringLiteral("网络异常"));
    co_return false;
  }
  const Result<void, PreviewSubscribeError> subscribed =
      co_await deps.subscriber.subscribe(sn, *model);
  if (!subscribed) {
    qCWarning(homeLog) << "subscribing the preview of" << sn
                       << "failed:" << subscribed.error().detail;
    showError(QStringLiteral("网络异常"));
    co_return false;
  }
  co_return true;
}

OwnedTask<bool> HomeDesktopController::startLink() {
  const QString sn = state.serial;
  const QString code = state.code;
  // Both inputs are checked before anything is torn down: a refused text leaves a running relay,
  // its connection and the byte counter as they were.
  if (refuseBadText(sn, TextField::serial)) co_return false;
  if (refuseBadText(code, TextField::code)) co_return false;
  setBytes({});
  startRateTimer();
  // At most one relay: a new start replaces the earlier one and its connection.
  disconnectRelay();
  killRelay();
  relayTrouble = RelayTrouble::none;
  relayUp = false;
  // The trouble must be cleared before this, since pendingLink reads it. The call also replaces an
  // ended phase from the last run; if that stayed, linkEnded() would hold back later link updates
  // and make this start return false.
  setLink(pendingLink());
  relay = std::make_unique<RelayProcess>();
  // Connected before the start, so that a port, a trouble or an exit reported while it is still
  // awaited is not missed.
  connect(relay.get(), &RelayProcess::portReady, this, &HomeDesktopController::connectRelay);
  connect(relay.get(), &RelayProcess::troubleChanged, this, &HomeDesktopController::onRelayTrouble);
  connect(relay.get(), &RelayProcess::exited, this, &HomeDesktopController::onRelayExited);
  RelayProcess* starting = relay.get();
  // A named value: GCC 12 destroys a braced temporary in a co_await argument twice.
  RelayLaunch launch{
      .program = deps.settings.relayProgram,
      .workingFolder = deps.settings.relayWorkingFolder,
      .sn = sn,
      .code = code,
      .startTimeout = deps.settings.relayStartTimeout,
  };
  const Result<void, RelayError> started = co_await starting->start(std::move(launch));
  if (!started) {
    qCWarning(homeLog).noquote() << "the relay did not start:" << started.error().detail;
    // The member may hold another relay after the wait, so it is dropped only if it is still the
    // one started here.
    if (relay.get() == starting) relay.reset();
    setLink({});
    showError(Messages::text(QStringLiteral("linkRelayNotStarted"),
                             QStringLiteral("The relay program could not be started")));
    co_return false;
  }
  // It may have ended already, before the window would open on nothing.
  co_return !linkEnded();
}

// Ends a running chain of ticks first, so two chains never count side by side. The zero matches
// the counter that startLink has just cleared.
void HomeDesktopController::startRateTimer() {
  stopRateTimer();
  previousTotal = 0;
  rateTimer = deps.timers.startSingleShot(rateTick, [this] {
    // The handle is spent once the timer fires. It is cleared before onRateTick, because that may
    // store the handle of the next tick in the same member.
    rateTimer.reset();
    onRateTick();
  });
}

// The rate is the growth since the last tick: with 3000 bytes counted then and 5000 now it is
// 2000. Each tick arms the next one while the window is open; with the window closed the chain
// ends after this last update.
void HomeDesktopController::onRateTick() {
  Bytes next = bytes;
  next.perSecond = bytes.received - previousTotal;
  previousTotal = bytes.received;
  setBytes(next);
  if (!deps.window.windowOpened()) return;
  rateTimer = deps.timers.startSingleShot(rateTick, [this] {
    rateTimer.reset();
    onRateTick();
  });
}

void HomeDesktopController::stopRateTimer() {
  if (rateTimer) deps.timers.cancel(*rateTimer);
  rateTimer.reset();
}

// Runs on each port the relay reports; the connection to an earlier port is dropped first.
void HomeDesktopController::connectRelay(quint16 port) {
  disconnectRelay();
  relayConnection = std::make_unique<TcpConnection>(deps.relayConnection);
  // The listener is in place before the connection starts, so the first bytes are not lost.
  relayChunks = relayConnection->listen([this](const QByteArray& chunk) { decodeData(chunk); });
  // The relay binds 127.0.0.1 only; "localhost" may resolve to ::1 first.
  relayConnection->startConnect(QStringLiteral("tcp://127.0.0.1:%1").arg(port), [this](bool up) {
    // Called both when the connection comes up and when it goes down. A drop puts the link back to
    // connecting with the last known trouble, but an ended link keeps its message.
    relayUp = up;
    // Each connection is a stream of its own: a frame cut by the last one must not swallow
    // the first bytes of this one.
    if (up) deps.engine.restartStream();
    if (!linkEnded())
      setLink(up ? Link{.phase = Link::Phase::linked,
                        .trouble = RelayTrouble::none,
                        .status = 0,
                        .lastLine = {}}
                 : pendingLink());
  });
}

// The trouble is kept even while the link is up and not shown then. If the connection drops later,
// pendingLink brings it out.
void HomeDesktopController::onRelayTrouble(RelayTrouble trouble) {
  relayTrouble = trouble;
  if (!linkEnded() && !relayUp) setLink(pendingLink());
}

HomeDesktopController::Link HomeDesktopController::pendingLink() const {
  return {.phase = Link::Phase::connecting, .trouble = relayTrouble, .status = 0, .lastLine = {}};
}

// Takes the link as an argument instead of reading the state, so onRelayExited can use the same
// words for the log and the snackbar as the status line shows.
QString HomeDesktopController::linkText(const Link& link) {
  switch (link.phase) {
    // An idle link leaves the switch and gets the empty text at the end.
    case Link::Phase::idle:
      break;
    case Link::Phase::connecting:
      if (link.trouble != RelayTrouble::none) return relayTroubleText(link.trouble);
      return Messages::text(QStringLiteral("linkConnecting"),
                            QString::fromUtf8(linkConnectingText));
    case Link::Phase::linked:
      return Messages::text(QStringLiteral("linkUp"), QString::fromUtf8(linkUpText));
    case Link::Phase::ended:
      // The relay's own line is given as it printed it.
      if (link.lastLine.isEmpty()) {
        // Without an error line the status is all there is to tell: for status 3 the English text
        // reads "The relay ended with status 3".
        return Messages::text(QStringLiteral("linkEndedStatus"),
                              QStringLiteral("The relay ended with status %1").arg(link.status),
                              {QString::number(link.status)});
      }
      return Messages::text(QStringLiteral("linkEnded"),
                            QStringLiteral("The relay ended: %1").arg(link.lastLine),
                            {link.lastLine});
  }
  return {};
}

// Handles an end nobody here asked for, since killRelay cuts this signal before it kills.
void HomeDesktopController::onRelayExited(int status) {
  const Link ended{.phase = Link::Phase::ended,
                   .trouble = RelayTrouble::none,
                   .status = status,
                   .lastLine = relay ? relay->lastErrorLine() : QString()};
  const QString message = linkText(ended);
  qCWarning(homeLog).noquote() << message;
  // Must come before the window closes: onClosePreviewWindow resets any link that has not ended,
  // which would wipe the reason from the status line.
  setLink(ended);
  disconnectRelay();
  // Nothing can arrive any more: no open, empty viewer is left behind.
  if (deps.window.windowOpened()) deps.window.closePreviewWindow();
  showError(message);
}

void HomeDesktopController::setLink(Link link) {
  State next = state;
  next.link = std::move(link);
  setState(next);
}

// The chunk listener is cancelled before the connection is closed, so nothing that still comes in
// on the way reaches decodeData. With no connection the call just clears the flag and the
// listener, so callers need not check.
void HomeDesktopController::disconnectRelay() {
  relayUp = false;
  relayChunks.cancel();
  if (!relayConnection) return;
  relayConnection->disconnect();
  relayConnection.reset();
}

void HomeDesktopController::killRelay() {
  if (!relay) return;
  // Its end is ours, not news for the user, and so is what it prints meanwhile.
  disconnect(relay.get(), nullptr, this, nullptr);
  // The object is kept after the kill, and isRelayRunning goes on asking it. The next startLink
  // replaces it.
  relay->kill();
}

// Bytes count even when the engine refuses the chunk: the counter shows what the relay delivered,
// not what was decoded.
void HomeDesktopController::decodeData(const QByteArray& chunk) {
  if (const ViewerResult<void> handed = deps.engine.decodeData(chunk); !handed) {
    qCDebug(homeLog) << "relay chunk dropped:" << handed.error().detail;
  }
  Bytes next = bytes;
  next.received += chunk.size();
  setBytes(next);
}

// The rate timer is left alone here: its next tick sees the closed window and does not arm
// another. A link that ended by itself keeps its message, any other goes back to idle.
void HomeDesktopController::onClosePreviewWindow() {
  setPointCloudToLasFileEnable(false);
  deps.subscriber.unsubscribe();
  deps.appWindow.setStaysOnTop(false);
  // The window flag is false already: this runs on its change to false.
  disconnectRelay();
  killRelay();
  if (!linkEnded()) setLink({});
}

void HomeDesktopController::switchConnectMode(int mode) {
  // Checked before the cast, so a number outside the enum, such as -1, cannot become a mode. This
  // relies on internet being the lowest value and local the highest.
  if (mode < static_cast<int>(ConnectMode::internet) || mode > static_cast<int>(ConnectMode::local))
    return;
  switchConnectMode(static_cast<ConnectMode>(mode));
}

// Changes the choice alone; no source is started or stopped until the next start.
void HomeDesktopController::switchConnectMode(ConnectMode mode) {
  State next = state;
  next.mode = mode;
  if (mode == ConnectMode::internet) next.internetAsked = true;
  setState(next);
}

// Any number other than the one for three dimensions selects two.
void HomeDesktopController::setViewDimension(int dimension) {
  setViewDimension(dimension == static_cast<int>(ViewDimension::threeDimensional)
                       ? ViewDimension::threeDimensional
                       : ViewDimension::twoDimensional);
}

void HomeDesktopController::setViewDimension(ViewDimension dimension) {
  // The state follows after the viewer has accepted the change, so on failure the panel goes on
  // showing the old dimension.
  if (!reported(viewer().setViewDimension(dimension), "setting the view dimension")) return;
  State next = state;
  next.dimension = dimension;
  setState(next);
}

void HomeDesktopController::switchFollowMode() {
  if (!reported(viewer().switchFollowMode(), "switching the follow mode")) return;
  State next = state;
  // The flag is flipped, not read back, so it is right as long as it matched the viewer before;
  // onInit reads the starting value.
  next.followMode = !state.followMode;
  setState(next);
}

void HomeDesktopController::setPointSize(double value) {
  if (!reported(viewer().setPointSize(static_cast<float>(value)), "setting the point size")) return;
  storePointSize(value);
}

void HomeDesktopController::setPointCloudToLasFileEnable(bool enable) {
  State next = state;
  if (!enable) {
    (void)reported(viewer().stopSaveLasData(), "stopping the LAS recording");
    next.lasRecording = false;
    setState(next);
    return;
  }
  // A running recording is stopped first so that the new one gets its own file. The folder is
  // checked after that, so an unwritable folder leaves recording off.
  if (const ViewerResult<bool> saving = viewer().isSavingLasData();
      reported(saving, "LAS state") && *saving) {
    (void)reported(viewer().stopSaveLasData(), "stopping the LAS recording");
  }
  const std::optional<QString> folder = writableLasFolder();
  if (!folder) {
    next.lasRecording = false;
    setState(next);
    showError(
        Messages::text(QStringLiteral("lasFolderNotWritable"),
                       QStringLiteral("The LAS folder cannot be written: %1").arg(state.lasFolder),
                       {state.lasFolder}));
    return;
  }
  const QString path = QDir(*folder).filePath(lasFileName(deps.clock.now()));
  if (!reported(viewer().startSaveLasData(path), "starting the LAS recording")) {
    next.lasRecording = false;
    setState(next);
    showError(Messages::text(QStringLiteral("lasRecordingNotStarted"),
                             QStringLiteral("LAS recording could not be started")));
    return;
  }
  qCInfo(homeLog) << "LAS recording started:" << path;
  next.lasRecording = true;
  setState(next);
}

// Returns the absolute path of the folder, or nothing if it cannot be used. mkpath also makes
// missing parents and succeeds for a folder that exists already. An empty name is refused up
// front, because QDir takes it for the working directory.
std::optional<QString> HomeDesktopController::writableLasFolder() {
  const QString folder = state.lasFolder;
  if (folder.isEmpty() || !QDir().mkpath(folder)) {
    qCWarning(homeLog) << "LAS folder cannot be created:" << folder;
    return std::nullopt;
  }
  // A probe file tells more than the permission bits (read-only mounts, ACLs).
  QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".las-probe-XXXXXX")));
  // Opening creates the file under a unique name; QTemporaryFile removes it again when this method
  // returns.
  if (!probe.open()) {
    qCWarning(homeLog) << "LAS folder cannot be written:" << folder << probe.errorString();
    return std::nullopt;
  }
  return QDir(folder).absolutePath();
}

// A viewer that cannot tell whether it records counts as recording. The folder is not tested here
// but when a recording starts.
bool HomeDesktopController::setLasSavePath(const QString& folder) {
  const ViewerResult<bool> saving = viewer().isSavingLasData();
  if (!reported(saving, "LAS state") || *saving) return false;
  State next = state;
  next.lasFolder = folder;
  setState(next);
  return true;
}

void HomeDesktopController::showError(const QString& message) {
  deps.snackbar.showSnackbar(QString::fromUtf8(errorTitle), message);
}

// True means refused and already reported to the user, so the caller just stops.
bool HomeDesktopController::refuseBadText(const QString& text, TextField field) {
  if (!hasForbiddenCharacter(text)) return false;
  const bool serial = field == TextField::serial;
  qCWarning(homeLog) << "refused:" << (serial ? "serial number" : "link code")
                     << "contains '/', '+', '#' or NUL";
  showError(serial ? Messages::text(QStringLiteral("serialForbiddenCharacters"),
                                    QStringLiteral("The serial number may not contain '/', '+', "
                                                   "'#' or NUL"))
                   : Messages::text(QStringLiteral("codeForbiddenCharacters"),
                                    QStringLiteral("The link code may not contain '/', '+', '#' "
                                                   "or NUL")));
  return true;
}

// The new state is stored before the signal, so slots that read it see the new values. The whole
// state is replaced, so a caller should copy it right before changing it.
void HomeDesktopController::setState(State next) {
  if (next == state) return;
  state = std::move(next);
  emit stateChanged();
}

// Has a signal of its own, so the bindings on stateChanged are not read again for each chunk.
void HomeDesktopController::setBytes(Bytes next) {
  if (next == bytes) return;
  bytes = next;
  emit bytesChanged();
}

}  // namespace veyrun
