#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include "slam/controllers/ControlError.h"
#include "slam/controllers/SlamControlContext.h"
#include "slam/controllers/StatusStream.h"
#include "slam/models/BaseSlamDevice.h"
#include "slam/models/CameraType.h"
#include "slam/models/JsonReader.h"
#include "slam/models/MappingStatus.h"
#include "slam/models/SdkStatus.h"
#include "slam/models/SlamConnectErrorState.h"
#include "slam/models/SlamDeviceType.h"
#include "slam/models/SlamRecordPoint.h"
#include "slam/models/SlamTakeCareInfo.h"
#include "slam/models/SlamTime.h"
#include "slam/models/StorageStatus.h"
#include "slam/models/SyncErrorType.h"
#include "slam/service/ResultData.h"
#include "slam/src/protocol/DeviceNotification.h"
#include "slam/src/protocol/SlamRpc.h"
#include "utils/Observable.h"

namespace veyrun {

class SlamApi;
class SlamVersionInfo;

// The live controller of one known scanner: its links, connection state and latest status,
// and the request path every model shares. Abstract: the model controllers supply the API
// service and the model's operations. Built only by SlamControllerFactory, which also starts
// the watch of `connectState`. UI thread only; the context must outlive the device.
class SlamDevice : public QObject, public BaseSlamDevice {
  Q_OBJECT

 public:
  // One request of the device's API service; nothing when it gave no result.
  using ApiCall = std::function<QCoro::Task<std::optional<ResultData>>()>;
  // How often `send` may issue one request. A request that changes the scanner's state (the
  // start or end of a job) goes out once: a lost answer cannot say whether the scanner acted
  // on it, so its caller reads the work status instead of asking again.
  enum class Attempts { withRetries, once };

  ~SlamDevice() override;

  [[nodiscard]] const QString& tag() const { return deviceTag; }
  [[nodiscard]] const QString& id() const { return deviceId; }
  [[nodiscard]] const std::optional<StorageStatus>& storageStatus() const { return storage; }
  [[nodiscard]] std::optional<qint64> version() const { return mainVersion; }
  [[nodiscard]] const QStringList& connectFailReasons() const { return failReasons; }
  [[nodiscard]] SlamRpc* rpc() const { return link.data(); }
  [[nodiscard]] int failCount() const { return failures; }
  [[nodiscard]] const std::optional<SlamTakeCareInfo>& takeCareInfo() const { return takeCare; }
  [[nodiscard]] const std::optional<QDateTime>& lastSyncTime() const { return syncedAt; }
  [[nodiscard]] SlamConnectErrorState connectState() const { return linkState; }
  // Notifies when the value changes; the first value set after construction always notifies.
  void setConnectState(SlamConnectErrorState next);
  [[nodiscard]] StatusStream& statusStream() { return statusValues; }
  [[nodiscard]] const StatusStream::Value& status() const { return statusValues.latest(); }
  [[nodiscard]] bool isConnected() const { return linkState == SlamConnectErrorState::connected; }
  [[nodiscard]] virtual SlamDeviceType deviceType() const = 0;
  // The model's API service, for the screens that call the scanner's RTK operations.
  [[nodiscard]] SlamApi& apiService() { return slamApi(); }

  // Points the API service at `address` (a text that is no IP address counts as none, which
  // is the generation's default host). A given address also takes the pool's link of that
  // host unless the device is linked to it already; none keeps the current link.
  void setIp(const std::optional<QString>& address);
  // Takes a link counted for this device by the pool (obtainRpc) and starts it; the previous
  // link goes back to the pool, or is disconnected when the device has no pool.
  void setRpc(SlamRpc& next);

  // Runs one request with up to three attempts and a jittered back-off (about 400 ms, then
  // 800 ms). A success returns its result. When every attempt failed with a failure text
  // (the scanner's message, "Request No Response" or "Request Failed") the error carries that
  // text (requestFailed); an empty scanner message, or an exception that is no request
  // failure (never retried), returns a code-1 result without data instead. With
  // Attempts::once the first attempt is the last.
  [[nodiscard]] QCoro::Task<ControlResult<ResultData>> send(
      ApiCall call, Attempts attempts = Attempts::withRetries);
  // Counts failures, marks the device connected on a success, and writes the device-log line
  // of the request tagged `operationTag`.
  void processResult(const ResultData& result, const QString& operationTag);
  // True when the computer is on the scanner's Wi-Fi afterwards (joined when it was not).
  [[nodiscard]] QCoro::Task<bool> connect();

  // The factory's second step: delivers the current `connectState` at once (so the model's
  // `onDisconnected` runs) and follows every later change. Once per device.
  void startWatching();

