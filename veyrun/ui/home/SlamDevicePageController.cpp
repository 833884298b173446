/*
 * Runs the scanner list page: it mirrors the store's devices, registers this installation with the
 * cloud at most once, refreshes user and calibration data when online, and follows the remaining
 * photo count. onInit connects the listeners and starts the first work, onReady takes the location
 * permission callback, and onShow refreshes after a delay if the page is ready by then. onClose
 * takes the listeners, callbacks and timers away again. Work can still be waiting at that moment,
 * so callbacks and coroutines test the shared `closed` flag before they go on.
 */
#include "ui/home/SlamDevicePageController.h"

#include <QDebug>
#include <QJsonObject>
#include <QPointer>

#include "slam/controllers/CloudHttpClient.h"
#include "slam/controllers/ConnectionController.h"
#include "slam/controllers/SlamDevice.h"
#include "slam/controllers/SlamDeviceStore.h"
#include "slam/controllers/SlamRepository.h"
#include "slam/helper/CalibrationHelper.h"
#include "utils/Detached.h"
#include "utils/location/LocationController.h"
#include "utils/log/LogUtils.h"

namespace veyrun {
namespace {

const QString pageTag = QStringLiteral("SlamDevicePageController");

// The cloud's "data" member of an answer body; null when there is none.
QVariant answerData(const CloudReply& reply) {
  // A body that is not a map converts to an empty map, so it ends as a null value too.
  const QVariant data = reply.data.toMap().value(QStringLiteral("data"));
  return data.isNull() || !data.isValid() ? QVariant() : data;
}

}  // namespace

SlamDevicePageController::SlamDevicePageController(SlamDevicePageDeps deps, QObject* parent)
    : QObject(parent), deps(std::move(deps)) {}

SlamDevicePageController::~SlamDevicePageController() {
  // Does nothing when the page was closed earlier.
  onClose();
}

void SlamDevicePageController::onInit() {
  // Starts once only, and a closed controller cannot be started again.
  if (initialised || closed) return;
  initialised = true;
  LogUtils::i(pageTag, QStringLiteral("onInit"), QStringLiteral("device list started"));
  if (deps.updateFirmware) deps.updateFirmware();
  if (deps.setRemainPhotoCountCallback) {
    deps.setRemainPhotoCountCallback(
        [self = QPointer<SlamDevicePageController>(this)](qint64 count) {
          // The callback is held outside this object: QPointer covers a destroyed controller,
          // `closed` one that is closed but still exists.
          if (self && !self->closed) self->handleUpdateRemainPhotoCount(count);
        });
  }
  repositoryListener = QObject::connect(&deps.repository, &SlamRepository::changed, this,
                                        &SlamDevicePageController::updated);
  deviceListListener =
      QObject::connect(&deps.repository.deviceStore(), &SlamDeviceStore::deviceListChanged, this,
                       &SlamDevicePageController::onDeviceList);
  // The signal reports only later changes, so the list the store already holds is taken over here.
  onDeviceList();
  scheduleRegistrationTick();
  detach(initDataWhenThereIsInternet());
}

void SlamDevicePageController::onReady() {
  if (closed) return;
  deps.location.onPermissionChanged = [self = QPointer<SlamDevicePageController>(this)] {
    if (self && !self->closed) self->handleLocationPermissionChange();
  };
  // Records that the permission callback is ours: onClose clears it only then, and the onShow
  // timer does its work only then.
  ready = true;
}

void SlamDevicePageController::onClose() {
  if (closed) return;
  closed = true;
  QObject::disconnect(repositoryListener);
  QObject::disconnect(deviceListListener);
  // Nothing this controller started may call it once it is gone.
  if (initialised && deps.setRemainPhotoCountCallback) deps.setRemainPhotoCountCallback({});
  if (ready) deps.location.onPermissionChanged = {};
  cancelTimer(registrationTimer);
  cancelTimer(retryTimer);
  cancelTimer(showTimer);
}

void SlamDevicePageController::onShow() {
  if (closed) return;
  // Showing the page again within the delay restarts it, so only the last show does the refresh.
  cancelTimer(showTimer);
  showTimer = deps.timers.startSingleShot(showDelay, [this] {
    showTimer.reset();
    qInfo().noquote() << "SlamDevicePageController onShow";
    // Tested when the timer fires, so an onReady that comes during the delay is early enough.
    if (!ready) return;
    if (deps.updateFirmware) deps.updateFirmware();
    // The lambda captures nothing and takes the repository as a parameter. The lambda object is
    // gone after this statement, while the coroutine may still be waiting; captures would dangle,
    // parameters live in the coroutine's frame.
    detach([](SlamRepository& repository) -> QCoro::Task<> {
      static_cast<void>(co_await repository.validateOnWifi());
    }(deps.repository));
    handleLocationPermissionChange();
  });
}

void SlamDevicePageController::onHide() {
  qInfo().noquote() << "SlamDevicePageController onHide";
}

QList<QObject*> SlamDevicePageController::deviceObjects() const {
  QList<QObject*> objects;
  objects.reserve(state.devices.size());
  // Plain pointers only: state.devices keeps the owning ones.
  for (const auto& device : state.devices) objects.append(device.get());
  return objects;
}

void SlamDevicePageController::setState(State next) {
  if (next == state) return;
  state = std::move(next);
  emit devicesChanged();
}

void SlamDevicePageController::onDeviceList() {
  // `reloads` goes up by one on each call, even when the same devices come back, so the new state
  // differs from the old in that field.
  setState({.devices = deps.repository.deviceStore().deviceList(), .reloads = state.reloads + 1});
  if (!deps.calibration) return;
  static_cast<void>(shareDeviceList(deps.calibration()));
}

OwnedTask<> SlamDevicePageController::shareDeviceList(QCoro::Task<CalibrationHelper*> found) {
  CalibrationHelper* helper = co_await std::move(found);
  // Read after the wait, so the helper gets the list as it is now, not as it was when the lookup
  // began.
  if (helper) helper->setDeviceList(state.devices);
}

void SlamDevicePageController::scheduleRegistrationTick() {
  registrationTimer = deps.timers.startSingleShot(registrationTick, [this] {
    // Emptied before the tick runs, because the tick may store a new timer here; emptying it
    // afterwards would lose that handle and onClose could not cancel it.
    registrationTimer.reset();
    onRegistrationTick();
  });
}

void SlamDevicePageController::onRegistrationTick() {
  // A missing provider counts as no id yet, and the tick is scheduled again.
  const std::optional<QString> id = deps.installationId ? deps.installationId() : std::nullopt;
  // Until the network check has answered, `online` is only a guess: the tick waits for the
  // answer, so a slow network service does not cost the run its registration.
  if (!id || !deps.connection.onlineKnown()) {
    scheduleRegistrationTick();
    return;
  }
  // At most once per controller: offline at this moment means no registration by it.
  if (deps.connection.online()) detach(checkDeviceOnline(*id));
  qInfo().noquote() << "timer check wifi";
}

OwnedTask<> SlamDevicePageController::initDataWhenThereIsInternet() {
  ConnectionController& connection = deps.connection;
  // This wait can outlast the page, hence the test of `closed` before a timer is armed.
  const bool online = co_await connection.getOnline();
  if (closed) co_return;
  if (!online) {
    retryTimer = deps.timers.startSingleShot(offlineRetry, bound([this] {
                                               if (closed) return;
                                               // Emptied before the next attempt, which arms a new
                                               // timer if it is still offline. The attempts repeat
                                               // until one finds the network or the page closes.
                                               retryTimer.reset();
                                               detach(initDataWhenThereIsInternet());
                                             }));
    co_return;
  }
  co_await refreshOnline();
}

OwnedTask<> SlamDevicePageController::refreshOnline() {
  const QString operation = QStringLiteral("initDataWhenThereIsInternet");
  SlamDeviceStore& store = deps.repository.deviceStore();
  // The upload comes first, and its failure ends the refresh: neither the user nor the calibration
  // is asked for then.
  const auto uploaded = co_await store.uploadSlamDevicesInfo();
  if (!uploaded) {
    LogUtils::i(pageTag, operation,
                QStringLiteral("获取最新版本信息:") + QStringLiteral("device info not written ") +
                    uploaded.error().detail);
    co_return;
  }
  if (closed) co_return;
  co_await getUserInfo();
  if (closed) co_return;
  if (deps.calibration) {
    CalibrationHelper* helper = co_await deps.calibration();
    // The lookup may answer null, in which case the calibration update is skipped.
    if (helper) co_await helper->update();
  }
  LogUtils::i(pageTag, operation, QStringLiteral("获取最新版本信息"));
}

OwnedTask<> SlamDevicePageController::getUserInfo() {
  if (!deps.currentUser) co_return;
  // Only tells whether someone is signed in, to spare the request otherwise; the merge below uses
  // a newer value.
  const std::optional<User> before = deps.currentUser();
  if (!before) co_return;
  const QString operation = QStringLiteral("getUserInfo");
  const QString path = QStringLiteral("/api/system/user/info");
  const CloudReply reply = co_await deps.cloud.post(path, QVariantMap());
  const QVariant data = answerData(reply);
  // Anything but an object in "data" counts as a failure, a successful answer without data
  // included.
  if (!reply.isSuccess || data.typeId() != QMetaType::QVariantMap) {
    // The answer's data never holds the token: the cloud sends it only with a sign-in.
    LogUtils::i(pageTag, operation, QStringLiteral("获取用户信息失败, ") + reply.message);
    co_return;
  }
  if (closed) co_return;
  // The user may have changed while the request ran: merge into the current one.
  const std::optional<User> current = deps.currentUser();
  // After a sign-out during the request there is nobody to merge into, and the old user is not
  // brought back.
  if (!current) co_return;
  const User fresh = User::fromAirportData(QJsonObject::fromVariantMap(data.toMap()));
  const User merged = current->copyWith(fresh);
  deps.setUser(merged);
  LogUtils::i(pageTag, operation, QStringLiteral("获取用户信息成功, ") + merged.toString());
}

// The serial is taken by value: the caller's copy is gone while this coroutine still waits for the
// cloud.
OwnedTask<> SlamDevicePageController::checkDeviceOnline(QString id) {
  if (!deps.connection.online()) co_return;
  CloudHttpClient& cloud = deps.cloud;
  // Named first: GCC 12 cannot keep a literal's array in an awaited call's arguments.
  const QString path = QStringLiteral("/api/device/slam/info");
  QVariantMap query;
  query.insert(QStringLiteral("serial_no"), id);
  const CloudReply known = co_await cloud.get(path, query);
  // Success with data means the cloud knows this serial. Success without data means it does not,
  // and the save below follows.
  if (known.isSuccess && !answerData(known).isNull()) co_return;
  if (!known.isSuccess) {
    LogUtils::e(pageTag, QStringLiteral("checkDeviceOnline"),
                QStringLiteral("获取设备在网状态失败, ") + known.message);
  }
  // Also reached when the query itself failed; the save is then tried without knowing whether a
  // record exists.
  static_cast<void>(co_await saveDeviceOnline(id));
}

OwnedTask<bool> SlamDevicePageController::saveDeviceOnline(QString id) {
  const QString path = QStringLiteral("/api/device/slam/save");
  QVariantMap params;
  params.insert(QStringLiteral("serial_no"), id);
  params.insert(QStringLiteral("device_type_name"), QStringLiteral("VEYRUN"));
  const CloudReply saved = co_await deps.cloud.post(path, params);
  if (!saved.isSuccess) {
    LogUtils::e(pageTag, QStringLiteral("checkDeviceOnline"),
                QStringLiteral("获取设备在网状态失败, ") + saved.message);
    qInfo().noquote() << "checkDeviceOnline failed:" << saved.message;
  }
  co_return saved.isSuccess;
}

// Shows or removes the photo notice only when the count crosses between none and some, but
// publishes every count. After 3, a 2 is just published; 0 removes the notice and publishes 0; a
// second 0 only publishes; 5 shows the notice again.
void SlamDevicePageController::handleUpdateRemainPhotoCount(qint64 count) {
  const QString operation = QStringLiteral("handleUpdateRemainPhotoCount");
  qint64 published = count;
  if (count < 1) {
    if (count != lastRemain) {
      LogUtils::i(pageTag, operation, QStringLiteral("更新数量为") + QString::number(count));
      if (deps.removePhotoStatus) deps.removePhotoStatus();
      LogUtils::i(pageTag, operation,
                  QStringLiteral("关闭剩余照片数量弹窗，当前：") + QString::number(count) +
                      QStringLiteral(" 张"));
    }
    // Counts below zero are published as 0.
    published = 0;
  } else if (lastRemain < 1) {
    LogUtils::i(pageTag, operation,
                QStringLiteral("打开剩余照片数量弹窗，当前：") + QString::number(count) +
                    QStringLiteral(" 张"));
    if (deps.showPhotoStatus) deps.showPhotoStatus();
  }
  if (deps.publishRemainPhotoCount) deps.publishRemainPhotoCount(static_cast<int>(published));
  // Keeps the raw count, not the published one, so -1 after 0 still counts as a change.
  lastRemain = count;
}

void SlamDevicePageController::handleLocationPermissionChange() {
  // Takes the controller as a parameter for the same reason as the coroutine in onShow.
  detach([](LocationController& location) -> QCoro::Task<> {
    static_cast<void>(co_await location.getUsable());
  }(deps.location));
}

void SlamDevicePageController::cancelTimer(std::optional<TimerSource::Handle>& handle) {
  if (handle) deps.timers.cancel(*handle);
  // Emptied after cancelling, so a second call for the same timer does nothing.
  handle.reset();
}

}  // namespace veyrun
