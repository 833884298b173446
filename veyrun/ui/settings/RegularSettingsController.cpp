/*
 * Drives the general settings of one scanner: which rows its model gets, the rename, the camera
 * and format flows, and the page opened over them. What the user opens or types goes into one
 * State value, replaced whole through setState, while the rows read the scanner, the registry and
 * the firmware source afresh at each call and are woken by sourcesChanged. onInit has to run
 * first, since it registers the camera controller that the camera rows and pages later look up by
 * name. Slow work runs as coroutines, which check the scanner pointer again after a wait before
 * using it.
 */
#include "ui/settings/RegularSettingsController.h"

#include <QFuture>
#include <QPromise>

#include <qcoro/qcorofuture.h>

#include "route/ControllerRegistry.h"
#include "route/Navigator.h"
#include "slam/controllers/FirmwareTools.h"
#include "slam/controllers/PellarController.h"
#include "slam/controllers/SlamDeviceStore.h"
#include "slam/controllers/SlamSeries2nd.h"
#include "slam/firmware/SlamFirmwareType.h"
#include "slam/models/DeviceState.h"
#include "slam/models/SlamRtkSupport.h"
#include "ui/settings/PointCloudSettingsController.h"
#include "ui/settings/SettingsText.h"
#include "ui/settings/camera/CameraSettingsController.h"
#include "ui/settings/camera/PellarCameraController.h"
#include "ui/settings/camera/SorvikCameraController.h"
#include "utils/Detached.h"
#include "utils/log/LogUtils.h"
#include "widgets/dialog/OvDialog.h"
#include "widgets/overlay/ToastService.h"