  // The address of the API service, or the generation's default address.
  [[nodiscard]] virtual QString ip() const = 0;
  [[nodiscard]] virtual QCoro::Task<ControlResult<void>> onConnected() = 0;
  // Clears the model's cached states, then runs `disconnectedBase`.
  [[nodiscard]] virtual QCoro::Task<> onDisconnected() = 0;
  virtual void onNotification(const DeviceNotification& notification) = 0;
  [[nodiscard]] virtual QCoro::Task<> saveDeviceStatus() = 0;
  [[nodiscard]] virtual QCoro::Task<ControlResult<std::optional<qint64>>> getVersion(
      bool force = false) = 0;
  [[nodiscard]] virtual QCoro::Task<ControlResult<std::optional<QString>>> getSnCode() = 0;
  [[nodiscard]] virtual QCoro::Task<ControlResult<std::optional<qint64>>> getWorkStatus() = 0;
  [[nodiscard]] virtual QCoro::Task<ControlResult<bool>> startWork() = 0;
  [[nodiscard]] virtual QCoro::Task<ControlResult<bool>> stopWork() = 0;
  // 1 starts the point-cloud sending, anything else stops it.
  [[nodiscard]] virtual QCoro::Task<ControlResult<bool>> setCloudPointStatus(int status);
  [[nodiscard]] virtual QCoro::Task<ControlResult<StatusStream::Value>> getErrorStatus() = 0;
  // The texts of the latest status's error entries.
  [[nodiscard]] virtual QStringList errors() const = 0;
  [[nodiscard]] virtual QCoro::Task<ControlResult<std::optional<StorageStatus>>>
  getStorageStatus() = 0;
  [[nodiscard]] virtual QCoro::Task<ControlResult<std::optional<SdkStatus>>> getSdkStatus() = 0;
  [[nodiscard]] virtual QCoro::Task<ControlResult<std::optional<bool>>> getIsCameraOn() = 0;
  [[nodiscard]] virtual QCoro::Task<ControlResult<bool>> setRotateSpeed(double speed) = 0;
  [[nodiscard]] virtual QCoro::Task<ControlResult<bool>> capture(
      std::optional<CameraType> camera) = 0;
  [[nodiscard]] virtual QCoro::Task<ControlResult<std::optional<bool>>> getRecordPointStatus() = 0;
  [[nodiscard]] virtual QCoro::Task<ControlResult<bool>> openRecordPoint() = 0;
  [[nodiscard]] virtual QCoro::Task<ControlResult<bool>> recordPoint() = 0;
  [[nodiscard]] virtual QCoro::Task<ControlResult<bool>> setRecordPointName(int index,
                                                                            QString name);
  [[nodiscard]] virtual QCoro::Task<bool> setWifiCountryMode(QString code, int mode) = 0;
  [[nodiscard]] virtual QCoro::Task<ControlResult<bool>> isUpgradeNeeded() = 0;
  // The model's version record once read; null before.
  [[nodiscard]] virtual const SlamVersionInfo* versionInfo() const = 0;

  // The scanner's clock. True when the clock was written, or written at most 3 s before `time`.
  // False while the scanner works; otherwise the state becomes Initiating first.
  [[nodiscard]] QCoro::Task<bool> syncTime(QDateTime time, QString zone);
  // Writes network time (the local clock without it) and a zone the scanner knows, unless the
  // scanner is within 30 s of it in the same zone. Fails with the kind of the failure.
  [[nodiscard]] QCoro::Task<Result<bool, SyncErrorType>> syncTimeWithNtp();
  // syncTimeWithNtp as a screen asks for it when a scanner is opened: each failure is a result,
  // two of them with a dialog.
  [[nodiscard]] QCoro::Task<bool> syncInternetTime();
  [[nodiscard]] QCoro::Task<std::optional<SlamTime>> getSystemTime();
  // The computer's IANA zone when the scanner knows it, else its "Etc/GMT" form.
  [[nodiscard]] QCoro::Task<QString> getSupportedTimezone();
  // None when the version is unknown or too old, or the answer is no boolean.
  [[nodiscard]] QCoro::Task<std::optional<bool>> existsTimezone(QString zone);
  [[nodiscard]] QCoro::Task<RecordResult<std::optional<MappingStatus>>> getRealMappingInfo();
  // The remote folder of the running project on the scanner's file service.
  [[nodiscard]] QCoro::Task<std::optional<QString>> getCurrentProjectPath();

  // Record points. The list is none when the version is unknown or too old, empty when the
  // request failed, and an error when the answer does not read as points.
  [[nodiscard]] QCoro::Task<ControlResult<std::optional<std::vector<SlamRecordPoint>>>>
  getRecordPointList();
  [[nodiscard]] QCoro::Task<std::optional<QJsonObject>> recordPointByType(SlamRecordPointType type,
                                                                          QString name);
  [[nodiscard]] QCoro::Task<std::optional<QJsonObject>> recordPointWithOnlyName(QString name);
  // True when the scanner reports status 1; none when the version is unknown or too old.
  [[nodiscard]] QCoro::Task<std::optional<bool>> removeRecordPoint(int index);

 signals:
  void connectStateChanged(veyrun::SlamConnectErrorState state);

 protected:
  SlamDevice(const BaseSlamDevice& record, SlamControlContext& context);

