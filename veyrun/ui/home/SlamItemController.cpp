/*
 * Opens one scanner from its card on the device grid and keeps the card's checking and reachable
 * flags current. A press passes the throttle and the location gate; openDevice then numbers an
 * attempt and detaches runAttempt, which holds its own copy of the service references and the
 * device and so can go on after the entry is gone. The attempt reports back through endAttempt,
 * where its number tells whether it is still the latest. Both flags change through setState alone.
 * onInit subscribes to the network, discovery and link signals, and onClose ends the subscriptions
 * and the guard timer.
 */
#include "ui/home/SlamItemController.h"

#include <QDebug>
#include <QPointer>

#include "app/Messages.h"
#include "flavors/FlavorExt.h"
#include "slam/controllers/ConnectionController.h"
#include "slam/controllers/SlamDevice.h"
#include "slam/controllers/SlamRepository.h"
#include "slam/controllers/ToastLayer.h"
#include "slam/helper/CalibrationHelper.h"
#include "slam/service/SlamDeviceManager.h"
#include "utils/Detached.h"
#include "utils/Throttle.h"
#include "utils/location/LocationController.h"
#include "utils/log/LogUtils.h"
#include "widgets/dialog/OvDialog.h"

namespace veyrun {
namespace {

const QString homeTag = QStringLiteral("HomePage");
const QString managerTag = QStringLiteral("SlamManager");
const QString connectOperation = QStringLiteral("connectDevice");

// The English text is read as UTF-8 because one of them, "Reasons：", holds a full-width colon that
// Latin-1 would garble.
QString itemText(const char* key, const char* english) {
  return Messages::text(QString::fromLatin1(key), QString::fromUtf8(english));
}

QString notConnectedText() {
  return itemText("toastDeviceIsNotConnected", "No connected device");
}

// A serial the scanner still has to give: none, empty, or the scanner's "null".
bool serialMissing(const std::optional<QString>& sn) {
  return !sn || sn->isEmpty() || *sn == QLatin1String("null");
}

void logCalibrationFailure(const QString& serial) {
  LogUtils::e(homeTag, QStringLiteral("getDeviceStatus"),
              serial + QStringLiteral(" 标定文件下载失败"));
}

}  // namespace

SlamItemController::SlamItemController(SlamItemDeps deps, std::shared_ptr<SlamDevice> device,
                                       QObject* parent)
    : SlamItemCard(parent), deps(std::move(deps)), slam(std::move(device)) {}

// The guard timer's callback holds `this`, so it must not outlive the entry; after an earlier
// onClose this call does nothing.
SlamItemController::~SlamItemController() {
  onClose();
}

void SlamItemController::onInit() {
  if (initialised || closed) return;
  initialised = true;
  // onInit starts no check of its own: isReachable stays false until one of these two signals
  // brings an answer.
  networkListener = connect(&deps.connection, &ConnectionController::changed, this,
                            [this] { detach(checkNetwork()); });
  deviceListSubscription = connect(&deps.discovery, &SlamDeviceManager::slamChanged, this,
                                   [this] { detach(checkNetwork()); });
  if (slam) {
    // isConnected reads the device directly and is not part of State, so the device's signal is
    // passed on to make the card read it again.
    linkListener = connect(slam.get(), &SlamDevice::connectStateChanged, this,
                           &SlamItemController::stateChanged);
  }
}

void SlamItemController::onClose() {
  if (closed) return;
  closed = true;
  disconnect(networkListener);
  disconnect(deviceListSubscription);
  disconnect(linkListener);
  if (checkTimer) deps.timers.cancel(*checkTimer);
  checkTimer.reset();
}

bool SlamItemController::isConnected() const {
  return slam && slam->isConnected();
}

QString SlamItemController::nameText() const {
  if (!slam) return {};
  // An unset and an empty name both fall back to the SSID; with neither, the text is empty.
  if (slam->name && !slam->name->isEmpty()) return *slam->name;
  return slam->ssid.value_or(QString());
}

QString SlamItemController::idText() const {
  return QStringLiteral("ID：") + sn();
}

QString SlamItemController::sn() const {
  return slam ? slam->sn.value_or(QString()) : QString();
}

QString SlamItemController::picture() const {
  if (!slam) return {};
  return FlavorExt::getSlamDeviceImage(slam->deviceType()).value_or(QString());
}

QString SlamItemController::deviceId() const {
  return slam ? slam->id() : QString();
}

OwnedTask<> SlamItemController::checkNetwork() {
  // The local share keeps the device alive while the awaited call works with its raw pointer.
  std::shared_ptr<SlamDevice> device = slam;
  ConnectionController& connection = deps.connection;
  const bool onItsWifi = co_await connection.isConnectingCurrentDevice(device.get());
  if (closed) co_return;
  bool found = onItsWifi;
  const QString serial = sn();
  // One of two signs is enough: this machine is on the scanner's Wi-Fi, or discovery lists its
  // serial. An unknown serial is empty and must not match a listed device whose serial is empty
  // too.
  for (const SlamNetworkDevice& listed : deps.discovery.slamDevices()) {
    if (!serial.isEmpty() && listed.serial == serial) found = true;
  }
  // Copied after the wait, so a checking flag that changed meanwhile is kept.
  State next = state;
  next.reachable = found;
  setState(next);
}

void SlamItemController::press() {
  if (closed || state.checking) return;
  // The key is the same for all entries and the throttle is shared, so taps on two different cards
  // within 500 ms count as one. A press dropped by the line above never reaches the throttle.
  if (!deps.throttle.accept(QString::fromLatin1(throttleKey), throttleWindow)) return;
  detach(gateThenOpen());
}

// With permissionOnly the answer is awaited here and a refusal opens nothing; otherwise the
// location controller gets openDevice as a callback. Both ways test `closed` again, since the
// entry may close while the user decides.
OwnedTask<> SlamItemController::gateThenOpen() {
  LocationController& location = deps.location;
  if (deps.gate == SlamItemLocationGate::permissionOnly) {
    const bool granted = co_await location.getPermission();
    if (granted && !closed) openDevice();
    co_return;
  }
  // Named before the wait: GCC 12 destroys a closure temporary of a co_await expression twice.
  LocationController::Callback open = bound([this] {
    if (!closed) openDevice();
  });
  co_await location.requestPermission(std::move(open));
}

void SlamItemController::openDevice() {
  // press() tests this too, but the flag is set only below, after the gate: two taps 600 ms apart
  // can both wait on one permission question and both arrive here.
  if (state.checking) {
    LogUtils::i(homeTag, connectOperation, QStringLiteral("校验设备状态中，忽略本次。"));
    return;
  }
  LogUtils::i(homeTag, connectOperation, sn() + QStringLiteral(" 点击设备..."));
  setChecking(true);
  if (checkTimer) deps.timers.cancel(*checkTimer);
  // From here on an older attempt's number no longer matches, so neither its end nor its guard can
  // touch this one. The guard is armed before the attempt starts because a QCoro task runs at once
  // up to its first suspension and may already reach endAttempt inside the detach call.
  const std::uint64_t number = ++attempts;
  // A hanging step keeps its attempt running; the entry is released all the same.
  checkTimer = deps.timers.startSingleShot(checkGuard, [this, number] {
    checkTimer.reset();
    if (number == attempts) setChecking(false);
  });
  detach(runAttempt(this, number, deps, slam));
}

// Attempt 1 hangs, the guard clears the flag after 30 s and a press starts attempt 2; when 1 ends
// at last, 1 != 2 and the timer and flag of 2 stay. With no newer press the number still matches,
// but the timer is gone and the flag already false, so nothing changes.
void SlamItemController::endAttempt(std::uint64_t number) {
  // A released attempt that ends late leaves a newer one running.
  if (number != attempts) return;
  if (checkTimer) deps.timers.cancel(*checkTimer);
  checkTimer.reset();
  setChecking(false);
}

void SlamItemController::setState(State next) {
  if (next == state) return;
  // Stored before the signal, because receivers read the new values through the getters while it
  // is being emitted.
  state = next;
  emit stateChanged();
}

void SlamItemController::setChecking(bool next) {
  State changed = state;
  changed.checking = next;
  setState(changed);
}

// Static and with by-value parameters, which live in the coroutine's frame: nothing here reads the
// entry's members. `self` turns null when the entry is destroyed and is used only at the end.
QCoro::Task<> SlamItemController::runAttempt(QPointer<SlamItemController> self,
                                             std::uint64_t number, SlamItemDeps deps,
                                             std::shared_ptr<SlamDevice> device) {
  const QString serial = device->sn.value_or(QString());
  LogUtils::i(homeTag, connectOperation,
              QStringLiteral("\n") + serial + QStringLiteral(",\n当前连接wifi: ") +
                  deps.connection.currentWifi().value_or(QString()) + QStringLiteral(",\nSSID: ") +
                  device->ssid.value_or(QString()));
  std::optional<QString> failure;
  // A scanner already at work goes straight to its page, past the calibration download and the
  // checks of performAction. The text set here goes only to the log.
  if (device->state == DeviceState::Working) {
    co_await toDeviceStatePage(deps, device);
    failure = QStringLiteral("Device is working");
  } else {
    const bool onScanner = co_await deps.connection.isConnectingSlamDevice();
    if (!onScanner && deps.calibration) {
      auto found = deps.calibration();
      CalibrationHelper* helper = co_await std::move(found);
      if (helper) {
        ToastLayer& toasts = deps.toasts;
        // A refusal is shown and the attempt goes on; an unreachable cloud is only logged.
        std::function<void()> refused = [&toasts, serial] {
          toasts.showToast(itemText("toastDeviceUpgradingCalibFileDownloadFail",
                                    "Calibration file failed to download, please try again later"));
          logCalibrationFailure(serial);
        };
        const auto downloaded = co_await helper->downloadFromServer(serial, std::move(refused));
        if (!downloaded) logCalibrationFailure(serial);
      }
    }
    failure = co_await performAction(deps, device);
  }
  if (failure) {
    LogUtils::e(homeTag, connectOperation, QStringLiteral("\n校验设备状态失败: ") + *failure);
  }
  if (self) self->endAttempt(number);
}

// Gives the reason for the log when a check fails, none otherwise. None does not mean a page
// opened: an unconnected device also returns it after showDeviceConnect, whatever came of the
// connecting.
QCoro::Task<std::optional<QString>> SlamItemController::performAction(
    SlamItemDeps deps, std::shared_ptr<SlamDevice> device) {
  if (device->isConnected()) co_return co_await checkAndToDevicePage(deps, device);
  LogUtils::i(managerTag, QStringLiteral("validateDeviceStatus"),
              device->sn.value_or(QString()) + QStringLiteral(" 设备未连接"));
  co_await showDeviceConnect(deps, device);
  co_return std::nullopt;
}

// Only sorvik and pellar are connected from here; for the other models the user just sees the
// notice that no device is connected.
QCoro::Task<> SlamItemController::showDeviceConnect(SlamItemDeps deps,
                                                    std::shared_ptr<SlamDevice> device) {
  const SlamDeviceType model = device->deviceType();
  if (model == SlamDeviceType::sorvik || model == SlamDeviceType::pellar) {
    // Once the link is up the repository marks the device connected; a later press opens it.
    static_cast<void>(co_await device->connect());
    co_return;
  }
  deps.toasts.showToast(notConnectedText());
}

// The order is serial, work status, clock, link, page. The first failed step tells the user and
// returns its text, so the page is pushed only after all of them passed.
QCoro::Task<std::optional<QString>> SlamItemController::checkAndToDevicePage(
    SlamItemDeps deps, std::shared_ptr<SlamDevice> device) {
  if (serialMissing(device->sn)) {
    // The scanner's "null" is no serial: it must be read again.
    device->sn.reset();
    static_cast<void>(co_await device->getSnCode());
    // The call's own result is dropped; what counts is whether the device now holds a usable
    // serial.
    if (serialMissing(device->sn)) {
      const QString text =
          itemText("dialogDeviceStateErrorSn", "Failed to get device serial number");
      deps.toasts.showToast(text);
      co_return text;
    }
  }
  static_cast<void>(co_await device->getWorkStatus());
  // Read after the status request, so a scanner found working keeps its clock untouched and skips
  // the sync.
  if (device->state != DeviceState::Working) {
    const bool synced = co_await device->syncInternetTime();
    if (!synced) {
      const QString text = itemText("deviceInfoErrorSystemSyncTime", "System: Synchronizing time");
      deps.toasts.showToast(text);
      co_return text;
    }
  }
  // performAction saw the link up, but it may have dropped during the waits above.
  if (!device->isConnected()) {
    handleConnectionError(deps, *device);
    co_return QStringLiteral("Device status validation failed: connection error");
  }
  co_await toDeviceStatePage(deps, device);
  co_return std::nullopt;
}

// Does not stop on trouble: without a link the user gets a toast, failed status reads are only
// logged, and the page is pushed all the same. The Working branch of runAttempt comes here without
// a link check.
QCoro::Task<> SlamItemController::toDeviceStatePage(SlamItemDeps deps,
                                                    std::shared_ptr<SlamDevice> device) {
  if (!device->isConnected()) deps.toasts.showToast(notConnectedText());
  const auto work = co_await device->getWorkStatus();
  if (!work) qInfo().noquote() << "get error status error " << work.error().detail;
  const auto errors = co_await device->getErrorStatus();
  if (!errors) qInfo().noquote() << "get error status error " << errors.error().detail;
  // Calling an empty std::function would throw. The route's argument is a bare QObject pointer and
  // keeps nothing alive; the shared pointer goes to the repository below.
  if (deps.pushRoute) {
    deps.pushRoute(QStringLiteral("/slam"), QVariant::fromValue<QObject*>(device.get()));
  }
  LogUtils::i(managerTag, connectOperation,
              device->sn.value_or(QString()) + QStringLiteral(" 连接设备成功"));
  deps.repository.setCurrentDevice(device);
}

void SlamItemController::handleConnectionError(SlamItemDeps& deps, const SlamDevice& device) {
  LogUtils::i(managerTag, QStringLiteral("_handleConnectionError"), QStringLiteral("called"));
  const QStringList& reasons = device.connectFailReasons();
  QString content;
  QString logged;
  if (!reasons.isEmpty()) {
    content = itemText("connectPellarFailFor", "Reasons：") + QLatin1Char('\n');
    // Reasons "a" and "b" give the dialog "1. a;" and "2. b;" on lines of their own and the log
    // "1. a;2. b;" on one.
    for (int index = 0; index < reasons.size(); ++index) {
      const QString line =
          QString::number(index + 1) + QStringLiteral(". ") + reasons[index] + QLatin1Char(';');
      content += line + QLatin1Char('\n');
      logged += line;
    }
    LogUtils::i(managerTag, QStringLiteral("_handleConnectionError"),
                QStringLiteral("reasons: ") + logged);
  } else {
    content = itemText("dialogDeviceStateErrorConnect",
                       "Failed to get current state of the device, please try again later");
  }
  BaseDialogOptions options;
  options.title = itemText("dialogDeviceStateError", "Connection Failed");
  options.content = content;
  // Both buttons only close the dialog; nothing is retried.
  options.onConfirm = [](BaseDialog& dialog) { dialog.close(); };
  options.onCancel = [](BaseDialog& dialog) { dialog.close(); };
  // The queue keeps one of this type: repeated failures show one dialog.
  static_cast<void>(deps.dialogs.showBaseDialog(DialogType::connectionError, std::move(options)));
}

}  // namespace veyrun
