/*
 * Keeps the work page's state in step with one scanner and runs its start and stop requests.
 * onInit starts two one-second timer chains, one copying the device state and one driving runTick,
 * while onReady follows the link; the generation-specific repo reports work time back through a
 * callback. Methods copy state, edit the copy and pass it to setState, which signals the page.
 * Coroutines take that copy after their waits, since other methods may change state meanwhile.
 * onClose ends the timers and watches, and the closed flag stops late callbacks.
 */
#include "ui/slam/control/SlamPageController.h"

#include <chrono>

#include <QLoggingCategory>

#include "app/Messages.h"
#include "slam/controllers/PellarController.h"
#include "slam/controllers/SlamSeries2nd.h"
#include "ui/slam/control/SlamPagePellarRepo.h"
#include "ui/slam/control/SlamPageSlamGen2Repo.h"
#include "utils/log/LogUtils.h"

Q_LOGGING_CATEGORY(lcSlamPage, "veyrun.work.page")

namespace veyrun {
namespace {

constexpr std::chrono::milliseconds tickInterval{1000};
const QString pageTag = QStringLiteral("SlamPageController");
const QString controlTag = QStringLiteral("SlamPageControl");

// Takes the task by value, so it lives in this coroutine's frame until it finishes while the
// caller returns at once. The result is dropped, so a task has to report its own failures.
template <class Task>
QCoro::Task<> runPageUnawaited(Task task) {
  static_cast<void>(co_await std::move(task));
}

std::unique_ptr<SlamPageSlamRepo> repoFor(SlamDevice& device, SlamPageRepoSink& sink,
                                          SlamWorkDialogs& dialogs) {
  if (auto* series = dynamic_cast<SlamSeries2nd*>(&device)) {
    return std::make_unique<SlamPageSlamGen2Repo>(*series, sink, dialogs);
  }
  // A scanner of unknown model is served as the first generation.
  auto* pellar = dynamic_cast<PellarController*>(&device);
  Q_ASSERT(pellar);
  return std::make_unique<SlamPagePellarRepo>(*pellar, sink);
}

QString toastText(bool succeeded) {
  return succeeded
             ? Messages::text(QStringLiteral("operationSucceeded"), QStringLiteral("Succeed!"))
             : Messages::text(QStringLiteral("operationFailed"),
                              QStringLiteral("Operation failed!"));
}

}  // namespace

// The initialisers read this->deps because the deps parameter has already been moved from. The
// deps member therefore has to be initialised before repo and orientedWriter.
SlamPageController::SlamPageController(SlamDevice& device, SlamPageDeps deps, QObject* parent)
    : QObject(parent),
      device(device),
      deps(std::move(deps)),
      repo(repoFor(device, *this, this->deps.dialogs)),
      orientedWriter(std::make_unique<OrientedFileWriter>(
          this->deps.timers, this->deps.toasts, this->deps.webDav, this->deps.orientedFileRetry)) {
  repo->setWorkTimeCallback([this](int seconds) { onWorkTimeUpdate(seconds); });
}

SlamPageController::~SlamPageController() {
  if (!closed) onClose();
}

// An equal state returns early, so the repeated one-second updates do not signal the page when
// nothing changed.
void SlamPageController::setState(State next) {
  if (next == state) return;
  state = std::move(next);
  emit stateChanged();
}

std::optional<StorageStatus> SlamPageController::storageStatus() const {
  return state.storage;
}

SlamPageController::State SlamPageController::withStorage() const {
  State next = state;
  next.storage = device.storageStatus();
  return next;
}

void SlamPageController::onInit() {
  checkState();
  State next = state;
  next.workTime = 0;
  setState(next);
  runPageUnawaited(getDeviceName());
  // Reads the name again on each change of the device table, so a rename shows without reopening
  // the page.
  deviceTableWatch = deps.deviceTable.addListener([this] { runPageUnawaited(getDeviceName()); });
  setState(withStorage());
  tick = 0;
  scheduleTick();
  if (deps.rtk) {
    rtkWatch = connect(deps.rtk.data(), &RtkModule::gnssChanged, this,
                       &SlamPageController::onRtkStatusUpdate);
  }
}

void SlamPageController::onReady() {
  onRtkStatusUpdate();
  connectionWatch =
      connect(&device, &SlamDevice::connectStateChanged, this, [this](SlamConnectErrorState link) {
        if (link == SlamConnectErrorState::connected) {
          onConnected();
        } else {
          onDisconnected();
        }
      });
  // The signal reports only later changes, so the link's present state is applied by hand once the
  // watch is in place.
  if (device.isConnected()) {
    onConnected();
  } else {
    onDisconnected();
  }
}

void SlamPageController::onClose() {
  if (closed) return;
  // Set before the teardown so that a repeated call, also the destructor's, does nothing and late
  // timer or work time callbacks return early.
  closed = true;
  LogUtils::i(pageTag, QStringLiteral("onClose"), QStringLiteral("controller Close"));
  disconnect(connectionWatch);
  disconnect(rtkWatch);
  deviceTableWatch.cancel();
  runPageUnawaited(repo->stopCloudPoint());
  if (tickTimer) deps.timers.cancel(*tickTimer);
  if (checkStateTimer) deps.timers.cancel(*checkStateTimer);
  tickTimer.reset();
  checkStateTimer.reset();
  orientedWriter->stop(false);
}

void SlamPageController::scheduleTick() {
  tickTimer = deps.timers.startSingleShot(tickInterval, [this] {
    tickTimer.reset();
    if (closed) return;
    // The next tick is timed before this one's work starts, so a slow scanner answer does not
    // stretch the interval. Ticks can therefore overlap, which is why runTick passes through
    // gates.
    scheduleTick();
    runPageUnawaited(runTick());
  });
}

void SlamPageController::checkState() {
  // Closing ends this chain, since the next check is timed only from here.
  if (closed) return;
  State next = state;
  next.deviceState = device.state;
  setState(next);
  scheduleCheckState();
}

void SlamPageController::scheduleCheckState() {
  checkStateTimer = deps.timers.startSingleShot(tickInterval, [this] {
    checkStateTimer.reset();
    checkState();
  });
}

OwnedTask<> SlamPageController::runTick() {
  ++tick;
  const int current = tick;
  // Runs before the link check, so the repo is also updated while the scanner is disconnected.
  runPageUnawaited(repo->update(current));
  if (!device.isConnected()) co_return;
  if (!isWorking()) cleanState();
  // Ticks 5, 10, 15 and so on ask for the storage status, about every five seconds. The answer
  // itself is dropped; withStorage copies what the device holds at the end of the tick.
  if (current % 5 == 0) {
    if (const auto pass = storageGate.tryEnter()) {
      const auto read = co_await device.getStorageStatus();
      static_cast<void>(read);
    }
  }
  // The pass is held until the check has finished. A tick that gets none skips the check instead
  // of queueing another request.
  if (const auto pass = mappingGate.tryEnter()) co_await checkMappingStatus();
  setState(withStorage());
}

void SlamPageController::cleanState() {
  State next = state;
  next.workTime = 0;
  next.isDataReady = false;
  next.countDown = 0;
  repo->setMaxCountDownSeconds(std::nullopt);
  setState(next);
}

OwnedTask<> SlamPageController::checkMappingStatus() {
  const auto mapping = co_await device.getRealMappingInfo();
  // Two levels of absence: a failed request is logged, an answer without mapping info is not. Both
  // leave isSaving as it was.
  if (!mapping) {
    LogUtils::e(pageTag, QStringLiteral("checkMappingStatus"), mapping.error().detail);
    co_return;
  }
  qCDebug(lcSlamPage) << "getRealMappingInfo:" << (*mapping ? (*mapping)->state : -1);
  if (!*mapping) co_return;
  State next = state;
  // States 4 and 5 set the flag, and another reported state clears it.
  next.isSaving = (*mapping)->state == 4 || (*mapping)->state == 5;
  setState(next);
}

void SlamPageController::onWorkTimeUpdate(int seconds) {
  if (closed) return;
  // Has to come before the limit is read and state is copied, since it may change both the limit
  // and isDataReady.
  checkReadyStatus(seconds);
  State next = state;
  next.workTime = seconds;
  const int limit = repo->maxCountDownSeconds();
  // The second test lets the countdown reach zero. With a limit of 20, second 19 gives 1; at 20
  // the first test fails but 1 is above 0, so 0 is written; at 21 neither holds.
  if (seconds < limit || next.countDown > 0) {
    next.countDown = limit - seconds;
    if (seconds > 0) {
      LogUtils::i(QStringLiteral("SlamPageSorvikRepo"), QStringLiteral("getSlamTime"),
                  QStringLiteral("show count down view, work time: %1 countDownCount:%2")
                      .arg(seconds)
                      .arg(next.countDown));
    }
  }
  setState(next);
}

void SlamPageController::checkReadyStatus(int seconds) {
  State next = state;
  if (auto* series = dynamic_cast<SlamSeries2nd*>(&device)) {
    // Once the data is ready the limit is settled, until cleanState clears the flag.
    if (state.isDataReady) return;
    const auto status = series->errorStatus();
    if (status && status->codeCommon().dataReady()) {
      const int limit = repo->maxCountDownSeconds();
      if (seconds <= 20) {
        // Shortens the countdown to ten more seconds but never lengthens it. At second 12 a limit
        // of 60 becomes 22; at second 15 a limit of 20 stays, because 25 is not below it.
        if (seconds + 10 < limit) repo->setMaxCountDownSeconds(seconds + 10);
      } else if (limit != 20) {
        repo->setMaxCountDownSeconds(20);
      }
      qCDebug(lcSlamPage) << "maxCountDownSeconds:" << repo->maxCountDownSeconds();
      next.isDataReady = true;
      setState(next);
      return;
    }
  }
  // Without a ready report from the scanner, time alone decides: second 29 is not ready, second 30
  // is.
  if (seconds < 30) {
    next.isDataReady = false;
  } else {
    repo->setMaxCountDownSeconds(std::nullopt);
    next.isDataReady = true;
  }
  setState(next);
}

void SlamPageController::onConnected() {
  State next = state;
  next.workTime = 0;
  setState(next);
  // Runs on each connection, so a scanner that comes back has its repo initialised again.
  runPageUnawaited(repo->onInit());
}

void SlamPageController::onDisconnected() {
  LogUtils::i(
      pageTag, QStringLiteral("onDisconnected"),
      QStringLiteral("device ") + device.sn.value_or(QString()) + QStringLiteral(" disconnected"));
  State next = state;
  next.deviceState.reset();
  setState(next);
  cleanState();
  // Copied again because cleanState has changed state; the older copy would bring the cleared
  // values back.
  next = state;
  next.isSaving = false;
  setState(next);
  // Toasts only if a projection write was still pending.
  orientedWriter->stop(true);
  runPageUnawaited(repo->stopCloudPoint());
}

OwnedTask<> SlamPageController::getDeviceName() {
  const QString serial = device.sn.value_or(QString());
  const auto rows = co_await deps.deviceTable.findDeviceByKeyValueToAll(serial);
  // A failed query or an unknown serial keeps the name already shown.
  if (!rows || rows->isEmpty()) co_return;
  const QVariantMap& row = rows->first();
  QString name = row.value(QStringLiteral("name")).toString();
  // An unnamed device is shown by its ssid.
  if (name.isEmpty()) name = row.value(QStringLiteral("ssid")).toString();
  State next = state;
  next.deviceName = name;
  setState(next);
}

void SlamPageController::onRtkStatusUpdate() {
  State next = state;
  next.gnss = deps.rtk ? std::optional<Gnss>(deps.rtk->gnss()) : std::nullopt;
  setState(next);
}

void SlamPageController::setStaticCountDownVisible(bool visible) {
  State next = state;
  next.staticCountDownVisible = visible;
  setState(next);
}

void SlamPageController::setDeviceTemperature(int degrees) {
  State next = state;
  next.deviceTemperature = degrees;
  setState(next);
}

void SlamPageController::setBatteryStage(BatteryStage stage) {
  State next = state;
  next.batteryStage = stage;
  setState(next);
}

void SlamPageController::setBatteryPercent(int percent) {
  State next = state;
  next.batteryPercent = percent;
  setState(next);
}

void SlamPageController::switchShowInfo() {
  State next = state;
  next.showInfo = !next.showInfo;
  setState(next);
}

void SlamPageController::startWork() {
  // The callback runs only after the scanner accepted the start, so a refused start leaves the
  // countdown limit alone.
  runPageUnawaited(startJob(QPointer<SlamDevice>(&device),
                            [this] { repo->setMaxCountDownSeconds(std::nullopt); }));
}

void SlamPageController::stopWork() {
  runPageUnawaited(stopJob(QPointer<SlamDevice>(&device)));
}

OwnedTask<> SlamPageController::startJob(QPointer<SlamDevice> target,
                                         std::function<void()> onStartWork) {
  if (!target) co_return;
  std::optional<SlamJobConfig> config;
  if (target->deviceType() == SlamDeviceType::quillon) {
    config = co_await deps.dialogs.askJobConfig(target);
    // The operator may dismiss the dialog or the scanner may vanish while it is open. Either ends
    // the request without a start or a toast.
    if (!target || !config) co_return;
  }
  const auto started = co_await target->startWork();
  // Needs both an answer and a true one. An answered refusal is logged as "Success false" and
  // toasted as a failure.
  const bool succeeded = started && *started;
  if (started) {
    LogUtils::i(controlTag, QStringLiteral("startWork"),
                QStringLiteral("Success ") +
                    (succeeded ? QStringLiteral("true") : QStringLiteral("false")));
  } else {
    LogUtils::i(controlTag, QStringLiteral("startWork"),
                QStringLiteral("Failed ") + started.error().detail);
    // The storage hint is an extra toast; the general failure toast below still follows.
    if (started.error().code == ControlErrorCode::noSdCard) {
      deps.toasts.showToast(Messages::text(
          QStringLiteral("deviceControlTestStartWorkNoSdCard"),
          QStringLiteral("Error reading the storage. Please insert the storage device or format "
                         "it and try again.")));
    }
  }
  if (succeeded) {
    if (onStartWork) onStartWork();
    // config is set only for the quillon type, so other scanners never get a projection file from
    // here.
    if (config) setJobConfig(target, *config);
  }
  deps.toasts.showToast(toastText(succeeded));
}

OwnedTask<> SlamPageController::stopJob(QPointer<SlamDevice> target) {
  if (!target) co_return;
  const auto stopped = co_await target->stopWork();
  // A failed request is a failed stop for the operator, not only a log line.
  const bool succeeded = stopped && *stopped;
  LogUtils::i(controlTag, QStringLiteral("stopWork"),
              stopped ? QStringLiteral("Success ") +
                            (succeeded ? QStringLiteral("true") : QStringLiteral("false"))
                      : QStringLiteral("Failed ") + stopped.error().detail);
  deps.toasts.showToast(toastText(succeeded));
}

void SlamPageController::setJobConfig(QPointer<SlamDevice> target, const SlamJobConfig& config) {
  // Without realtime orientation or a complete projection nothing is written and the operator is
  // not told; the job itself has already started.
  if (!config.realtimeOrientation || !config.projectionConfig ||
      !config.projectionConfig->isComplete()) {
    return;
  }
  orientedWriter->start(std::move(target), *config.projectionConfig);
}

}  // namespace veyrun
