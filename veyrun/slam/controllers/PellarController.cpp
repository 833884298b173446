/*
 * Controls one scanner through its web API: it reads versions, states and settings, starts and
 * stops jobs, and switches camera, point recording and Wi-Fi. A typical method wraps one API call
 * in a lambda, awaits it through a shared request helper, passes a failed call on as an error and
 * keeps a good answer in a member. An answer in which the device refuses is mostly no error but an
 * empty or false value. The members feed one another: the version record decides how fault words
 * are decoded, the camera state filters the fault list, and the run state decides whether a job
 * request worked. Pushed and polled fault states take the same path into the status stream.
 */
#include "slam/controllers/PellarController.h"

#include <QJsonArray>
#include <QJsonDocument>

#include "app/Messages.h"
#include "slam/controllers/FirmwareTools.h"
#include "slam/controllers/ToastLayer.h"
#include "slam/models/JsonReader.h"
#include "utils/log/LogUtils.h"

namespace veyrun {
namespace {

// A number outside 0 to 3, such as the -1 used for an unreadable status, gives no state at all, so
// it matches no target when a job is started or ended.
std::optional<DeviceState> runStateOf(qint64 code) {
  switch (code) {
    case 0:
      return DeviceState::Initiating;
    case 1:
      return DeviceState::StandBy;
    case 2:
      return DeviceState::Working;
    case 3:
      return DeviceState::EndWork;
    default:
      return std::nullopt;
  }
}

}  // namespace

PellarController::PellarController(const BaseSlamDevice& record, SlamControlContext& context)
    : SlamDevice(record, context), api(std::make_unique<PellarApi>(context.http, context.api)) {}

// The context's host stands in for as long as the API client has no address of its own.
QString PellarController::ip() const {
  return api->address().value_or(context.api.pellarHost);
}

// Toasts are optional: with no layer in the context the message is dropped and the operation goes
// on.
void PellarController::toast(const QString& key, const QString& english) const {
  if (context.toasts) context.toasts->showToast(Messages::text(key, english));
}

// The steps run one after another and the first error ends the connection set-up, leaving what
// earlier steps have stored. An answer without a value is no error. The version has to be read
// before getErrorStatus, which needs versionRecord to decide whether the third status word may be
// decoded.
QCoro::Task<ControlResult<void>> PellarController::onConnected() {
  if (auto step = co_await getSnCode(); !step) co_return passOn(step);
  if (auto step = co_await getDeviceCodes(); !step) co_return passOn(step);
  if (auto step = co_await getVersion(); !step) co_return passOn(step);
  if (auto step = co_await getWorkStatus(); !step) co_return passOn(step);
  if (auto step = co_await getTakeCareInfo(); !step) co_return passOn(step);
  if (auto step = co_await getErrorStatus(); !step) co_return passOn(step);
  co_return ControlResult<void>{};
}

// These readings are cleared before the base part is awaited, so nothing that runs meanwhile sees
// them as belonging to a live connection.
QCoro::Task<> PellarController::onDisconnected() {
  takeCare.reset();
  wifi.reset();
  sdk.reset();
  motor.reset();
  co_await disconnectedBase();
}

// Serves both the scanner's own notifications and getErrorStatus, which hands its answer in under
// the same method name.
void PellarController::onNotification(const DeviceNotification& notification) {
  if (notification.method != QStringLiteral("OnDeviceStatus")) return;
  auto status = PellarErrorStatus::map(notification.params);
  // A status that cannot be decoded is logged and dropped, so the last readable one stays current.
  if (!status) {
    LogUtils::e(QStringLiteral("PellarController"), QStringLiteral("onNotification"),
                QStringLiteral("unreadable status: ") + status.error().detail);
    return;
  }
  // The record is shared and const: a reader that still holds an older status keeps it unchanged
  // when a new one is added.
  statusValues.add(std::make_shared<const PellarErrorStatus>(std::move(*status)));
}

// A value not known yet is written as JSON null instead of being left out, so the entry has the
// same keys whatever has been read.
QCoro::Task<> PellarController::saveDeviceStatus() {
  const QJsonValue null;
  QJsonObject entry =
      infoEntry(QStringLiteral("PELLAR"), QStringLiteral("pellar_firmware_version"));
  entry.insert(QStringLiteral("pellar_current_x8"),
               codes ? QJsonValue(QJsonArray::fromStringList(codes->lidarIds)) : null);
  // Two tests are needed, since the id can be missing from a code record that was itself read.
  entry.insert(QStringLiteral("pellar_current_1126"),
               codes && codes->rv1126Id ? QJsonValue(*codes->rv1126Id) : null);
  entry.insert(QStringLiteral("pellar_current_mcu"),
               codes ? QJsonValue(QJsonArray::fromStringList(codes->mcuIds)) : null);
  entry.insert(QStringLiteral("work_time"), takeCare ? orNull(takeCare->workTime) : null);
  entry.insert(QStringLiteral("work_turn"), takeCare ? orNull(takeCare->rotateCount) : null);
  co_await writeInfoEntry(std::move(entry), QStringLiteral("缓存设备信息"));
}

// Keeps the whole version record for later decisions but answers with its x8 number only, which
// may be empty.
QCoro::Task<ControlResult<std::optional<qint64>>> PellarController::getVersion(bool force) {
  VersionReader take = [this](const QJsonObject& data) -> ControlResult<std::optional<qint64>> {
    auto read = PellarVersions::map(data);
    // A record that cannot be read becomes a badRecord error, and the previous versionRecord stays
    // in place.
    if (!read) return controlFailure(ControlErrorCode::badRecord, read.error().detail);
    versionRecord = std::move(*read);
    return versionRecord->x8;
  };
  co_return co_await fetchVersion(force, std::move(take));
}

QCoro::Task<ControlResult<std::optional<QString>>> PellarController::getSnCode() {
  // A serial number is asked for until a non-empty one is known; from then on the kept one is the
  // answer.
  if (sn && !sn->isEmpty()) co_return copyOf(sn);
  ApiRequest call = [this] { return api->getSnCode(); };
  const auto answer = co_await request(QStringLiteral("getSnCode"), std::move(call));
  if (!answer) co_return passOn(answer);
  // A refusal leaves sn as it was, so the caller gets a success with an empty value, not an error.
  if (answer->isSuccess() && answer->data) {
    JsonReader in(answer->data->toObject());
    sn = in.optionalText("serialNo");
  }
  co_return copyOf(sn);
}

QCoro::Task<ControlResult<std::optional<DeviceCodes>>> PellarController::getDeviceCodes() {
  // Once codes is filled, the device is not asked again.
  if (codes) co_return copyOf(codes);
  ApiRequest call = [this] { return api->getDeviceCodes(); };
  co_return co_await fetchRecord(QStringLiteral("getDeviceCodes"), std::move(call),
                                 &DeviceCodes::map, codes);
}

// Reads the version anew first. Without one the answer is -1 and the job status is not requested,
// so workStatus and state keep their last values.
QCoro::Task<ControlResult<std::optional<qint64>>> PellarController::getWorkStatus() {
  const auto known = co_await getVersion(true);
  if (!known) co_return passOn(known);
  if (!*known) co_return std::optional<qint64>(-1);
  ApiRequest call = [this] { return api->getWorkStatus(); };
  const auto answer = co_await request(QStringLiteral("getSlamWorkStatus"), std::move(call));
  if (!answer) co_return passOn(answer);
  // Stays -1 when the device refuses or sends no whole number as status. That value is stored too,
  // so an unreadable status clears state: 2 gives Working, and a refusal after it gives no state.
  qint64 code = -1;
  if (const auto data = objectOf(*answer); answer->isSuccess() && data) {
    code = JsonReader::integerOf(data->value(QStringLiteral("status"))).value_or(-1);
  }
  workStatus = static_cast<int>(code);
  state = runStateOf(code);
  co_return std::optional<qint64>(code);
}

QCoro::Task<ControlResult<bool>> PellarController::startWork() {
  return setWorkStateWithRetry(DeviceState::Working);
}

QCoro::Task<ControlResult<bool>> PellarController::stopWork() {
  return setWorkStateWithRetry(DeviceState::EndWork);
}

// Asks for a job to start or end, up to three times, and judges by the state read back, not by the
// answer. A lost answer with the scanner already in the target state is therefore a success, and a
// friendly answer without the change is not. False means that three answered requests did not
// bring the state about; a lost answer that the readings do not make good ends as its own error.
QCoro::Task<ControlResult<bool>> PellarController::setWorkStateWithRetry(DeviceState target) {
  // Guards the wait below, during which the controller may be destroyed.
  const QPointer<PellarController> self(this);
  const bool starting = target == DeviceState::Working;
  const QString operationTag = starting ? QStringLiteral("startWork") : QStringLiteral("endWork");
  // Copied into the frame, because the wait that uses it may outlive this object and its context.
  const RetryBackoff backoff = context.backoff;
  for (int attempt = 1; attempt <= 3; ++attempt) {
    ApiRequest call = [this, starting] { return starting ? api->startWork() : api->endWork(); };
    // Sent once: a lost answer may still have started or ended the job, which only the
    // readings below can tell.
    const auto answer = co_await request(operationTag, std::move(call), Attempts::once);
    // The one failed request that ends things at once, as a device that is gone has no state to
    // read. After other failures the readings decide.
    if (!answer && answer.error().code == ControlErrorCode::deviceGone) co_return passOn(answer);
    if (const auto read = co_await getWorkStatus(); !read) co_return passOn(read);
    // The message is looked at whether or not the answer counts as a success. A missing card ends
    // the attempts and gets its own error code, so the caller can tell it from a scanner that did
    // not change state.
    if (const auto data = answer ? objectOf(*answer) : std::nullopt;
        data && data->value(QStringLiteral("message")) == QStringLiteral("NO_SD_CARD")) {
      co_return controlFailure(ControlErrorCode::noSdCard, QStringLiteral("NO_SD_CARD"));
    }
    if (state == target) co_return true;
    // After a third answered request there is no wait and no second reading. A third request whose
    // answer was lost still gets both.
    if (answer && attempt == 3) break;
    // The scanner may take a moment to change state: look again before asking again, so that
    // one scan is never started twice.
    if (backoff.sleep) co_await backoff.sleep(backoff.workStateRecheck);
    // Tested before the next reading, which would use members of a destroyed object.
    if (!self) co_return controlFailure(ControlErrorCode::deviceGone, QStringLiteral("gone"));
    if (const auto read = co_await getWorkStatus(); !read) co_return passOn(read);
    if (state == target) co_return true;
    // Asked again only after an answer: after a lost one the readings decide, never a resend.
    if (!answer) co_return passOn(answer);
  }
  co_return false;
}

// Feeds the polled status through onNotification, so it is decoded and published like a pushed
// one.
QCoro::Task<ControlResult<StatusStream::Value>> PellarController::getErrorStatus() {
  ApiRequest call = [this] { return api->getSlamErrorStatus(); };
  const auto answer = co_await request(QStringLiteral("getSlamErrorStatus"), std::move(call));
  if (!answer) co_return passOn(answer);
  if (answer->data) {
    // Taken whenever there is data, without asking whether the answer counts as a success.
    QJsonObject params = answer->data->toObject();
    // Older builds put no logic word there; decoding it would report false faults.
    if (!versionRecord || !versionRecord->supportErrorCodeFpga()) {
      // Null replaces whatever the device sent in that word. This also happens while no version is
      // known, because the word's meaning is then unsettled.
      params.insert(QStringLiteral("statusCode3"), QJsonValue());
    }
    onNotification({QStringLiteral("OnDeviceStatus"), params});
  }
  // The latest status in the stream, so an answer that could not be decoded gives the previous
  // status, or null if there was none.
  co_return StatusStream::Value(errorStatus());
}

// The base class hands out a general status; the cast gives null both when there is none and when
// it is of another type.
std::shared_ptr<const PellarErrorStatus> PellarController::errorStatus() const {
  return std::dynamic_pointer_cast<const PellarErrorStatus>(status());
}

// Lists the current faults, and while the camera is off leaves out the camera ones, which are
// expected then. With no status yet the list is empty.
QStringList PellarController::errors() const {
  const auto current = errorStatus();
  if (!current) return {};
  QStringList texts = current->getStatus();
  if (cameraOn) return texts;
  // With "2" the English text is "Fail to initialize camera 2 of 3". The number is also passed as
  // an argument for the text found under the key.
  const auto some = [](const char* number) {
    return Messages::text(QStringLiteral("deviceInfoErrorModuleCameraSome"),
                          QStringLiteral("Fail to initialize camera %1 of 3").arg(number),
                          QVariantList{QString::fromLatin1(number)});
  };
  const QStringList camera{Messages::text(QStringLiteral("deviceInfoErrorModuleCamera"),
                                          QStringLiteral("Fail to initialize module: Camera")),
                           some("1"), some("2"), some("3")};
  // Faults are matched by their finished text. The keys and wording above must give exactly what
  // getStatus yields, or a camera fault stays in the list.
  texts.removeIf([&camera](const QString& text) { return camera.contains(text); });
  return texts;
}

// Also false when no status has arrived, so it does not prove that the module is unplugged.
bool PellarController::isRtkPlugged() const {
  const auto current = errorStatus();
  return current && current->rtkPlugIn();
}

QCoro::Task<ControlResult<std::optional<StorageStatus>>> PellarController::getStorageStatus() {
  ApiRequest call = [this] { return api->getSlamSDCardStatus(); };
  co_return co_await fetchRecord(QStringLiteral("getStorageStatus"), std::move(call),
                                 &StorageStatus::map, storage);
}

// A readable success replaces sdk. A refusal returns the record already kept, if any, while a
// success that cannot be decoded is an error and leaves the old record.
QCoro::Task<ControlResult<std::optional<SdkStatus>>> PellarController::getSdkStatus() {
  ApiRequest call = [this] { return api->getSdkStatus(); };
  const auto answer = co_await request(QStringLiteral("getSdkStatus"), std::move(call));
  if (!answer) co_return passOn(answer);
  if (answer->isSuccess() && answer->data) {
    auto read = recordOf<SdkStatus>(*answer->data, &SdkStatus::map);
    if (!read) co_return passOn(read);
    sdk = std::move(*read);
    LogUtils::i(QStringLiteral("PellarController"), QStringLiteral("getSdkStatus"),
                QStringLiteral("sdk state: ") +
                    QString::fromUtf8(QJsonDocument(sdk->data).toJson(QJsonDocument::Compact)));
  }
  co_return copyOf(sdk);
}

QCoro::Task<ControlResult<std::optional<SlamMotorStatus>>> PellarController::getMotorStatus() {
  ApiRequest call = [this] { return api->getSlamMotorStatus(); };
  co_return co_await fetchRecord(QStringLiteral("getSlamMotorStatus"), std::move(call),
                                 &SlamMotorStatus::map, motor, ReadWhen::anyData);
}

QCoro::Task<ControlResult<std::optional<BaseStatus>>> PellarController::getBaseStatus() {
  ApiRequest call = [this] { return api->getSlamStatus(); };
  co_return co_await fetchRecord(QStringLiteral("getSlamStatus"), std::move(call), &BaseStatus::map,
                                 base);
}

QCoro::Task<ControlResult<std::optional<SlamTakeCareInfo>>> PellarController::getTakeCareInfo() {
  ApiRequest call = [this] { return api->getTakeCareInfo(); };
  co_return co_await fetchRecord(QStringLiteral("getTakeCareInfo"), std::move(call),
                                 &SlamTakeCareInfo::map, takeCare, ReadWhen::anyData);
}

QCoro::Task<ControlResult<qint64>> PellarController::getRemainPhotoCount() {
  ApiRequest call = [this] { return api->getRemainPhotoCount(); };
  const auto answer = co_await request(QStringLiteral("getRemainPhotoCount"), std::move(call));
  if (!answer) co_return passOn(answer);
  // A missing or malformed count becomes 0, so 0 can mean no photos left or a count that was not
  // given.
  remainPhotos = answer->data ? JsonReader::integerOf(*answer->data).value_or(0) : 0;
  co_return copyOf(remainPhotos);
}

// Reads the camera state that errors() filters by. A refusal gives an empty value and leaves the
// known state alone.
QCoro::Task<ControlResult<std::optional<bool>>> PellarController::getIsCameraOn() {
  ApiRequest call = [this] { return api->getCameraStatus(); };
  const auto answer = co_await request(QStringLiteral("getIsCameraOn"), std::move(call));
  if (!answer) co_return passOn(answer);
  if (!answer->isSuccess()) co_return std::optional<bool>();
  const QJsonObject data = objectOf(*answer).value_or(QJsonObject{});
  const auto real = JsonReader::integerOf(data.value(QStringLiteral("realStatus")));
  // The real status wins unless it is missing or -1. With realStatus -1 and status 1 the camera is
  // on; with realStatus 0 and status 1 it is off.
  const auto value =
      real && *real != -1 ? real : JsonReader::integerOf(data.value(QStringLiteral("status")));
  // An empty optional does not equal 1, so the camera counts as off when neither field can be
  // read.
  cameraOn = value == 1;
  co_return std::optional<bool>(cameraOn);
}

// The true in the result means that the device took the request, not that the camera is on:
// switching it off answers true as well.
QCoro::Task<ControlResult<std::optional<bool>>> PellarController::setCameraStatus(bool on) {
  ApiRequest call = [this, on] { return api->setCameraStatus(on); };
  const auto answer = co_await request(QStringLiteral("setCameraStatus"), std::move(call));
  if (!answer) co_return passOn(answer);
  if (!answer->isSuccess()) co_return std::optional<bool>();
  // Set from the request without a reading back, so errors() filters by the new state at once.
  cameraOn = on;
  co_return std::optional<bool>(true);
}

// The camera type asked for is ignored; the capture is made with "all" in every case.
QCoro::Task<ControlResult<bool>> PellarController::capture(std::optional<CameraType>) {
  return captureWith(QStringLiteral("all"));
}

QCoro::Task<ControlResult<std::optional<qint64>>> PellarController::getExposureFrequency() {
  ApiRequest call = [this] { return api->getExposureFrequency(); };
  const auto answer = co_await request(QStringLiteral("getExposureFrequency"), std::move(call));
  if (!answer) co_return passOn(answer);
  if (!answer->isSuccess() || !answer->data) co_return std::optional<qint64>();
  const auto value = JsonReader::integerOf(*answer->data);
  // Data that is not a whole number gives an empty answer and leaves the last known exposure in
  // place.
  if (value) exposure = *value;
  co_return value;
}

QCoro::Task<ControlResult<bool>> PellarController::setExposureFrequency(int value) {
  ApiRequest call = [this, value] { return api->setExposureFrequency(value); };
  const auto answer = co_await request(QStringLiteral("setExposureFrequency"), std::move(call));
  if (!answer) co_return passOn(answer);
  // A refusal is a plain false, and the stored value changes only after the device has accepted
  // the new one.
  if (!answer->isSuccess()) co_return false;
  exposure = value;
  co_return true;
}

QCoro::Task<ControlResult<std::optional<double>>> PellarController::getTakePhotoInterval() {
  ApiRequest call = [this] { return api->getTakePhotoInterval(); };
  const auto answer = co_await request(QStringLiteral("getTakePhotoInterval"), std::move(call));
  if (!answer) co_return passOn(answer);
  const auto data = objectOf(*answer);
  // isDouble holds for any JSON number, so 2 and 2.5 are both taken, while the text "2" gives an
  // empty answer and leaves photoInterval alone.
  if (!answer->isSuccess() || !data || !data->value(QStringLiteral("interval")).isDouble()) {
    co_return std::optional<double>();
  }
  photoInterval = data->value(QStringLiteral("interval")).toDouble();
  co_return std::optional<double>(photoInterval);
}

QCoro::Task<ControlResult<std::optional<bool>>> PellarController::setTakePhotoInterval(
    double value) {
  ApiRequest call = [this, value] { return api->setTakePhotoInterval(value); };
  const auto answer = co_await request(QStringLiteral("setTakePhotoInterval"), std::move(call));
  if (!answer) co_return passOn(answer);
  // Here a refusal is an empty value, not false; the only value this method gives is true.
  if (!answer->isSuccess()) co_return std::optional<bool>();
  photoInterval = value;
  co_return std::optional<bool>(true);
}

QCoro::Task<ControlResult<std::optional<OptionalSettings>>>
PellarController::getOptionalSettings() {
  ApiRequest call = [this] { return api->getOptionalSettings(); };
  const auto answer = co_await request(QStringLiteral("getOptionalSettings"), std::move(call));
  if (!answer) co_return passOn(answer);
  if (!answer->isSuccess()) co_return std::optional<OptionalSettings>();
  // A success without data is read as an empty object, so it goes through fromMap like any other
  // answer and its result replaces the kept settings.
  auto read =
      recordOf<OptionalSettings>(answer->data.value_or(QJsonObject{}), &OptionalSettings::fromMap);
  if (!read) co_return passOn(read);
  optional = *read;
  co_return std::optional<OptionalSettings>(optional);
}

// The caller may give only the settings to change. The rest are filled from the last known ones,
// so the device is sent everything that is known.
QCoro::Task<ControlResult<std::optional<bool>>> PellarController::setOptionalSettings(
    OptionalSettings settings) {
  const auto pick = [](const std::optional<qint64>& given, const std::optional<qint64>& kept) {
    return given ? given : kept;
  };
  // With usbMode 1 given and logLocation known as 0, both are sent. A field neither given nor
  // known stays empty, which is the case for all the others until getOptionalSettings has
  // succeeded once.
  const OptionalSettings sent{
      .usbMode = pick(settings.usbMode, optional.usbMode),
      .workWithoutSdCard = pick(settings.workWithoutSdCard, optional.workWithoutSdCard),
      .workWithoutCamera = pick(settings.workWithoutCamera, optional.workWithoutCamera),
      .logLocation = pick(settings.logLocation, optional.logLocation)};
  ApiRequest call = [this, sent] { return api->setOptionalSettings(sent); };
  const auto answer = co_await request(QStringLiteral("setOptionalSettings"), std::move(call));
  if (!answer) co_return passOn(answer);
  if (!answer->isSuccess()) co_return std::optional<bool>();
  // Done only after acceptance, and on optional as it stands now, since another reading may have
  // renewed it during the wait.
  optional = optional.copyWith(settings.usbMode, settings.workWithoutSdCard,
                               settings.workWithoutCamera, settings.logLocation);
  co_return std::optional<bool>(true);
}

// The speed is not changed during a job, going by the last state read; that case answers false
// without a toast.
QCoro::Task<ControlResult<bool>> PellarController::setRotateSpeed(double speed) {
  if (state == DeviceState::Working) co_return false;
  // Both limits are allowed: 0.5 and 1.0 are sent, while 0.49 and 1.01 are turned down with a
  // toast and no request.
  if (speed > 1.0 || speed < 0.5) {
    toast(QStringLiteral("inputFormMotorSpeedRange"),
          QStringLiteral("The motor speed should be 0.5 ~ 1"));
    co_return false;
  }
  ApiRequest call = [this, speed] { return api->setMotorSpeed(speed); };
  const auto answer = co_await request(QStringLiteral("setMotorSpeed"), std::move(call));
  // A failed call goes to the caller as an error without a toast; the toasts below are for
  // requests the device did answer.
  if (!answer) co_return passOn(answer);
  if (answer->isSuccess()) {
    toast(QStringLiteral("operationSucceeded"), QStringLiteral("Succeed!"));
    co_return true;
  }
  toast(QStringLiteral("operationFailed"), QStringLiteral("Operation failed!"));
  co_return false;
}

QCoro::Task<ControlResult<std::optional<bool>>> PellarController::getRecordPointStatus() {
  ApiRequest call = [this] { return api->getRecordPointStatus(); };
  const auto answer = co_await request(QStringLiteral("getRecordPointStatus"), std::move(call));
  if (!answer) co_return passOn(answer);
  if (!answer->isSuccess()) co_return std::optional<bool>();
  const auto data = objectOf(*answer);
  // A success without a readable status counts as closed, while a refusal has already returned
  // above and left recordPointOpen as it was.
  recordPointOpen = data && JsonReader::integerOf(data->value(QStringLiteral("status"))) == 1;
  co_return std::optional<bool>(recordPointOpen);
}

// Common part of opening and closing. The two differ in the API call and in the request tag, and
// the flag follows the request only once the device has accepted it.
QCoro::Task<ControlResult<bool>> PellarController::setRecordPointStatus(bool open) {
  ApiRequest call = [this, open] {
    return open ? api->openRecordPoint() : api->closeRecordPoint();
  };
  const auto answer = co_await request(
      open ? QStringLiteral("openRecordPoint") : QStringLiteral("closeRecordPoint"),
      std::move(call));
  if (!answer) co_return passOn(answer);
  if (!answer->isSuccess()) co_return false;
  recordPointOpen = open;
  co_return true;
}

QCoro::Task<ControlResult<bool>> PellarController::openRecordPoint() {
  return setRecordPointStatus(true);
}

QCoro::Task<ControlResult<bool>> PellarController::closeRecordPoint() {
  return setRecordPointStatus(false);
}

QCoro::Task<ControlResult<bool>> PellarController::recordPoint() {
  ApiRequest call = [this] { return api->recordPoint(); };
  co_return co_await requestSucceeded(QStringLiteral("recordPoint"), std::move(call));
}

// The record kept in wifi is also patched by the two setters below, so it follows a change of
// country or mode without another reading.
QCoro::Task<ControlResult<std::optional<WifiStatusPellar>>> PellarController::getWifiStatus() {
  ApiRequest call = [this] { return api->getWifiStatus(); };
  co_return co_await fetchRecord(QStringLiteral("getWifiStatus"), std::move(call),
                                 &WifiStatusPellar::map, wifi);
}

QCoro::Task<ControlResult<std::optional<QString>>> PellarController::setWifiCountryCode(
    QString code) {
  ApiRequest call = [this, code] { return api->setWifiCountryCode(code); };
  const auto answer = co_await request(QStringLiteral("setWifiCountryCode"), std::move(call));
  if (!answer) co_return passOn(answer);
  const auto data = objectOf(*answer);
  if (!answer->isSuccess() || !data) co_return std::optional<QString>();
  const QJsonValue value = data->value(QStringLiteral("countryCode"));
  if (!value.isString()) co_return std::optional<QString>();
  // The kept record takes the code the device answered with, not the one asked for. With no record
  // read yet none is made up, as its other fields would be unknown.
  if (wifi) wifi->countryCode = value.toString();
  co_return std::optional<QString>(value.toString());
}

// Answers with the mode the device reports back, which the caller must compare with the one asked
// for. It is empty on a refusal or when no whole number came back.
QCoro::Task<ControlResult<std::optional<qint64>>> PellarController::setWifiMode(int mode) {
  ApiRequest call = [this, mode] { return api->setWifiMode(mode); };
  const auto answer = co_await request(QStringLiteral("setWifiMode"), std::move(call));
  if (!answer) co_return passOn(answer);
  const auto data = objectOf(*answer);
  if (!answer->isSuccess() || !data) co_return std::optional<qint64>();
  const auto value = JsonReader::integerOf(data->value(QStringLiteral("mode")));
  if (value && wifi) wifi->wifiMode = value;
  co_return value;
}

// Sets the country first and the mode only if that call did not fail. Errors are logged here and
// become false, so the caller cannot tell them from a refusal. A failure at the mode leaves the
// country already set.
QCoro::Task<bool> PellarController::setWifiCountryMode(QString code, int mode) {
  // Passed as a copy, because the comparison at the end still needs the code.
  const auto country = co_await setWifiCountryCode(code);
  if (!country) {
    LogUtils::e(QStringLiteral("PellarController"), QStringLiteral("setWifiCountryMode"),
                country.error().detail);
    co_return false;
  }
  const auto band = co_await setWifiMode(mode);
  if (!band) {
    LogUtils::e(QStringLiteral("PellarController"), QStringLiteral("setWifiCountryMode"),
                band.error().detail);
    co_return false;
  }
  // Both values reported back must equal those asked for. An empty one, from a refusal, equals
  // neither, so the result is false.
  co_return *country == code&&* band == mode;
}

// The version call comes first because it is what fills versionRecord.
QCoro::Task<ControlResult<bool>> PellarController::isUpgradeNeeded() {
  const auto known = co_await getVersion();
  if (!known) co_return passOn(known);
  // With no firmware source or no known lidar version there is nothing to compare, and the answer
  // is that no upgrade is needed.
  if (!context.firmware || !versionRecord || !versionRecord->lidar) co_return false;
  const auto latest = context.firmware->latestVersion(SlamDeviceType::pellar);
  // Only a strictly newer version counts; an equal one, or none known for this scanner type, gives
  // false.
  co_return latest&&* latest > *versionRecord->lidar;
}

}  // namespace veyrun
