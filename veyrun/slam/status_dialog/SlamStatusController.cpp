/*
 * Polls a scanner and turns what its controller holds into the rows of a status dialog. fetch asks
 * for one kind of reading, the controller keeps the answer, and sectionList later builds the
 * sections from those values, so requests and display meet only there. onInit asks for nine kinds
 * at once and starts a 2 s timer for errors and a 3 s timer for seven others; the version is not
 * polled. After onClose no fetch starts, and one still out ends without touching the view.
 */
#include "slam/status_dialog/SlamStatusController.h"

#include <QPointer>

#include "generated/l10n/S.h"
#include "slam/controllers/PellarController.h"
#include "slam/status_dialog/CalibVersionRead.h"
#include "slam/status_dialog/MotorSpeedControl.h"
#include "slam/status_dialog/StatusFormat.h"
#include "slam/status_dialog/StatusLogSwitch.h"
#include "utils/Detached.h"
#include "utils/log/LogUtils.h"

namespace veyrun::work {
namespace {

using namespace std::chrono_literals;
namespace F = StatusFormat;

const QString firstGenLogTag = QStringLiteral("SlamStatusDialog");
const QString none = QStringLiteral(" -- ");
// The number of checks that find errors without showing them; with 2, the third such check shows
// them.
constexpr int firstGenErrorThreshold = 2;

// The unit is joined without a space. The motor speed passes an empty one.
QString floorText(double value, int places, const QString& unit) {
  return F::realText(F::floorTo(value, places)) + unit;
}

// Zero is a value and reads as "0"; only a missing one gives the dashes.
QString countText(std::optional<qint64> value) {
  return value ? QString::number(*value) : none;
}

// Lets a fixed set of rows read a list of unknown length: with two entries, index 2 gives the
// dashes. The index must not be negative.
QString listItem(const QStringList& list, int index) {
  return index < list.size() ? list.at(index) : none;
}

std::vector<StatusInfoItem> baseStatusRows(const PellarController& device) {
  const auto& base = device.baseStatus();
  const auto& motor = device.motorStatus();
  // One null check for all the base rows: the formatters take a BaseStatus by reference and run
  // only when there is one. The motor rows test their own reading, so either group can show dashes
  // while the other has values.
  const auto baseValue = [&base](const std::function<QString(const BaseStatus&)>& text) {
    return base ? text(*base) : none;
  };
  return {
      halfRow(statusText("deviceInfoStatusVoltage", "Battery Voltage"),
              baseValue([](const BaseStatus& b) { return floorText(b.batterVoltage, 1, "V"); })),
      halfRow(
          statusText("deviceInfoStatusBatteryTemp", "Battery%1Temperature", "1"),
          baseValue([](const BaseStatus& b) { return F::pellarTempText(b.batteryTemp1, true); })),
      halfRow(
          statusText("deviceInfoStatusBatteryTemp", "Battery%1Temperature", "2"),
          baseValue([](const BaseStatus& b) { return F::pellarTempText(b.batteryTemp2, true); })),
      halfRow(statusText("deviceInfoStatusPowerType", "Power Type"),
              baseValue([](const BaseStatus& b) {
                return l10n::devicePowerTypeText(F::powerTypeCode(b.batteryType));
              })),
      halfRow(statusText("deviceInfoStatusCurrent", "Current"),
              baseValue([](const BaseStatus& b) { return floorText(b.current, 1, "A"); })),
      halfRow(statusText("deviceInfoStatusVoltageOuter", "External Voltage"),
              baseValue([](const BaseStatus& b) { return floorText(b.extVoltage, 1, "V"); })),
      halfRow(statusText("deviceInfoStatusFpgaTemp", "FPGA Temperature"),
              baseValue([](const BaseStatus& b) { return F::pellarTempText(b.fpgaTemp, true); })),
      halfRow(statusText("deviceInfoStatusBoardTemp", "Mother Board Temperature"),
              baseValue(
                  [](const BaseStatus& b) { return F::pellarTempText(b.motherBoardTemp, false); })),
      halfRow(statusText("deviceInfoStatusMotorSpeed", "Motor Speed"),
              motor ? floorText(motor->rotateSpeed, 3, {}) : none),
      halfRow(statusText("deviceInfoStatusMotorState", "Motor State"),
              motor ? countText(motor->state) : none),
      halfRow(statusText("deviceInfoStatusState", "Work Status"),
              l10n::deviceWorkStatusText(
                  device.workStatus ? std::optional<qint64>(*device.workStatus) : std::nullopt)),
      halfRow(statusText("deviceInfoStatusRktPlugin", "RTK"),
              l10n::deviceRtkPluginStateText(device.isRtkPlugged())),
  };
}

}  // namespace

// The timers and calib use this->deps, since the parameter deps has been moved from by then. The
// motor-speed actions hold the device by reference, so it must outlive speedControl.
SlamStatusController::SlamStatusController(PellarController& device, StatusViewDeps deps,
                                           bool logEnabled, std::function<void(bool)> onLogChanged,
                                           QObject* parent)
    : QObject(parent),
      device(device),
      deps(std::move(deps)),
      logOn(logEnabled),
      onLogChanged(std::move(onLogChanged)),
      errorTimer(this->deps.timers),
      updateTimer(this->deps.timers),
      calib(new CalibVersionRead(device, this->deps.calib, this->deps.timers, this)),
      speedControl(new MotorSpeedControl(
          this->deps.toasts,
          MotorSpeedActions{
              .isWorking = [&device] { return device.state == DeviceState::Working; },
              .range = [] { return F::SpeedRange::standard; },
              // A fresh reading even while a refresh has one out: the speed depends on it.
              .refreshWorkStatus = [&device]() -> QCoro::Task<> {
                // The answer itself is not needed: runConfirm decides by isWorking, which reads
                // device.state. A failed request therefore does not end the confirm.
                const auto answer = co_await device.getWorkStatus();
                (void)answer;
              },
              .setRotateSpeed = [&device](double speed) -> QCoro::Task<ControlResult<bool>> {
                co_return co_await device.setRotateSpeed(speed);
              },
              .toastsAnswer = false},
          this)) {
  connect(calib, &CalibVersionRead::changed, this, &SlamStatusController::rebuild);
  // A change of the speed text or of its dialog makes this whole view signal changed, so its
  // getters have to stay cheap enough to run while someone types.
  connect(speedControl, &MotorSpeedControl::changed, this, &SlamStatusController::rebuild);
}

SlamStatusController::~SlamStatusController() {
  onClose();
}

void SlamStatusController::onInit() {
  // Sampled once. A dialog opened on a scanner that is not connected keeps to the identity rows
  // even if the scanner connects later, because both ticks and sectionList test this value.
  openConnected = device.isConnected();
  for (Kind kind : {Kind::version, Kind::baseStatus, Kind::workStatus, Kind::storage, Kind::motor,
                    Kind::errorStatus, Kind::takeCare, Kind::camera, Kind::sdk}) {
    start(kind);
  }
  calib->start();
  // Errors have their own shorter period because three checks must find them. The first check runs
  // at opening, so they show after about 4 s; on the 3 s tick it would take 6 s.
  errorTimer.start(2s, [this] {
    if (openConnected) start(Kind::errorStatus);
  });
  updateTimer.start(3s, [this] { updateTick(); });
}

void SlamStatusController::onClose() {
  if (closed) return;
  // Set first, so that a request coming back later stops in fetch. It also makes the second call,
  // from the destructor after close, return at once.
  closed = true;
  errorTimer.stop();
  updateTimer.stop();
  calib->stop();
  emit changed();
}

void SlamStatusController::updateTick() {
  if (!openConnected) return;
  for (Kind kind : {Kind::baseStatus, Kind::workStatus, Kind::storage, Kind::motor, Kind::takeCare,
                    Kind::camera, Kind::sdk}) {
    start(kind);
  }
  // Does not wait for the requests just started; it shows values that changed without them, such
  // as device.state in controlsMode. Each answer then causes a rebuild of its own.
  rebuild();
}

void SlamStatusController::start(Kind kind) {
  if (closed) return;
  detach(fetch(kind));
}

OwnedTask<> SlamStatusController::fetch(Kind kind) {
  {
    // One gate per kind, indexed by the enum value, so a slow scanner does not pile up requests:
    // if an answer takes 4 s, the 3 s tick finds the gate taken and its request is dropped, not
    // queued. The inner block gives the pass back before the rebuild.
    const auto pass = gates[static_cast<std::size_t>(kind)].tryEnter();
    if (!pass) co_return;
    co_await request(kind);
  }
  if (closed) co_return;
  // Runs before the rebuild so that sectionList sees the new decision. It runs after a failed
  // request too and then judges the errors the controller still holds.
  if (kind == Kind::errorStatus) decideHasError();
  rebuild();
}

OwnedTask<> SlamStatusController::request(Kind kind) {
  // Each answer only fills the controller's cache; a failure keeps the last value there.
  switch (kind) {
    case Kind::version: {
      const auto answer = co_await device.getVersion();
      // The one failure that is logged; the other kinds are asked for again by a tick while
      // openConnected is set.
      if (!answer) LogUtils::i(firstGenLogTag, QStringLiteral("getVersion"), answer.error().detail);
      break;
    }
    case Kind::baseStatus: {
      const auto answer = co_await device.getBaseStatus();
      (void)answer;
      break;
    }
    case Kind::workStatus: {
      const auto answer = co_await device.getWorkStatus();
      (void)answer;
      break;
    }
    case Kind::storage: {
      const auto answer = co_await device.getStorageStatus();
      (void)answer;
      break;
    }
    case Kind::motor: {
      const auto answer = co_await device.getMotorStatus();
      (void)answer;
      break;
    }
    case Kind::errorStatus: {
      const auto answer = co_await device.getErrorStatus();
      (void)answer;
      break;
    }
    case Kind::takeCare: {
      const auto answer = co_await device.getTakeCareInfo();
      (void)answer;
      break;
    }
    case Kind::camera: {
      const auto answer = co_await device.getIsCameraOn();
      (void)answer;
      break;
    }
    case Kind::sdk: {
      const auto answer = co_await device.getSdkStatus();
      (void)answer;
      break;
    }
    // No caller passes this value. Naming it in place of a default lets the compiler warn when a
    // new kind has no request.
    case Kind::count:
      break;
  }
}

// Delays showing errors but not hiding them: an empty list clears errorShown at once, while errors
// must be found by several checks.
void SlamStatusController::decideHasError() {
  if (device.errors().isEmpty()) {
    errorShown = false;
    return;
  }
  // Counts 0 and 1 are raised to 1 and 2 and return here; the next check finds 2 and goes on to
  // show the errors.
  if (errorChecks < firstGenErrorThreshold) {
    LogUtils::i(firstGenLogTag, QStringLiteral("getHasError"), QStringLiteral("重新校验"));
    ++errorChecks;
    return;
  }
  const auto status = device.errorStatus();
  LogUtils::i(firstGenLogTag, QStringLiteral("getHasError"),
              status ? status->toString() : QStringLiteral("errorStatus null"));
  // Only the count starts over. errorShown stays set, so lasting errors remain visible while the
  // status is logged at every third check.
  errorChecks = 0;
  errorShown = true;
}

// Nothing is built here: the getters work out their values from the controller when they are read
// after the signal.
void SlamStatusController::rebuild() {
  emit changed();
}

QString SlamStatusController::title() const {
  return statusText("deviceInfo", "Device Info");
}

QString SlamStatusController::firmwareText() const {
  const auto& versions = device.versions();
  // The versions can be there without x8, so both levels are tested before it is read.
  if (!versions || !versions->x8) return none;
  return statusText("deviceInfoFirmwareVersion", "Firmware Version") + QStringLiteral(": v") +
         F::firmwareVersion(*versions->x8);
}

QString SlamStatusController::calibText() const {
  return statusText("deviceInfoCalib", "Calibration Version") + QStringLiteral(": ") +
         calib->text();
}

// The same test as the isWorking action, so the speed field is offered just when open would accept
// it. No signal follows device.state here, so a change shows at the next rebuild. The returned
// words are keys, not texts to translate.
QString SlamStatusController::controlsMode() const {
  return device.state == DeviceState::Working ? QStringLiteral("log") : QStringLiteral("speed");
}

QString SlamStatusController::logLabel() const {
  return statusText("deviceInfoOpenLog", "Log") + QStringLiteral(":");
}

QString SlamStatusController::speedLabel() const {
  return statusText("deviceControlMotorSpeed", "Motor Speed");
}

void SlamStatusController::setLogEnabled(bool enabled) {
  // Stored and signalled before the switch is carried out, so the view shows the new position at
  // once. onLogChanged is handed on, not called here.
  logOn = enabled;
  rebuild();
  switchStatusLog(deps.channels, enabled, onLogChanged);
}

void SlamStatusController::close() {
  // Timers and the calibration retry are off before a listener of closeRequested can react. A
  // repeated close only emits closeRequested again.
  onClose();
  emit closeRequested();
}

QVariantList SlamStatusController::sections() const {
  return toVariant(sectionList(), deps.isZh && deps.isZh());
}

StatusSections SlamStatusController::sectionList() const {
  // Uses the live connection, unlike the rest of the list: when the scanner drops out, the SSID
  // turns to dashes while the other sections keep their last values. A connected scanner without
  // an SSID gives an empty text.
  const QString ssid = device.isConnected() ? device.ssid.value_or(QString()) : none;
  StatusSections out{
      {.title = {},
       .children = {fullRow(statusText("deviceInfoId", "ID"), device.sn.value_or(QString())),
                    fullRow(statusText("deviceInfoSsid", "SSID"), ssid)}}};
  if (!openConnected) return out;

  const QString errorsTitle = statusText("deviceInfoError", "Errors");
  // errorShown decides, not the error list, so errors that are still being counted stay hidden.
  // They take two sections, a heading and the lines.
  if (errorShown) {
    out.push_back({.title = errorsTitle, .kind = StatusSectionKind::heading});
    out.push_back(
        {.title = errorsTitle, .kind = StatusSectionKind::errors, .lines = errorLinesOf(device)});
  }
  out.push_back(
      {.title = statusText("deviceInfoStatus", "Status"), .children = baseStatusRows(device)});

  // The whole section is absent until the versions are known. The SDK row comes from a separate
  // reading and is empty, not dashed, without it.
  if (const auto& versions = device.versions()) {
    const auto& sdk = device.sdkStatus();
    out.push_back(
        {.title = statusText("deviceInfoVersion", "Versions"),
         .children = {
             halfRow(statusText("deviceInfoModuleSys", "System Module"),
                     countText(versions->lidar)),
             halfRow(statusText("deviceInfoModuleLogic", "Logic Module"),
                     countText(versions->fpga)),
             halfRow(statusText("deviceInfoModuleMotor", "Motor Module"),
                     countText(versions->vs405)),
             halfRow(statusText("deviceInfoModuleCamera", "Camera Module"),
                     countText(versions->vs1126)),
             fullRow(QStringLiteral("SDK"), sdk ? sdk->version.value_or(QString()) : QString()),
         }});
  }

  // An unset env counts as not DEV; it is tested first because calling an empty function throws.
  if (deps.env && deps.env() == Env::DEV) {
    const auto& codes = device.deviceCodes();
    // Without codes both lists are empty and listItem fills the rows with dashes. Labels count
    // from 1, indexes from 0.
    const QStringList lidar = codes ? codes->lidarIds : QStringList();
    const QStringList mcu = codes ? codes->mcuIds : QStringList();
    const QString sys = statusText("deviceInfoModuleSys", "System Module");
    const QString motor = statusText("deviceInfoModuleMotor", "Motor Module");
    out.push_back({.title = statusText("deviceInfoCode", "Device Codes"),
                   .children = {
                       halfRow(sys + "1", listItem(lidar, 0)),
                       halfRow(sys + "2", listItem(lidar, 1)),
                       halfRow(motor + "1", listItem(mcu, 0)),
                       halfRow(motor + "2", listItem(mcu, 1)),
                       halfRow(motor + "3", listItem(mcu, 2)),
                       fullRow(statusText("deviceInfoModuleCamera", "Camera Module"),
                               codes && codes->rv1126Id ? *codes->rv1126Id : none),
                   }});
  }

  StatusInfoBlock maintain{.title = statusText("deviceInfoMaintain", "Maintenance")};
  if (const auto& care = device.takeCareInfo()) {
    maintain.children = {
        fullRow(statusText("deviceInfoMaintainTurns", "Turns"),
                care->rotateCount ? F::sentText(*care->rotateCount) : none),
        fullRow(statusText("deviceInfoMaintainTime", "Time"), F::workTimeFirstGen(care->workTime)),
    };
  }
  // Added even without rows, so the title is there before the first answer.
  out.push_back(std::move(maintain));

  // Until a storage answer exists the three values are empty texts, not dashes.
  const auto& storage = device.storageStatus();
  out.push_back({.title = statusText("deviceInfoSdCard", "Storage"),
                 .children = {
                     fullRow(statusText("deviceInfoSdCardAll", "All Space"),
                             storage ? storage->totalSpaceStr() : QString()),
                     fullRow(statusText("deviceInfoSdCardUsed", "Used Space"),
                             storage ? storage->usedSpaceStr() : QString()),
                     fullRow(statusText("deviceInfoSdCardLeft", "Remain Space"),
                             storage ? storage->freeSpaceStr() : QString()),
                 }});
  // Carries no rows; which control belongs here is told by controlsMode.
  out.push_back(
      {.title = statusText("deviceControl", "Controls"), .kind = StatusSectionKind::controls});
  return out;
}

}  // namespace veyrun::work
