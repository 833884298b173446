/*
 * Controls a second-generation scanner through its web service and keeps the latest readings in
 * members. Most reads follow one path: a request is sent, a failed or unreadable answer is passed
 * on as an error, a good one replaces the cached value, and the cached value is returned, so a
 * refused request yields the previous reading. Pushed notifications use the same takeStatus and
 * takeBattery as the polled reads. onConnected starts a first round of reads, onDisconnected drops
 * some of the results, and saveDeviceStatus writes what has been gathered to the device
 * information list.
 */
#include "slam/controllers/SlamSeries2nd.h"

#include <array>
#include <utility>

#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>

#include "app/Messages.h"
#include "slam/controllers/DeviceInfoList.h"
#include "slam/controllers/FirmwareTools.h"
#include "slam/models/JsonReader.h"
#include "utils/Detached.h"
#include "utils/log/LogUtils.h"

namespace veyrun {
namespace {

Q_LOGGING_CATEGORY(lcSeries2nd, "veyrun.slam.series2nd", QtInfoMsg)

const QString slamSeries2ndTag = QStringLiteral("SlamSeries2nd");

// Any code other than 0 and 1 becomes Initiating, including the 3 that changeWork caches after a
// stop.
DeviceState series2ndRunState(qint64 code) {
  switch (code) {
    case 0:
      return DeviceState::StandBy;
    case 1:
      return DeviceState::Working;
    default:
      return DeviceState::Initiating;
  }
}

QString cameraName(CameraType camera) {
  return camera == CameraType::optical ? QStringLiteral("optical") : QStringLiteral("color");
}

// errors() drops faults by comparing whole strings, so a key or English text here has to match the
// one the status uses letter for letter; a corrected spelling on one side only could leave the
// fault in the list.
struct CatalogueText {
  const char* key;
  const char* english;
};

// The texts a switched-off camera reports as faults of its own.
constexpr std::array<CatalogueText, 6> colorCameraTexts{{
    {"sorvikErrorCameraColorContinuesShot", "Color Cam: Error continuous shooting"},
    {"sorvikErrorCameraColorEncShare", "Color Cam: Error sharing ENC data"},
    {"sorvikErrorCameraColorPipeline", "Color Cam: Error pipeline"},
    {"sorvikErrorCameraColorRecord", "Color Cam: Error recoding"},
    {"sorvikErrorCameraColorSnap", "Color Cam: Error capturing"},
    {"sorvikErrorCameraColorYuvShare", "Color Cam: Error sharing YUV data"},
}};
constexpr std::array<CatalogueText, 6> opticalCameraTexts{{
    {"sorvikErrorCameraOpticalContinuesShot", "Optical Cam: Error continuous shooting"},
    {"sorvikErrorCameraOpticalEncShare", "Optical Cam: Error sharing ENC data"},
    {"sorvikErrorCameraOpticalPipeline", "Optical Cam: Error pipeline"},
    {"sorvikErrorCameraOpticalRecord", "Optical Cam: Error recoding"},
    {"sorvikErrorCameraOpticalSnap", "Optical Cam: Error capturing"},
    {"sorvikErrorCameraOpticalYuvShare", "Optical Cam: Error sharing YUV data"},
}};

void addTexts(QStringList& into, const std::array<CatalogueText, 6>& texts) {
  for (const CatalogueText& text : texts) {
    into << Messages::text(QString::fromLatin1(text.key), QString::fromLatin1(text.english));
  }
}

// The key prefix and device-type text of a model's saved device information.
std::pair<QString, QString> infoKeysOf(SlamDeviceType model) {
  // The models are listed without a default label, so a compiler that warns about unhandled
  // enumerators points here when one is added. Pellar and unknown share sorvik's keys.
  switch (model) {
    case SlamDeviceType::quillon:
      return {QStringLiteral("quillon"), QStringLiteral("QUILLON")};
    case SlamDeviceType::tormund:
      return {QStringLiteral("tormund"), QStringLiteral("TORMUND")};
    case SlamDeviceType::sorvik:
    case SlamDeviceType::pellar:
    case SlamDeviceType::unknown:
      break;
  }
  return {QStringLiteral("sorvik"), QStringLiteral("SORVIK")};
}

// JSON values compare by type as well as content: a serial number stored as a number does not
// match the same digits as text. The first match wins, and an empty object, which contains no key,
// stands for no match.
QJsonObject storedEntryOf(const QJsonArray& list, const QJsonValue& sn) {
  for (const QJsonValue& value : list) {
    if (value.isObject() && value.toObject().value(QStringLiteral("sn")) == sn) {
      return value.toObject();
    }
  }
  return {};
}

// Detached from onConnected: nobody waits for the answer.
template <class T>
QCoro::Task<> ignoring(QCoro::Task<T> task) {
  // The task is a by-value parameter, so this frame owns it until the answer comes. A failure is
  // logged at debug level, which the category hides by default.
  const T result = co_await std::move(task);
  if (!result) qCDebug(lcSeries2nd).noquote() << "connected step failed:" << result.error().detail;
}

}  // namespace

SlamSeries2nd::SlamSeries2nd(const BaseSlamDevice& record, SlamControlContext& context)
    : SlamDevice(record, context),
      service(std::make_unique<SorvikApi>(context.http, context.api)) {}

// Falls back to the default host while the service has no address of its own.
// SlamRepository::currentScanner compares the result with that same default to tell the two cases
// apart.
QString SlamSeries2nd::ip() const {
  return service->address().value_or(context.api.sorvikHost);
}

// Success means only that the requests were started. The members they fill may still be empty when
// this returns, and a request that fails does not make the connection fail.
QCoro::Task<ControlResult<void>> SlamSeries2nd::onConnected() {
  // Each task starts at its call, so the five requests leave in this order.
  detach(ignoring(getSdkStatus()));
  detach(ignoring(getSnCode()));
  detach(ignoring(getCameraConfigs()));
  detach(ignoring(getRunState()));
  detach(ignoring(getStorageStatus()));
  co_return ControlResult<void>{};
}

QCoro::Task<> SlamSeries2nd::onDisconnected() {
  // Cleared before the base step is awaited, so whatever runs during it already finds these four
  // empty. This method leaves takeCare and cameraInfo alone, which saveDeviceStatus and errors()
  // read.
  motor.reset();
  batteryState.reset();
  sdk.reset();
  storage.reset();
  co_await disconnectedBase();
}

// An unreadable record returns before add, so the last good status stays in place. A good one is
// published as a shared const object, and a reader still holding the previous status keeps it
// unchanged.
ControlResult<void> SlamSeries2nd::takeStatus(const QJsonObject& params) {
  auto status = SlamGen2Status::fromMap(params);
  if (!status) return controlFailure(ControlErrorCode::badRecord, status.error().detail);
  statusValues.add(std::make_shared<const SlamGen2Status>(std::move(*status)));
  return {};
}

// Success guarantees that batteryState holds a value, which getBatteryStatus relies on; a failure
// leaves the earlier reading.
ControlResult<void> SlamSeries2nd::takeBattery(const QJsonObject& params) {
  auto read = Battery::fromMap(params);
  if (!read) return controlFailure(ControlErrorCode::badRecord, read.error().detail);
  batteryState = std::move(*read);
  return {};
}

void SlamSeries2nd::onNotification(const DeviceNotification& notification) {
  // Starts out as success, so a notification with any other method name is passed over without a
  // log line. There is no caller to hand an error to, hence the log below.
  ControlResult<void> taken;
  if (notification.method == QStringLiteral("OnDeviceStatus")) {
    taken = takeStatus(notification.params);
  } else if (notification.method == QStringLiteral("OnBattery")) {
    taken = takeBattery(notification.params);
  }
  if (!taken) {
    LogUtils::e(slamSeries2ndTag, QStringLiteral("onNotification"),
                notification.method + QStringLiteral(" unreadable: ") + taken.error().detail);
  }
}

QCoro::Task<> SlamSeries2nd::saveDeviceStatus() {
  const auto [prefix, typeText] = infoKeysOf(deviceType());
  const QJsonValue null;
  QJsonObject entry = infoEntry(typeText, prefix + QStringLiteral("_firmware_version"));
  // takeCare is filled by getRunState. Until that has succeeded both keys are missing from the
  // entry, and the loop further down settles them.
  if (takeCare) {
    entry.insert(QStringLiteral("work_time"), orNull(takeCare->workTime));
    entry.insert(QStringLiteral("work_turn"), orNull(takeCare->rotateCount));
  }
  const QString rkKey = prefix + QStringLiteral("_current_rk");
  const QString fpgaKey = prefix + QStringLiteral("_current_fpga");
  const QString mcuKey = prefix + QStringLiteral("_current_mcu");
  if (const auto ids = boardIds()) {
    entry.insert(rkKey, QJsonArray::fromStringList(ids->rk));
    entry.insert(fpgaKey, QJsonArray::fromStringList(ids->fpga));
    entry.insert(mcuKey, QJsonArray::fromStringList(ids->mcu));
  }
  // A value this controller does not know yet is sent as null, which the writer fills from
  // the stored entry; a key the stored entry lacks stays out.
  const QJsonObject stored =
      storedEntryOf(context.deviceInfo.entries(), entry.value(QStringLiteral("sn")));
  for (const QString& key :
       {QStringLiteral("work_time"), QStringLiteral("work_turn"), rkKey, fpgaKey, mcuKey}) {
    // With a stored work_time of 120 and no counters read yet, the key goes out as null. Once a
    // fresh 130 has been inserted above, the key is present and 130 is left alone.
    if (!entry.contains(key) && stored.contains(key)) entry.insert(key, null);
  }
  co_await writeInfoEntry(std::move(entry), QString());
}

QCoro::Task<ControlResult<std::optional<qint64>>> SlamSeries2nd::getVersion(bool force) {
  // The reader receives the answer's data; takeVersions returns the main version, which becomes
  // the result, and a failure is passed on in this method's result type.
  VersionReader take = [this](const QJsonObject& data) -> ControlResult<std::optional<qint64>> {
    const auto main = takeVersions(data);
    if (!main) return passOn(main);
    return std::optional<qint64>(*main);
  };
  co_return co_await fetchVersion(force, std::move(take));
}

QCoro::Task<ControlResult<std::optional<QString>>> SlamSeries2nd::getSnCode() {
  // A known serial number is returned without a request. Empty text and the literal text "null"
  // count as unknown, which is why a device created with an empty serial number still asks the
  // scanner.
  if (sn && !sn->isEmpty() && *sn != QStringLiteral("null")) co_return copyOf(sn);
  ApiRequest call = [this] { return service->getSnCode(); };
  const auto answer = co_await request(QStringLiteral("getSnCode"), std::move(call));
  if (!answer) co_return passOn(answer);
  if (answer->isSuccess() && answer->data) {
    const auto data = objectData(*answer->data);
    if (!data) co_return passOn(data);
    JsonReader in(*data);
    const std::optional<QString> read = in.optionalText("serialNo");
    if (!in.ok()) co_return controlFailure(ControlErrorCode::badRecord, in.error()->detail);
    // A successful answer without serialNo clears the field, and the retry loop in SlamRepository
    // then sees an empty value and tries again. A refused answer leaves the field as it was.
    sn = read;
  }
  co_return copyOf(sn);
}

// Returns what this very request read, never the cache. An empty value means the scanner gave no
// code, which changeWork must be able to tell from an old reading.
QCoro::Task<ControlResult<std::optional<qint64>>> SlamSeries2nd::readWorkStatus() {
  ApiRequest call = [this] { return service->getWorkStatus(); };
  const auto answer = co_await request(QStringLiteral("getWorkStatus"), std::move(call));
  if (!answer) co_return passOn(answer);
  // A refusal leaves workStatus untouched, so getWorkStatus goes on answering with the earlier
  // code, while an answer without a code clears it below.
  if (!answer->isSuccess() || !answer->data) co_return std::optional<qint64>();
  const auto data = objectData(*answer->data);
  if (!data) co_return passOn(data);
  JsonReader in(*data);
  const std::optional<qint64> code = in.optionalInt("status");
  if (!in.ok()) co_return controlFailure(ControlErrorCode::badRecord, in.error()->detail);
  if (!code) {
    // Nothing to derive a run state from.
    workStatus.reset();
    co_return std::optional<qint64>();
  }
  workStatus = static_cast<int>(*code);
  qCDebug(lcSeries2nd).noquote() << QStringLiteral("currentWorkStatus: ") + QString::number(*code);
  state = series2ndRunState(*code);
  co_return code;
}

QCoro::Task<ControlResult<std::optional<qint64>>> SlamSeries2nd::getWorkStatus() {
  const auto read = co_await readWorkStatus();
  if (!read) co_return passOn(read);
  // Answers from the cache that the read has just updated, cleared or left alone, not from the
  // read itself.
  co_return workStatus ? std::optional<qint64>(*workStatus) : std::optional<qint64>();
}

QCoro::Task<ControlResult<bool>> SlamSeries2nd::changeWork(bool start) {
  const QPointer<SlamDevice> self(this);
  ApiRequest call = [this, start] { return start ? service->startWork() : service->endWork(); };
  // Sent once: after a lost answer the reading below decides, never a second request.
  const auto answer =
      co_await request(start ? QStringLiteral("startWork") : QStringLiteral("stopWork"),
                       std::move(call), Attempts::once);
  if (answer && answer->isSuccess()) {
    // Caches the expected code without asking the scanner. The run state in `state` is not changed
    // here; readWorkStatus sets it from the next code it reads.
    workStatus = start ? 1 : 3;
    co_return true;
  }
  // The device was deleted during the wait, so its members, the service included, may no longer be
  // used.
  if (!self) co_return passOn(answer);
  // The request may have taken on the scanner though its answer was lost: only a fresh
  // reading may say it did, never the cached status.
  const auto fresh = co_await readWorkStatus();
  // Only code 1 counts as working. After a lost answer to a stop, a fresh 0 gives working false,
  // equal to start false, so the stop is reported as done; after a start, the same 0 confirms
  // nothing.
  if (fresh && *fresh) {
    const bool working = **fresh == 1;
    if (working == start) co_return true;
  }
  // Without a confirming reading, a lost answer returns its error and a refusal returns false, so
  // callers can tell the two apart.
  if (!answer) co_return passOn(answer);
  co_return false;
}

QCoro::Task<ControlResult<bool>> SlamSeries2nd::startWork() {
  return changeWork(true);
}

QCoro::Task<ControlResult<bool>> SlamSeries2nd::stopWork() {
  return changeWork(false);
}

QCoro::Task<ControlResult<StatusStream::Value>> SlamSeries2nd::getErrorStatus() {
  ApiRequest call = [this] { return service->getSlamErrorStatus(); };
  const auto answer = co_await request(QStringLiteral("getErrorStatus"), std::move(call));
  if (!answer) co_return passOn(answer);
  // Unlike getStorageStatus, this does not ask for the success flag: data that arrives is read as
  // a status either way. Without data the last known status is returned.
  if (answer->data) {
    const auto data = objectData(*answer->data);
    if (!data) co_return passOn(data);
    const auto taken = takeStatus(*data);
    if (!taken) co_return passOn(taken);
  }
  co_return StatusStream::Value(errorStatus());
}

// The status is held under its base type; the result is null when there is none yet or when it is
// of another type.
std::shared_ptr<const SlamGen2Status> SlamSeries2nd::errorStatus() const {
  return std::dynamic_pointer_cast<const SlamGen2Status>(status());
}

QStringList SlamSeries2nd::errors() const {
  const auto current = errorStatus();
  if (!current) return {};
  QStringList texts = current->errors();
  // Until a camera record has been read, nothing is known to be switched off, so the list goes out
  // unfiltered.
  if (!cameraInfo) return texts;
  QStringList dropped;
  if (!cameraInfo->corCamState.on) addTexts(dropped, colorCameraTexts);
  if (!cameraInfo->optCamState.on) addTexts(dropped, opticalCameraTexts);
  // With the colour camera off, "Color Cam: Error pipeline" disappears while optical faults and
  // the other texts stay. The stored status itself is not altered, since texts is a copy.
  texts.removeIf([&dropped](const QString& text) { return dropped.contains(text); });
  return texts;
}

QCoro::Task<ControlResult<std::optional<StorageStatus>>> SlamSeries2nd::getStorageStatus() {
  ApiRequest call = [this] { return service->getSsdInfo(); };
  const auto answer = co_await request(QStringLiteral("getStorageStatus"), std::move(call));
  if (!answer) co_return passOn(answer);
  if (answer->isSuccess() && answer->data) {
    const auto data = objectData(*answer->data);
    if (!data) co_return passOn(data);
    JsonReader in(*data);
    const auto total = in.optionalInt("total_space");
    const auto free = in.optionalInt("free_space");
    const auto used = in.optionalInt("used_space");
    // One test covers the three reads above. If it fails, the earlier storage value is kept; a
    // size that is merely absent stays empty in the new one.
    if (!in.ok()) co_return controlFailure(ControlErrorCode::badRecord, in.error()->detail);
    storage = StorageStatus(total, free, used, 1);
  }
  co_return copyOf(storage);
}

QCoro::Task<ControlResult<std::optional<SdkStatus>>> SlamSeries2nd::getSdkStatus() {
  // Only the request, the parser and the member for the record differ between this and the motor,
  // Wi-Fi and camera reads, so fetchRecord carries their common steps.
  ApiRequest call = [this] { return service->getSdkStatus(); };
  co_return co_await fetchRecord(QStringLiteral("getSdkStatus"), std::move(call), &SdkStatus::map,
                                 sdk);
}

QCoro::Task<ControlResult<std::optional<RunState>>> SlamSeries2nd::getRunState() {
  ApiRequest call = [this] { return service->getRunState(); };
  const auto answer = co_await request(QStringLiteral("getRunState"), std::move(call));
  if (!answer) co_return passOn(answer);
  if (answer->isSuccess() && answer->data) {
    auto read = recordOf<RunState>(*answer->data, &RunState::fromMap);
    if (!read) co_return passOn(read);
    // Both records are built before either is stored, so a failure here leaves run and takeCare as
    // they were and the two stem from the same answer. The counters also have to be taken before
    // read is moved from.
    auto counters = SlamTakeCareInfo::map({{QStringLiteral("rotateCount"), read->runRote},
                                           {QStringLiteral("workTime"), read->runTime},
                                           {QStringLiteral("currentWorkTime"), read->recordTime}});
    if (!counters) co_return controlFailure(ControlErrorCode::badRecord, counters.error().detail);
    run = std::move(*read);
    takeCare = std::move(*counters);
  }
  co_return copyOf(run);
}

QCoro::Task<ControlResult<std::optional<MotorBoard>>> SlamSeries2nd::getMotorStatus() {
  ApiRequest call = [this] { return service->getMotorBoardStatus(); };
  co_return co_await fetchRecord(QStringLiteral("getMotorBoardStatus"), std::move(call),
                                 &MotorBoard::fromMap, motor);
}

QCoro::Task<ControlResult<BaseStatus>> SlamSeries2nd::getBaseStatus() {
  // No request is sent; the caller gets a default-constructed value whatever the scanner is doing.
  co_return BaseStatus{};
}

QCoro::Task<ControlResult<std::optional<Battery>>> SlamSeries2nd::getBatteryStatus() {
  ApiRequest call = [this] { return service->getBatteryStatus(); };
  const auto answer = co_await request(QStringLiteral("getBatteryStatus"), std::move(call));
  if (!answer) co_return passOn(answer);
  if (answer->isSuccess() && answer->data) {
    const auto data = objectData(*answer->data);
    if (!data) co_return passOn(data);
    const auto taken = takeBattery(*data);
    if (!taken) co_return passOn(taken);
    // Only a reading above 20 clears the flag: 21 does, 20 leaves it as it is. Pushed OnBattery
    // readings go straight to takeBattery and do not pass this line.
    if (batteryState->rsoc > 20) lowPowerWarned = false;
  }
  co_return copyOf(batteryState);
}

QCoro::Task<ControlResult<bool>> SlamSeries2nd::formatSsd() {
  ApiRequest call = [this] { return service->formatSsd(); };
  const auto answer = co_await request(QStringLiteral("formatSsd"), std::move(call));
  if (!answer) co_return passOn(answer);
  // A successful answer is not enough: its data must be the integer 1, so a success with 0 or
  // without data gives false.
  co_return answer->isSuccess() && answer->data&& JsonReader::integerOf(*answer->data) == 1;
}

QCoro::Task<ControlResult<std::optional<Camera>>> SlamSeries2nd::getCameraConfigs() {
  // The record read here also steers errors(), which drops the faults of a camera shown as off.
  ApiRequest call = [this] { return service->getCameraInfo(); };
  co_return co_await fetchRecord(QStringLiteral("getCameraInfo"), std::move(call), &Camera::fromMap,
                                 cameraInfo, ReadWhen::anyData);
}

QCoro::Task<ControlResult<std::optional<bool>>> SlamSeries2nd::getIsCameraOn() {
  const auto read = co_await getCameraConfigs();
  if (!read) co_return passOn(read);
  const std::optional<Camera>& known = *read;
  // With the optical camera off and the colour camera on, quillon and tormund answer true and the
  // other models false. A camera record that is not known yet reads as off, so a successful call
  // always returns a set value.
  switch (deviceType()) {
    case SlamDeviceType::quillon:
    case SlamDeviceType::tormund:
      co_return std::optional<bool>(known && known->corCamState.on);
    case SlamDeviceType::sorvik:
    case SlamDeviceType::pellar:
    case SlamDeviceType::unknown:
      break;
  }
  // The colour camera counts only while the optical one runs.
  if (!known || !known->optCamState.on) co_return std::optional<bool>(false);
  co_return std::optional<bool>(known->corCamState.on);
}

QCoro::Task<ControlResult<bool>> SlamSeries2nd::setCameraConfigs(CameraType camera,
                                                                 CameraControlType control,
                                                                 int param) {
  // The camera declared first is the scanner's camera 4.
  const int camType = camera == CameraType::optical ? 4 : 2;
  const int controlType = cameraControlNumber(control);
  // cameraInfo is not updated in this method, so errors() filters by the old record until
  // getCameraConfigs has run again.
  ApiRequest call = [this, camType, controlType, param] {
    return service->setCameraConfigs(camType, controlType, param);
  };
  co_return co_await requestSucceeded(QStringLiteral("setCameraConfigs"), std::move(call));
}

QCoro::Task<ControlResult<bool>> SlamSeries2nd::capture(std::optional<CameraType> camera) {
  // No camera given means "all", the third word captureWith can receive from here besides the two
  // names.
  return captureWith(camera ? cameraName(*camera) : QStringLiteral("all"));
}

QCoro::Task<ControlResult<bool>> SlamSeries2nd::setRotateSpeed(double speed) {
  // This lambda is itself a coroutine and reaches speed and this through the lambda object, so
  // that object has to live until the answer is in; it is therefore moved into send and not passed
  // by reference.
  ApiCall call = [this, speed]() -> QCoro::Task<std::optional<ResultData>> {
    co_return co_await service->setRotateSpeed(speed);
  };
  const auto answer = co_await send(std::move(call));
  if (!answer) co_return passOn(answer);
  co_return answer->isSuccess();
}

QCoro::Task<ControlResult<std::optional<bool>>> SlamSeries2nd::getRecordPointStatus() {
  // Record points are reported as permanently on, and opening or closing them succeeds without a
  // request. recordPoint still returns `unimplemented`, so a caller cannot conclude from this true
  // that it will work.
  co_return std::optional<bool>(true);
}

QCoro::Task<ControlResult<bool>> SlamSeries2nd::openRecordPoint() {
  co_return true;
}

QCoro::Task<ControlResult<bool>> SlamSeries2nd::closeRecordPoint() {
  co_return true;
}

QCoro::Task<ControlResult<bool>> SlamSeries2nd::recordPoint() {
  co_return controlFailure(ControlErrorCode::unimplemented,
                           QStringLiteral("unimplemented recordPoint"));
}

QCoro::Task<ControlResult<std::optional<WifiStatusSorvik>>> SlamSeries2nd::getWifiStatus() {
  ApiRequest call = [this] { return service->getWifiStatus(); };
  co_return co_await fetchRecord(QStringLiteral("getWifiStatus"), std::move(call),
                                 &WifiStatusSorvik::fromMap, wifi);
}

QCoro::Task<bool> SlamSeries2nd::setWifiCountryMode(QString code, int mode) {
  ApiRequest call = [this, code, mode] { return service->setWifiCountryCode(code, mode); };
  const auto answer = co_await request(QStringLiteral("setWifiCountryCode"), std::move(call));
  if (!answer) {
    // The plain bool result has no room for the error, so its detail is logged before it is lost.
    LogUtils::e(slamSeries2ndTag, QStringLiteral("setWifiCountryMode"), answer.error().detail);
    co_return false;
  }
  const auto data = objectOf(*answer);
  // True needs three things in this order: a successful answer, a readable object, and setWifi
  // equal to 1. The object is tested before it is dereferenced.
  co_return answer->isSuccess() &&
      data&& JsonReader::integerOf(data->value(QStringLiteral("setWifi"))) == 1;
}

QCoro::Task<ControlResult<bool>> SlamSeries2nd::isUpgradeNeeded() {
  const auto known = co_await getVersion();
  if (!known) co_return passOn(known);
  // Without a firmware source or a version of its own the scanner is reported as up to date, not
  // as an error. This test also makes the double dereference below valid.
  if (!context.firmware || !*known) co_return false;
  const auto latest = context.firmware->latestVersion(deviceType());
  // Only a strictly newer version counts: for a scanner on 105, a latest of 105 gives false and
  // 106 gives true. An unknown latest version gives false.
  co_return latest&&* latest > **known;
}

}  // namespace veyrun