  [[nodiscard]] virtual SlamApi& slamApi() = 0;
  [[nodiscard]] virtual const SlamApi& slamApi() const = 0;
  // The base part of onDisconnected: none on the status stream, then the device-info entry.
  [[nodiscard]] QCoro::Task<> disconnectedBase();
  // One request of the model's API service. Requests are built as named locals before they
  // are awaited: GCC 12 destroys a closure temporary of a co_await expression twice.
  using ApiRequest = std::function<QCoro::Task<ResultData>()>;
  // When an answer's data is read as a record: only on a success, or whenever it has data.
  enum class ReadWhen { success, anyData };

  // `send` of one API request, then `processResult` under `operationTag`.
  [[nodiscard]] QCoro::Task<ControlResult<ResultData>> request(
      QString operationTag, ApiRequest call, Attempts attempts = Attempts::withRetries);
  // `request`, then whether the scanner reported success.
  [[nodiscard]] QCoro::Task<ControlResult<bool>> requestSucceeded(QString operationTag,
                                                                  ApiRequest call);
  // One request whose data is read with `map` into `slot`; the slot as it stands afterwards.
  // A failed request or data that does not read as the record leaves the slot as it was.
  template <class T>
  [[nodiscard]] QCoro::Task<ControlResult<std::optional<T>>> fetchRecord(
      QString operationTag, ApiRequest call, RecordResult<T> (*map)(const QJsonObject&),
      std::optional<T>& slot, ReadWhen when = ReadWhen::success) {
    const auto answer = co_await request(std::move(operationTag), std::move(call));
    if (!answer) co_return passOn(answer);
    if (answer->data && (when == ReadWhen::anyData || answer->isSuccess())) {
      auto read = recordOf<T>(*answer->data, map);
      if (!read) co_return passOn(read);
      slot = std::move(*read);
    }
    co_return copyOf(slot);
  }
  // Reads a version answer's data as the model's record and keeps it; its main version.
  using VersionReader = std::function<ControlResult<std::optional<qint64>>(const QJsonObject&)>;
  // The known version without a request unless `force`; an answer with data goes through
  // `take`, whose main version is kept.
  [[nodiscard]] QCoro::Task<ControlResult<std::optional<qint64>>> fetchVersion(bool force,
                                                                               VersionReader take);
  // syncTime with the request's failure kept apart from a refusal.
  [[nodiscard]] QCoro::Task<ControlResult<bool>> writeClock(QDateTime time, QString zone);
  // A capture of `camera` (a camera's name or "all"): true for a success whose "status" is 1.
  [[nodiscard]] QCoro::Task<ControlResult<bool>> captureWith(QString camera);

  // The fields every model's saved device information has: the type text, the ids, the
  // serial, the main version under `versionKey` and the last known position.
  [[nodiscard]] QJsonObject infoEntry(const QString& typeText, const QString& versionKey) const;
  // Writes `entry` into "deviceInfoList"; the log line of a success starts with `logPrefix`.
  [[nodiscard]] QCoro::Task<> writeInfoEntry(QJsonObject entry, QString logPrefix);

  // GCC 12 moves a member named by co_return as if it were a local; the caches must stay.
  template <class T>
  [[nodiscard]] static T copyOf(const T& cached) {
    return cached;
  }
  template <class T>
  [[nodiscard]] static tl::unexpected<Error<ControlErrorCode>> passOn(
      const ControlResult<T>& result) {
    return tl::unexpected(result.error());
  }
  // A successful answer's data as the object a record is read from.
  [[nodiscard]] static ControlResult<QJsonObject> objectData(const QJsonValue& data);
  // The record of an answer's data, which must be an object.
  template <class T>
  [[nodiscard]] static ControlResult<T> recordOf(const QJsonValue& data,
                                                 RecordResult<T> (*map)(const QJsonObject&)) {
    const auto object = objectData(data);
    if (!object) return passOn(object);
    auto built = map(*object);
    if (!built) return controlFailure(ControlErrorCode::badRecord, built.error().detail);
    return std::move(*built);
  }
  // The answer's data when it is an object.
  [[nodiscard]] static std::optional<QJsonObject> objectOf(const ResultData& result);
  // The number, or null for none.
  [[nodiscard]] static QJsonValue orNull(const std::optional<double>& value);

  SlamControlContext& context;
  std::optional<StorageStatus> storage;
  std::optional<qint64> mainVersion;
  std::optional<SlamTakeCareInfo> takeCare;
  std::optional<QDateTime> syncedAt;
  StatusStream statusValues;

 private:
  void handOverLink();
  QCoro::Task<> runStateHandler(SlamConnectErrorState state);

  QString deviceTag;
  QStringList failReasons;
  QPointer<SlamRpc> link;
  QMetaObject::Connection linkStateWatch;
  Subscription notificationWatch;
  int failures = 0;
  QString deviceId;
  SlamConnectErrorState linkState = SlamConnectErrorState::disconnected;
  bool stateEverSet = false;
  bool watching = false;
};

}  // namespace veyrun