namespace veyrun {
namespace {

const QString regularTag = QStringLiteral("SettingsPageRegular");

// Decides the camera page, the format row and which reads getConfigs makes. A model not listed
// here, the unknown one included, counts as not second generation and gets none of these.
bool isSecondGeneration(SlamDeviceType model) {
  return model == SlamDeviceType::quillon || model == SlamDeviceType::tormund ||
         model == SlamDeviceType::sorvik;
}

// The release family of a model; an unknown model reads the pellar one.
SlamDeviceType firmwareFamilyOf(SlamDeviceType model) {
  return model == SlamDeviceType::unknown ? SlamDeviceType::pellar : model;
}

}  // namespace

// Builds the list afresh from its three inputs, and the order of the pushes is the order of the
// rows. A connected sorvik gives name, rtk if supported, gen2Camera, wifi, format, pointCloud,
// firmware; a pellar on its own network but not connected gives name, pellarCamera, rtk if
// supported, wifi, pointCloud.
std::vector<RegularSettingsController::Entry> RegularSettingsController::entriesFor(
    SlamDeviceType model, bool onPellarWifi, bool connected) {
  std::vector<Entry> entries{Entry::name};
  const bool gen2 = isSecondGeneration(model);
  // The first generation's camera row only for a pellar: on its network with another model,
  // no first-generation controller exists to show.
  if (model == SlamDeviceType::pellar && onPellarWifi) entries.push_back(Entry::pellarCamera);
  if (isSupportRtk(model)) entries.push_back(Entry::rtk);
  if (gen2) entries.push_back(Entry::gen2Camera);
  // Wi-Fi and country code exclude each other: quillon and tormund get the country code below,
  // pellar and sorvik get this row, and a model outside these four gets neither.
  if (model == SlamDeviceType::pellar || model == SlamDeviceType::sorvik) {
    entries.push_back(Entry::wifi);
  }
  if (model == SlamDeviceType::quillon || model == SlamDeviceType::tormund) {
    entries.push_back(Entry::countryCode);
  }
  if (gen2) entries.push_back(Entry::format);
  entries.push_back(Entry::pointCloud);
  if (connected) entries.push_back(Entry::firmware);
  return entries;
}

QString RegularSettingsController::entryKey(Entry entry) {
  switch (entry) {
    case Entry::name:
      return QStringLiteral("name");
    // Both camera entries may share one key because no list holds both: the first needs a pellar,
    // the second a second-generation model.
    case Entry::pellarCamera:
    case Entry::gen2Camera:
      return QStringLiteral("camera");
    case Entry::rtk:
      return QStringLiteral("rtk");
    case Entry::wifi:
      return QStringLiteral("wifi");
    case Entry::countryCode:
      return QStringLiteral("countryCode");
    case Entry::format:
      return QStringLiteral("format");
    case Entry::pointCloud:
      return QStringLiteral("pointCloud");
    case Entry::firmware:
      return QStringLiteral("firmware");
  }
  // Reached only by a value outside the enum; the switch has no default, so a compiler can warn
  // when a new entry lacks a key.
  return {};
}

QString RegularSettingsController::nameError(const QString& name) {
  if (name.isEmpty()) {
    return settingsText("settingsPageDeviceNameEmpty", "The device name can't be empty");
  }
  // Both bounds are allowed: 1 unit fails, 2 and 20 pass, 21 fails. A character outside the basic
  // plane, such as most emoji, counts as two units and so meets the minimum alone.
  if (name.size() < shortestName || name.size() > longestName) {
    return settingsText("settingsPageDeviceNameSizeLimit",
                        "Length of the device's alias name should be 2 ~20");
  }
  return {};
}

// The model is copied once and kept, so the rows that depend on it alone can be constant
// properties and still answer after the scanner is gone. Inside this body `device` is the
// reference parameter, not the guarded pointer member.
RegularSettingsController::RegularSettingsController(RegularSettingsDeps deps, SlamDevice& device,
                                                     bool shouldLeadWifi, QObject* parent)
    : HeaderController(parent),
      deps(std::move(deps)),
      device(&device),
      deviceModel(device.deviceType()),
      shouldLeadWifi(shouldLeadWifi) {
  connect(&device, &SlamDevice::connectStateChanged, this,
          &RegularSettingsController::sourcesChanged);
}

// Callers copy `state`, change the copy and pass it here, so several fields change under one
// signal and an equal state raises none. Page objects compare by address.
void RegularSettingsController::setState(State next) {
  if (next == state) return;
  state = std::move(next);
  emit stateChanged();
}

void RegularSettingsController::sourcesChanged() {
  // These rows read the scanner and its camera controller live; only the moment is ours.
  emit stateChanged();
}

// The timer callbacks hold a bare `this`, so those still pending must be cancelled here. The
// camera controller is removed only if this object recorded its registration; open page objects
// are children and go with QObject's own cleanup.
RegularSettingsController::~RegularSettingsController() {
  for (const auto handle : pending) deps.timers.cancel(handle);
  if (registeredCamera) deps.controllers.remove(*registeredCamera);
}

void RegularSettingsController::onInit() {
  detach(getDeviceVersion());
  if (shouldLeadWifi) {
    // The callback has to erase its own handle, which exists only once startSingleShot has
    // returned. The shared cell is captured first and filled afterwards.
    const auto handle = std::make_shared<TimerSource::Handle>();
    *handle = deps.timers.startSingleShot(leadWifiDelay, [this, handle] {
      pending.erase(*handle);
      openSubPage(SubPage::wifi);
    });
    pending.insert(*handle);
  }
  // Must come before getConfigs, which finds camera controllers in the registry but doesn't create
  // them; in the other order the first camera reads would be skipped.
  registerCamera();
  getConfigs();
}

void RegularSettingsController::registerCamera() {
  // One controller of the scanner's generation; none for a model without a camera page.
  if (auto* pellar = qobject_cast<PellarController*>(device.data())) {
    const QString name = QString::fromLatin1(PellarCameraController::registryName);
    // The factory stays in the registry and may run later than this call, so it holds a guarded
    // pointer and yields null once the scanner is gone.
    QPointer<PellarController> scanner(pellar);
    deps.controllers.registerFactory(name, [scanner]() -> std::unique_ptr<QObject> {
      if (!scanner) return nullptr;
      return std::make_unique<PellarCameraController>(*scanner);
    });
    if (auto* made = qobject_cast<PellarCameraController*>(deps.controllers.findOrCreate(name))) {
      // Recorded only when a controller was really made, so the destructor doesn't remove a name
      // that this object failed to fill. The signal is connected because cameraValueText reads
      // this controller live.
      registeredCamera = name;
      connect(made, &PellarCameraController::cameraStateChanged, this,
              &RegularSettingsController::sourcesChanged);
    }
    return;
  }
  auto* gen2 = qobject_cast<SlamSeries2nd*>(device.data());
  // Both tests must hold: the object has to be of the second-generation class and its model one of
  // the listed three.
  if (!gen2 || !isGen2()) return;
  const QString name = QString::fromLatin1(SorvikCameraController::registryName);
  QPointer<SlamSeries2nd> scanner(gen2);
  // Taken as a plain pointer so that the factory captures the service itself and not `this`, which
  // it could outlive.
  ToastService* toasts = &deps.toasts;
  deps.controllers.registerFactory(name, [scanner, toasts]() -> std::unique_ptr<QObject> {
    if (!scanner) return nullptr;
    auto made = std::make_unique<SorvikCameraController>(*scanner, *toasts);
    // Run inside the factory, so whoever gets the controller from findOrCreate gets it already
    // initialised.
    made->onInit();
    return made;
  });
  if (deps.controllers.findOrCreate(name)) registeredCamera = name;
}

PellarCameraController* RegularSettingsController::pellarCam() const {
  return qobject_cast<PellarCameraController*>(
      deps.controllers.find(QString::fromLatin1(PellarCameraController::registryName)));
}

SorvikCameraController* RegularSettingsController::sorvikCam() const {
  return qobject_cast<SorvikCameraController*>(
      deps.controllers.find(QString::fromLatin1(SorvikCameraController::registryName)));
}

bool RegularSettingsController::isGen2() const {
  return isSecondGeneration(deviceModel);
}

// Works the list out again at each call, so the answer follows the network and the connection. A
// missing isPellarWifi function counts as another network, and a scanner that is gone counts as
// not connected.
bool RegularSettingsController::has(Entry entry) const {
  const auto entries = entriesFor(deviceModel, deps.isPellarWifi && deps.isPellarWifi(),
                                  device && device->isConnected());
  return std::find(entries.begin(), entries.end(), entry) != entries.end();
}

QStringList RegularSettingsController::entryKeys() const {
  QStringList keys;
  for (const Entry entry : entriesFor(deviceModel, deps.isPellarWifi && deps.isPellarWifi(),
                                      device && device->isConnected())) {
    keys << entryKey(entry);
  }
  return keys;
}

QString RegularSettingsController::nameText() const {
  return device ? device->name.value_or(QString()) : QString();
}

bool RegularSettingsController::showPellarCamera() const {
  return has(Entry::pellarCamera);
}
bool RegularSettingsController::showRtk() const {
  return has(Entry::rtk);
}
bool RegularSettingsController::showGen2Camera() const {
  return has(Entry::gen2Camera);
}
bool RegularSettingsController::showWifi() const {
  return has(Entry::wifi);
}
bool RegularSettingsController::showCountryCode() const {
  return has(Entry::countryCode);
}
bool RegularSettingsController::showFormat() const {
  return has(Entry::format);
}
bool RegularSettingsController::showFirmware() const {
  return has(Entry::firmware);
}

// Empty until a pellar camera controller is registered, so second-generation scanners show no
// value here. With the camera on and an interval of 3, the message gets the text "3 seconds" and
// the argument "3".
QString RegularSettingsController::cameraValueText() const {
  const auto* camera = pellarCam();
  if (!camera) return {};
  if (!camera->isCameraOn()) return settingsText("settingsPageDeviceCameraParamsOff", "OFF");
  const QString interval = QString::number(camera->photoInterval());
  return Messages::text(QStringLiteral("settingsPageDeviceCameraParamsFreq"),
                        interval + QStringLiteral(" seconds"), {interval});
}

// Needs the firmware source, the scanner's version and a latest release for its family; if one is
// missing there is no dot. Equal versions give none either, since the comparison is strict.
bool RegularSettingsController::showUpdateDot() const {
  const FirmwareTools* firmware = deps.firmware ? deps.firmware() : nullptr;
  if (!firmware || !device || !device->version()) return false;
  const auto latest = firmware->latestVersion(firmwareFamilyOf(deviceModel));
  return latest && *device->version() < *latest;
}

QString RegularSettingsController::subPage() const {
  switch (state.page) {
    case SubPage::none:
      return {};
    case SubPage::wifi:
      return QStringLiteral("wifi");
    case SubPage::countryCode:
      return QStringLiteral("countryCode");
    case SubPage::pointCloud:
      return QStringLiteral("pointCloud");
    case SubPage::pellarCamera:
      return QStringLiteral("pellarCamera");
    case SubPage::sorvikCamera:
      return QStringLiteral("sorvikCamera");
  }
  return {};
}

CameraSettingsController* RegularSettingsController::cameraPage() const {
  return state.pellarPage;
}
// The registry holds this controller, so it is looked up at each read and not kept in State as the
// two other page objects are. Null while another page or none is shown.
SorvikCameraController* RegularSettingsController::sorvikCameraObject() const {
  return state.page == SubPage::sorvikCamera ? sorvikCam() : nullptr;
}
PointCloudSettingsController* RegularSettingsController::pointCloudPage() const {
  return state.pointCloud;
}

// Repeats by awaiting itself: each round that leaves the version unknown waits 3 s and starts the
// next. It ends once the version is known or the scanner is gone. The answer of getVersion is
// dropped because success is judged by what the device then holds.
OwnedTask<> RegularSettingsController::getDeviceVersion() {
  if (!device || device->version()) co_return;
  const auto read = co_await device->getVersion();
  static_cast<void>(read);
  // The scanner may have been destroyed during the wait, so the guarded pointer is tested before
  // it is used again.
  if (!device) co_return;
  if (device->version()) {
    sourcesChanged();
    co_return;
  }
  // Asked again while the screen is shown; the timer goes with it.
  co_await sleep(versionRetry);
  co_await getDeviceVersion();
}

OwnedTask<> RegularSettingsController::sleep(std::chrono::milliseconds delay) {
  // Shared because a QPromise can't be copied, and both this coroutine and the timer callback need
  // it. The callback's finish() is what ends the wait below.
  auto promise = std::make_shared<QPromise<void>>();
  QFuture<void> future = promise->future();
  promise->start();
  const auto handle = std::make_shared<TimerSource::Handle>();
  // A cancelled timer drops the promise, which cancels the future: the wait still ends.
  *handle = deps.timers.startSingleShot(delay, [this, promise, handle] {
    pending.erase(*handle);
    promise->finish();
  });
  pending.insert(*handle);
  co_await future;
}

void RegularSettingsController::getConfigs() {
  // By the scanner's model, and only through a controller that is registered.
  if (auto* pellar = pellarCam(); pellar && deviceModel == SlamDeviceType::pellar) {
    // The camera is passed as a parameter, not captured: a coroutine's parameters live in its
    // frame, while the captures would die with this temporary lambda at the first suspension. Both
    // reads are called before the first wait, so the camera isn't touched after it.
    detach([](QPointer<PellarCameraController> camera) -> QCoro::Task<> {
      if (!camera) co_return;
      auto interval = camera->getPhotoInterval();
      auto status = camera->getCameraStatus();
      static_cast<void>(co_await std::move(interval));
      static_cast<void>(co_await std::move(status));
    }(pellar));
  } else if (auto* gen2 = sorvikCam(); gen2 && isGen2()) {
    gen2->refresh();
  }
  // Stands apart from the branches above because it asks the scanner directly and needs no camera
  // controller.
  if (deviceModel == SlamDeviceType::pellar && deps.isPellarWifi && deps.isPellarWifi()) {
    detach(getOptionalSettings());
  }
}

OwnedTask<> RegularSettingsController::getOptionalSettings() {
  auto* pellar = qobject_cast<PellarController*>(device.data());
  if (!pellar) co_return;
  const auto read = co_await pellar->getOptionalSettings();
  // No entry shows them; they are read so the scanner's cache holds them for later writes.
  if (read && read->has_value()) {
    // Two layers are checked before this point: the outer value tells whether the request
    // succeeded, the inner one whether it brought settings.
    LogUtils::i(regularTag, QStringLiteral("getOptionalSettings"),
                QStringLiteral("workWithoutCamera %1").arg((*read)->workWithoutCamera.value_or(0)));
  }
  sourcesChanged();
}

// Each page change passes through here. The old page objects are dropped and the new one is built
// and initialised in a copy of the state, so QML sees the whole change in one signal and at most
// one page object is set.
void RegularSettingsController::openSubPage(SubPage page) {
  State next = state;
  if (next.pellarPage) {
    // Deleted later, not at once, because bindings still hold this object until setState publishes
    // the new state, and the request may come from the page itself.
    next.pellarPage->deleteLater();
    next.pellarPage = nullptr;
  }
  if (next.pointCloud) {
    next.pointCloud->deleteLater();
    next.pointCloud = nullptr;
  }
  if (page == SubPage::pellarCamera) {
    auto* pellar = qobject_cast<PellarController*>(device.data());
    if (!pellar) {
      // The page field hasn't been changed yet, so a request made from the general list leaves the
      // list as it is and, with nothing changed, raises no signal.
      setState(next);
      return;
    }
    next.pellarPage = new CameraSettingsController({.controllers = deps.controllers,
                                                    .dialogs = deps.dialogs,
                                                    .toasts = deps.toasts,
                                                    .timers = deps.timers},
                                                   *pellar, this);
    next.pellarPage->onInit();
  } else if (page == SubPage::pointCloud) {
    CloudEnginManager* viewer = deps.viewer ? deps.viewer() : nullptr;
    if (!viewer) {
      LogUtils::e(regularTag, QStringLiteral("pressPointCloud"), "no viewer binding");
      setState(next);
      return;
    }
    next.pointCloud = new PointCloudSettingsController(*viewer, deps.preferences, deps.nowMs, this);
    next.pointCloud->onInit();
  } else if (page == SubPage::sorvikCamera) {
    // Nothing is built for this page: it shows the registered controller, so without one there is
    // nothing to open.
    if (!sorvikCam()) {
      setState(next);
      return;
    }
  }
  // Kept before setState overwrites it, since the test below needs the page that was left. Going
  // from a camera page to none reads again; going from the Wi-Fi page to none doesn't.
  const SubPage before = state.page;
  next.page = page;
  setState(next);
  if ((before == SubPage::pellarCamera || before == SubPage::sorvikCamera) &&
      page == SubPage::none) {
    // Closing a camera page reads the camera state again.
    getConfigs();
  }
}

void RegularSettingsController::back() {
  openSubPage(SubPage::none);
}

// Opens the field with the current name and no message; a message appears only after the first
// edit or a refused confirmation.
void RegularSettingsController::pressName() {
  State next = state;
  next.rename = {.open = true, .start = nameText(), .error = {}};
  setState(next);
}

// A refused name leaves the field as it is and sets the message. An accepted one closes the field
// before the store has answered, so a later failure is told by a toast.
void RegularSettingsController::confirmRename(const QString& name) {
  State next = state;
  const QString error = nameError(name);
  if (!error.isEmpty()) {
    next.rename.error = error;
    setState(next);
    return;
  }
  next.rename = {};
  setState(next);
  detach(storeName(name));
}

void RegularSettingsController::editRename(const QString& name) {
  // A text change that arrives after the field has closed must not leave a message in the cleared
  // rename state.
  if (!state.rename.open) return;
  State next = state;
  next.rename.error = nameError(name);
  setState(next);
}

void RegularSettingsController::cancelRename() {
  State next = state;
  next.rename = {};
  setState(next);
}

// Takes the name by value because the coroutine outlives the caller's string; the parameter copy
// lives in its frame.
OwnedTask<> RegularSettingsController::storeName(QString name) {
  if (!device) co_return;
  const auto pooled = deps.store.findDeviceBySn(device->sn.value_or(QString()));
  if (!pooled) {
    LogUtils::e(regularTag, QStringLiteral("setDeviceName"),
                QStringLiteral("not a known device: ") + device->toString());
    co_return;
  }
  const auto stored = co_await deps.store.updateInfo(pooled, QStringLiteral("name"), name);
  if (!stored) {
    LogUtils::e(regularTag, QStringLiteral("setDeviceName"),
                QStringLiteral("name not stored for ") + device->sn.value_or(QString()));
    deps.toasts.showToast(settingsText("operationFailed", "Operation failed!"));
  }
  // Runs after success and failure alike, so the name row shows what the device now holds.
  sourcesChanged();
}

void RegularSettingsController::pressCamera() {
  detach(pressSetCameraParams());
}

// The checks go from cheap to slow: the connection is tested first, and only then is the scanner
// asked for its work status. The camera page opens only if the scanner is still there and not
// working.
OwnedTask<> RegularSettingsController::pressSetCameraParams() {
  LogUtils::i(regularTag, QStringLiteral("pressSetCameraParams"), "点击修改拍照参数");
  if (!device) co_return;
  if (!device->isConnected()) {
    LogUtils::i(
        regularTag, QStringLiteral("pressSetCameraParams"),
        QStringLiteral("设备未连接， ") + slamConnectErrorStateText(device->connectState()));
    deps.toasts.showToast(settingsText("toastDeviceIsNotConnected", "No connected device"));
    co_return;
  }
  LogUtils::i(regularTag, QStringLiteral("pressSetCameraParams"), "已连接pellarwifi");
  const auto work = co_await device->getWorkStatus();
  // The answer isn't used directly; the check below goes by the state the device holds after the
  // read.
  static_cast<void>(work);
  if (!device) {
    LogUtils::i(regularTag, QStringLiteral("pressSetCameraParams"), "页面未挂载，跳过显示dialog");
    co_return;
  }
  if (device->state == DeviceState::Working) {
    LogUtils::i(regularTag, QStringLiteral("pressSetCameraParams"), "正在工作，无法设置参数");
    deps.toasts.showToast(settingsText("settingPageCameraParamsIsWorking",
                                       "The camera parameters cannot be modified at work."));
    co_return;
  }
  // A model that is neither pellar nor second generation passes all the checks and still opens
  // nothing.
  if (deviceModel == SlamDeviceType::pellar) {
    openSubPage(SubPage::pellarCamera);
  } else if (isGen2()) {
    openSubPage(SubPage::sorvikCamera);
  }
}

void RegularSettingsController::pressRtk() {
  if (!device) return;
  // Wrapped as a QObject pointer, so the receiving page has to take a QObject* from the variant
  // and cast it back.
  deps.navigator.pushNamed(QStringLiteral("/settings/rtk"),
                           QVariant::fromValue<QObject*>(device.data()));
}

void RegularSettingsController::pressWifi() {
  openSubPage(SubPage::wifi);
}

void RegularSettingsController::pressCountryCode() {
  openSubPage(SubPage::countryCode);
}

void RegularSettingsController::pressPointCloud() {
  openSubPage(SubPage::pointCloud);
}

void RegularSettingsController::pressFirmware() {
  if (!device) return;
  deps.navigator.pushNamed(QStringLiteral("/upgrade"),
                           QVariant::fromValue<QObject*>(device.data()));
}

void RegularSettingsController::pressFormat() {
  // Checked here as well as in the row list, because QML can invoke this method whether or not the
  // row is shown.
  if (!isGen2()) return;
  SimpleDialogOptions options;
  options.title = settingsText("sorvikControlFormat", "Format SSD");
  options.content = settingsText("sorvikControlFormatConfirm",
                                 "The data on SSD will be removed permermentally and can't be "
                                 "recovered, continue to format? ");
  options.showCancel = true;
  // Formatting starts only from this confirmation; pressing the row does no more than show the
  // warning.
  options.onConfirm = bound([this](BaseDialog&) { detach(formatSsd()); });
  static_cast<void>(deps.dialogs.showSimpleDialog(DialogType::formatSsdWarn, std::move(options)));
}

// The format counts as done only when the scanner accepts it and a later storage read confirms it.
// An empty `failure` at the end stands for success; a refusal names the operation in its message,
// while a failed check gives the general one.
OwnedTask<> RegularSettingsController::formatSsd() {
  auto* gen2 = qobject_cast<SlamSeries2nd*>(device.data());
  if (!gen2) co_return;
  // A local of the coroutine, so it is held until the task ends, through the format and all the
  // waits of the verification.
  const BusyHold busy = deps.toasts.holdBusy(*this);
  const auto accepted = co_await gen2->formatSsd();
  // The first test is for a request that got an answer, the second for the answer itself; a failed
  // request and a refusal are handled alike.
  const bool formatted = accepted && *accepted;
  LogUtils::i(regularTag, QStringLiteral("formatSsd"),
              QStringLiteral("格式化操作 ") +
                  (formatted ? QStringLiteral("true") : QStringLiteral("false")));
  QString failure;
  if (!formatted) {
    failure = settingsText("sorvikControlFormat", "Format SSD") + QLatin1Char(' ') +
              settingsText("operationFailed", "Operation failed!");
  } else {
    const bool verified = co_await fetchSsdStateWithRetry();
    if (!verified) failure = settingsText("operationFailed", "Operation failed!");
  }
  if (failure.isEmpty()) {
    deps.toasts.showToast(settingsText("operationSucceeded", "Succeed!"));
  } else {
    LogUtils::e(regularTag, QStringLiteral("_formatSsd"), QStringLiteral("格式化失败, ") + failure);
    deps.toasts.showToast(failure);
  }
}

// Polls because an accepted format doesn't yet prove an empty disk. `retried` runs from 0 to 5;
// with failures throughout, that makes six reads and five waits, so at least 15 s pass before
// false is returned.
OwnedTask<bool> RegularSettingsController::fetchSsdStateWithRetry() {
  for (int retried = 0;; ++retried) {
    // Looked up again in each round, since the scanner can disappear during the read or the sleep
    // of the round before.
    auto* gen2 = qobject_cast<SlamSeries2nd*>(device.data());
    if (!gen2) co_return false;
    const auto read = co_await gen2->getStorageStatus();
    // A failed request, or a status without its used space, is a failed read.
    const std::optional<StorageStatus> status = read ? *read : std::optional<StorageStatus>();
    LogUtils::i(regularTag, QStringLiteral("fetchSsdStateWithRetry"),
                QStringLiteral("格式化操作校验 ") + (status && status->usedSpace
                                                         ? QString::number(*status->usedSpace)
                                                         : QStringLiteral("null")));
    // The limit is strict: 9 MB used passes, 10 MB is read again.
    if (read && status && status->usedSpace && *status->usedSpace < formattedBelow) co_return true;
    // Tested after the read and before the sleep, so the last failure returns at once without
    // another 3 s wait.
    if (retried >= storageRetries) {
      LogUtils::e(regularTag, QStringLiteral("fetchSsdStateWithRetry"), "获取SSD状态失败");
      co_return false;
    }
    LogUtils::e(regularTag, QStringLiteral("fetchSsdStateWithRetry"),
                QStringLiteral("获取SSD状态失败, 已重试%1次, 3s后重试").arg(retried + 1));
    co_await sleep(storageRetry);
  }
}

}  // namespace veyrun
