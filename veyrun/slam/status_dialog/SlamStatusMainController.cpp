/*
 * Polls a second-generation scanner and turns what the device object holds into the sections,
 * labels and controls of its status view. Opening requests and timer ticks both pass through
 * fetch, which drops a kind that is still in flight and emits changed after an answer. The answers
 * are not kept here: sectionList reads the device afresh each time it is called. Requests and
 * timers begin with onInit; onClose sets `closed`, which is tested again after each wait, so late
 * answers no longer reach the view.
 */
#include "slam/status_dialog/SlamStatusMainController.h"

#include <QPointer>

#include "slam/controllers/Gen2Controllers.h"
#include "slam/status_dialog/MotorSpeedControl.h"
#include "slam/status_dialog/StatusFormat.h"
#include "slam/status_dialog/StatusLogSwitch.h"
#include "utils/Detached.h"
#include "utils/log/LogUtils.h"
#include "widgets/slam/SorvikBatteryStateController.h"

namespace veyrun::work {
namespace {

using namespace std::chrono_literals;
namespace F = StatusFormat;

const QString mainLogTag = QStringLiteral("SlamStatusDialog");
// How many reads with errors are logged as a retry before one is logged plainly; see logHasError.
constexpr int mainErrorThreshold = 2;

// Takes any of the models' version structs and reads its fields through member pointers. Without a
// value the rows are still built, with empty text, so the section keeps its shape until an answer
// arrives.
template <class Versions>
std::vector<StatusInfoItem> versionRows(const std::optional<Versions>& v, bool allSix) {
  const auto number = [&v](qint64 Versions::*field) {
    return v ? QString::number((*v).*field) : QString();
  };
  std::vector<StatusInfoItem> rows{
      fullRow(statusText("sorvikInfoVersionSystemSoft", "System software"),
              number(&Versions::rkSoftVer)),
      fullRow(statusText("sorvikInfoVersionSystemHard", "System hardware"),
              number(&Versions::rkHardVer)),
  };
  // Checked at compile time, so a struct without the logic and motor fields still compiles. Only
  // fpgaSoftVer is tested: a struct that has it must also have fpgaHardVer, mcuSoftVer and
  // mcuHardVer.
  if constexpr (requires(Versions x) { x.fpgaSoftVer; }) {
    if (allSix) {
      rows.push_back(fullRow(statusText("sorvikInfoVersionLogicSoft", "Logic software"),
                             number(&Versions::fpgaSoftVer)));
      rows.push_back(fullRow(statusText("sorvikInfoVersionLogicHard", "Logic hardware"),
                             number(&Versions::fpgaHardVer)));
      rows.push_back(fullRow(statusText("sorvikInfoVersionMotorSoft", "Motor software"),
                             number(&Versions::mcuSoftVer)));
      rows.push_back(fullRow(statusText("sorvikInfoVersionMotorHard", "Motor hardware"),
                             number(&Versions::mcuHardVer)));
    }
  }
  return rows;
}

// An empty optional means the model is none of these three, and sectionList then leaves the
// section out. A known model with no answer yet gives rows with empty values instead.
std::optional<std::vector<StatusInfoItem>> versionsOf(const SlamSeries2nd& device) {
  if (const auto* sorvik = dynamic_cast<const SorvikController*>(&device)) {
    return versionRows(sorvik->versions(), true);
  }
  if (const auto* quillon = dynamic_cast<const QuillonController*>(&device)) {
    return versionRows(quillon->versions(), true);
  }
  if (const auto* tormund = dynamic_cast<const TormundController*>(&device)) {
    return versionRows(tormund->versions(), false);
  }
  return std::nullopt;
}

std::vector<StatusInfoItem> motorRows(const std::optional<MotorBoard>& motor) {
  // The unit is read as Latin-1, which is enough for "V" or an empty string; a sign such as ℃
  // needs fromUtf8, as in the run state rows.
  const auto value = [&motor](double MotorBoard::*field, const char* unit) {
    return motor ? F::realText((*motor).*field) + QString::fromLatin1(unit) : QString();
  };
  // Unlike `value`, this passes a missing board on to the formatter, which decides what text
  // stands for no reading.
  const auto temp = [&motor](double MotorBoard::*field) {
    return F::tempTextWithError(motor ? std::optional<double>((*motor).*field) : std::nullopt);
  };
  return {
      halfRow(statusText("sorvikInfoMotorVoltageTotal", "Total voltage"),
              value(&MotorBoard::totalVoltage, "V")),
      halfRow(statusText("sorvikInfoMotorBatTotal", "Battery voltage"),
              value(&MotorBoard::batVoltage, "V")),
      halfRow(statusText("sorvikInfoMotorVoltageLidar", "Radar voltage"),
              value(&MotorBoard::lidarVoltage, "V")),
      halfRow(statusText("sorvikInfoMotorRotateSpeed", "Motor speed"),
              value(&MotorBoard::rotateSpeed, "")),
      halfRow(statusText("sorvikInfoMotorState", "Motor status"),
              value(&MotorBoard::motorState, "")),
      halfRow(statusText("sorvikInfoMotorRasterNum", "Raster rotation"),
              value(&MotorBoard::rasterNum, "")),
      halfRow(statusText("sorvikInfoMotorPps", "pps"), value(&MotorBoard::ppsCount, "")),
      fullRow(statusText("sorvikInfoMotorTempSystem", "System temperature"),
              temp(&MotorBoard::tempRk)),
      fullRow(statusText("sorvikInfoMotorTempLogic", "Logic temperature"),
              temp(&MotorBoard::tempFpga)),
  };
}

std::vector<StatusInfoItem> batteryRows(const std::optional<Battery>& battery, bool connected) {
  // `whole` picks sentText, used for counts, capacities and the percentage; voltages and the
  // current go through realText. Without a record the text is empty, with no unit left standing
  // alone.
  const auto value = [&battery](double Battery::*field, const char* unit, bool whole) {
    if (!battery) return QString();
    const double v = (*battery).*field;
    return (whole ? F::sentText(v) : F::realText(v)) + QString::fromLatin1(unit);
  };
  const QString cell = QStringLiteral("%1");
  std::vector<StatusInfoItem> rows{
      fullRow(QStringLiteral("SN"), battery ? battery->sn : QString()),
      fullRow(statusText("sorvikInfoBatteryVersion", "version"),
              value(&Battery::appVersion, "", true)),
      halfRow(statusText("sorvikInfoBatteryCycleCount", "Number of cycles"),
              value(&Battery::cycleCount, "", true)),
      halfRow(statusText("sorvikInfoBatteryTemp", "Temperature"),
              F::realText(battery ? battery->temperature / 10 : 0.0) + QStringLiteral("℃")),
      halfRow(statusText("sorvikInfoBatteryVoltageTotal", "Total voltage"),
              value(&Battery::voltage, "V", false)),
      halfRow(statusText("sorvikInfoBatteryVoltage", "Battery voltage %1", "1"),
              value(&Battery::batteryVol1, "V", false)),
      halfRow(statusText("sorvikInfoBatteryVoltage", "Battery voltage %1", "2"),
              value(&Battery::batteryVol2, "V", false)),
      halfRow(statusText("sorvikInfoBatteryVoltage", "Battery voltage %1", "3"),
              value(&Battery::batteryVol3, "V", false)),
      halfRow(statusText("sorvikInfoBatteryCurrent", "Current"),
              value(&Battery::current, "A", false)),
      halfRow(statusText("sorvikInfoBatteryRsoc", "Battery percentage"),
              value(&Battery::rsoc, "%", true)),
      halfRow(statusText("sorvikInfoBatteryRemCap", "Remaining capacity"),
              value(&Battery::remainCapacity, "", true)),
      halfRow(statusText("sorvikInfoBatteryFullChargeCapacity", "Full charge capacity"),
              value(&Battery::fullChargeCapacity, "", true)),
  };
  // This row carries no text: its kind makes it a button, and accent and enabled hold its state.
  StatusInfoItem safety = halfRow(statusText("sorvikInfoBatterySafety", "Safety Status"), {});
  safety.kind = StatusValueKind::safetyButton;
  // No record is no proof of a safe battery.
  safety.accent = !battery || battery->safetyStatus.safetyStatus != 0;
  // Matches openBattery, which does nothing while the scanner is disconnected.
  safety.enabled = connected;
  rows.push_back(safety);
  return rows;
}

}  // namespace

// The parameter `deps` is moved from in the initializer list, so later initializers must go
// through this->deps. Members are initialized in declaration order, so deps has to be declared
// before both timers and speedControl. The actions hold the device by reference, which must
// therefore outlive the speed control.
SlamStatusMainController::SlamStatusMainController(SlamSeries2nd& device, StatusViewDeps deps,
                                                   bool logEnabled,
                                                   std::function<void(bool)> onLogChanged,
                                                   QObject* parent)
    : QObject(parent),
      device(device),
      deps(std::move(deps)),
      logOn(logEnabled),
      onLogChanged(std::move(onLogChanged)),
      errorTimer(this->deps.timers),
      updateTimer(this->deps.timers),
      speedControl(new MotorSpeedControl(
          this->deps.toasts,
          MotorSpeedActions{
              .isWorking = [&device] { return device.state == DeviceState::Working; },
              .range =
                  [this] {
                    // Evaluated on each call, so a change of environment takes effect without
                    // reopening the dialog. With no env function the standard range applies.
                    return this->deps.env && this->deps.env() == Env::DEV
                               ? F::SpeedRange::development
                               : F::SpeedRange::standard;
                  },
              // A fresh reading even while a refresh has one out: the speed depends on it.
              .refreshWorkStatus = [&device]() -> QCoro::Task<> {
                const auto answer = co_await device.getWorkStatus();
                (void)answer;
              },
              .setRotateSpeed = [&device](double speed) -> QCoro::Task<ControlResult<bool>> {
                co_return co_await device.setRotateSpeed(speed);
              },
              .toastsAnswer = true},
          this)) {
  connect(speedControl, &MotorSpeedControl::changed, this, &SlamStatusMainController::changed);
}

// Covers a dialog destroyed without being closed; after an earlier onClose this call returns at
// once.
SlamStatusMainController::~SlamStatusMainController() {
  onClose();
}

void SlamStatusMainController::onInit() {
  // The opening round asks for each kind without waiting for the one before, and without testing
  // the connection. The version is requested only here, since neither timer asks for it again.
  for (Kind kind : {Kind::version, Kind::workStatus, Kind::storage, Kind::motor, Kind::runState,
                    Kind::errorStatus, Kind::camera, Kind::battery}) {
    start(kind);
  }
  // The connection is tested on each tick, not once, so polling pauses while the scanner is away
  // and resumes when it is back. A tick that finds the last error request still out is dropped by
  // the gate in fetch, not queued.
  errorTimer.start(2s, [this] {
    if (device.isConnected()) start(Kind::errorStatus);
  });
  // A round of six requests in sequence can outlast the interval, so `updating` keeps rounds from
  // overlapping. A round started at 3 s that takes 4 s makes the 6 s tick do nothing, and the next
  // round starts at 9 s.
  updateTimer.start(3s, [this] {
    if (device.isConnected() && !updating) detach(runUpdate());
  });
}

// Requests in flight are not cancelled; fetch finds `closed` set when they answer. The flag is set
// first, so a slot reached through closeBattery's signal can neither start a request nor open the
// battery view again.
void SlamStatusMainController::onClose() {
  if (closed) return;
  closed = true;
  errorTimer.stop();
  updateTimer.stop();
  closeBattery();
}

void SlamStatusMainController::start(Kind kind) {
  if (closed) return;
  detach(fetch(kind));
}

// Sends the kinds one after another, so a round never has two of its own requests out. Each fetch
// emits changed itself, which lets sections fill in as answers come. A kind still out from the
// opening round is skipped and the round goes on.
OwnedTask<> SlamStatusMainController::runUpdate() {
  updating = true;
  for (Kind kind : {Kind::workStatus, Kind::storage, Kind::motor, Kind::runState, Kind::camera,
                    Kind::battery}) {
    co_await fetch(kind);
    // Leaves the loop instead of returning, so that `updating` is cleared on this path too.
    if (closed) break;
  }
  updating = false;
  if (!closed) emit changed();
}

// The inner block ends the life of the pass before changed is emitted, so a slot that asks for the
// same kind again is not turned away by this finished request.
OwnedTask<> SlamStatusMainController::fetch(Kind kind) {
  if (closed) co_return;
  {
    const auto pass = gates[static_cast<std::size_t>(kind)].tryEnter();
    if (!pass) co_return;
    co_await request(kind);
  }
  // The dialog may have been closed during the wait.
  if (closed) co_return;
  if (kind == Kind::errorStatus) logHasError();
  emit changed();
}

// Most results are dropped on purpose: sectionList reads the device's own state, not the answer.
// Only a failed version read is logged here; the other failures pass silently.
OwnedTask<> SlamStatusMainController::request(Kind kind) {
  switch (kind) {
    case Kind::version: {
      const auto answer = co_await device.getVersion(true);
      if (!answer) LogUtils::i(mainLogTag, QStringLiteral("getVersion"), answer.error().detail);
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
      // The flag is raised before the wait, so only the first motor request fills the entry,
      // whether it succeeds or not. Later rounds leave the entry's text alone.
      const bool opening = !speedFilled;
      speedFilled = true;
      const auto answer = co_await device.getMotorStatus();
      (void)answer;
      if (!opening) break;
      // The entry starts from the speed the scanner runs at, read once when the view opens.
      const auto& board = device.motorBoard();
      // With no board after the first read, the entry is set to empty text.
      speedControl->setText(board ? F::realText(board->rotateSpeed) : QString());
      break;
    }
    case Kind::runState: {
      const auto answer = co_await device.getRunState();
      (void)answer;
      break;
    }
    case Kind::errorStatus: {
      const auto answer = co_await device.getErrorStatus();
      (void)answer;
      break;
    }
    case Kind::camera: {
      const auto answer = co_await device.getIsCameraOn();
      (void)answer;
      break;
    }
    case Kind::battery: {
      const auto answer = co_await device.getBatteryStatus();
      (void)answer;
      break;
    }
    case Kind::count:
      break;
  }
}

// Affects the log only. The errors section in sectionList appears as soon as the device holds
// errors, whatever the count is. A read without errors returns early and leaves errorChecks
// unchanged.
void SlamStatusMainController::logHasError() {
  const QStringList errors = device.errors();
  if (errors.isEmpty()) return;
  const QString list =
      QStringLiteral("[") + errors.join(QStringLiteral(", ")) + QStringLiteral("]");
  // With a threshold of 2, the first two reads with errors log the list with the retry note and
  // raise the count to 1 and then 2. The third logs the bare list and resets the count to 0.
  if (errorChecks < mainErrorThreshold) {
    LogUtils::i(mainLogTag, QStringLiteral("getHasError"),
                list + QStringLiteral(", less than %1, retry getHasError").arg(mainErrorThreshold));
    ++errorChecks;
    return;
  }
  LogUtils::i(mainLogTag, QStringLiteral("getHasError"), list);
  errorChecks = 0;
}

// The working state is tested first, so a working tormund offers the log switch as well; only when
// it is not working does it have no controls.
QString SlamStatusMainController::controlsMode() const {
  if (device.state == DeviceState::Working) return QStringLiteral("log");
  return device.deviceType() == SlamDeviceType::tormund ? QStringLiteral("none")
                                                        : QStringLiteral("speed");
}

QString SlamStatusMainController::logLabel() const {
  return statusText("deviceInfoOpenLog", "Log") + QStringLiteral(":");
}

QString SlamStatusMainController::speedLabel() const {
  return statusText("deviceControlMotorSpeed", "Motor Speed");
}

// Null while no battery view is open. Ownership stays with this controller, so the pointer must
// not be kept past the next batteryViewChanged.
QObject* SlamStatusMainController::batteryView() const {
  return battery.get();
}

// The new state is stored and announced before switchStatusLog runs, so the view shows the switch
// in its new position without waiting for it.
void SlamStatusMainController::setLogEnabled(bool enabled) {
  logOn = enabled;
  emit changed();
  switchStatusLog(deps.channels, enabled, onLogChanged);
}

// A view that is already open is closed and replaced. If show returns null, battery stays null and
// the signal is still emitted, so listeners read the true state.
void SlamStatusMainController::openBattery() {
  if (closed || !device.isConnected()) return;
  closeBattery();
  battery = SorvikBatteryStateController::show(device, deps.timers);
  if (battery) {
    connect(battery.get(), &SorvikBatteryStateController::closedChanged, this, [this] {
      // The view asked to close from its own slot: it goes once that slot has returned.
      if (battery && battery->isClosed()) battery.release()->deleteLater();
      // After the release above batteryView already reads null, while the old object lives on
      // until the event loop deletes it.
      emit batteryViewChanged();
    });
  }
  emit batteryViewChanged();
}

void SlamStatusMainController::closeBattery() {
  if (!battery) return;
  // The disconnect must come first: if onClose emits closedChanged, the slot connected in
  // openBattery would release the pointer, and the release below would then act on null.
  battery->disconnect(this);
  battery->onClose();
  // Deletion is deferred because this can be reached while the view's own code is still on the
  // stack. The release empties battery before the signal tells listeners to read it again.
  battery.release()->deleteLater();
  emit batteryViewChanged();
}

QVariantList SlamStatusMainController::sections() const {
  // A missing isZh function counts as false.
  return toVariant(sectionList(), deps.isZh && deps.isZh());
}

// Builds the list from scratch in the order the sections are returned. A record the device does
// not hold yet mostly gives empty values, not missing rows, so the layout stays steady between
// answers.
StatusSections SlamStatusMainController::sectionList() const {
  const SlamDeviceType type = device.deviceType();
  const bool tormund = type == SlamDeviceType::tormund;
  const QString sn = device.sn.value_or(QString());
  StatusInfoBlock identity{.title = statusText("deviceInfoId", "ID"),
                           .children = {fullRow(statusText("deviceInfoId", "ID"),
                                                sn.isEmpty() ? QStringLiteral("--") : sn)}};
  // These two models are identified by network name, the others by IP; an empty ip() falls back to
  // a fixed address, not to dashes.
  if (type == SlamDeviceType::pellar || type == SlamDeviceType::sorvik) {
    const QString ssid = device.ssid.value_or(QString());
    identity.children.push_back(fullRow(statusText("deviceInfoSsid", "SSID"),
                                        ssid.isEmpty() ? QStringLiteral("--") : ssid));
  } else {
    const QString ip = device.ip();
    identity.children.push_back(
        fullRow(QStringLiteral("IP"), ip.isEmpty() ? QStringLiteral("10.201.126.1") : ip));
  }
  StatusSections out{std::move(identity)};
  // Without a connection only the identity block is returned, which leaves out the controls too.
  if (!device.isConnected()) return out;

  const auto status = device.errorStatus();
  // Unlike the sections below, this one exists only while there is something to list.
  if (status && !status->errors().isEmpty()) {
    out.push_back({.title = statusText("deviceInfoError", "Errors"),
                   .kind = StatusSectionKind::errors,
                   .lines = errorLinesOf(device)});
  }
  const auto& sdk = device.sdkStatus();
  out.push_back({.title = statusText("slamSdkInfo", "SDK Info"),
                 .children = {
                     fullRow(statusText("sorvikInfoVersionSdk", "SDK"),
                             sdk ? sdk->version.value_or(QString()) : QString()),
                     fullRow(statusText("sorvikInfoVersionRuleJson", "Protocol"),
                             sdk ? sdk->ruleJsonVersion.value_or(QString()) : QString()),
                 }});
  if (auto versions = versionsOf(device)) {
    out.push_back(
        {.title = statusText("deviceInfoVersion", "Versions"), .children = std::move(*versions)});
  }
  const auto& motor = device.motorBoard();
  // A tormund gets a single temperature row under a general title in place of the full motor
  // table.
  if (!tormund) {
    out.push_back({.title = statusText("sorvikInfoMotor", "Motor"), .children = motorRows(motor)});
  } else {
    out.push_back(
        {.title = statusText("deviceInfo", "Device Info"),
         .children = {fullRow(
             statusText("sorvikInfoMotorTempSystem", "System temperature"),
             F::tempTextWithError(motor ? std::optional<double>(motor->tempRk) : std::nullopt))}});
  }
  // Shown in the development environment only, although runUpdate requests the run state in every
  // environment.
  if (deps.env && deps.env() == Env::DEV) {
    const auto& run = device.runState();
    const auto value = [&run](double RunState::*field, const char* unit) {
      return run ? F::realText((*run).*field) + QString::fromUtf8(unit) : QString();
    };
    // The mount row has no blank state: without a run state it reads the same as not mounted.
    out.push_back({.title = statusText("sorvikInfoRunState", "Run State"),
                   .children = {
                       halfRow(QStringLiteral("名称"), run ? run->name : QString()),
                       halfRow(statusText("sorvikInfoRunStateCpuTemp", "CPU temperature"),
                               value(&RunState::cpuTemp, "℃")),
                       halfRow(statusText("sorvikInfoRunStateCpuUse", "CPU usage"),
                               value(&RunState::cpuUse, "%")),
                       halfRow(statusText("sorvikInfoRunStateMemuUse", "Memory usage"),
                               value(&RunState::memUse, "%")),
                       halfRow(statusText("sorvikInfoRunStateSsdMount", "SSD mount state"),
                               run && run->ssdMounted ? QStringLiteral("连接USB")
                                                      : QStringLiteral("未连接USB")),
                   }});
  }
  // Past the early return above the scanner is connected, so the safety button is enabled here.
  out.push_back({.title = statusText("sorvikInfoBattery", "Battery"),
                 .children = batteryRows(device.battery(), device.isConnected())});

  const auto& care = device.takeCareInfo();
  StatusInfoBlock maintain{.title = statusText("deviceInfoMaintain", "Maintenance")};
  // The turns row is left out for tormund; elsewhere a missing count is shown as 0.
  if (!tormund) {
    maintain.children.push_back(fullRow(statusText("deviceInfoMaintainTurns", "Turns"),
                                        F::sentText(care ? care->rotateCount.value_or(0) : 0)));
  }
  maintain.children.push_back(fullRow(statusText("deviceInfoMaintainTime", "Time"),
                                      F::workTimeSecondGen(care ? care->workTime : std::nullopt)));
  out.push_back(std::move(maintain));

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
  // Has no rows of its own: the kind marks where the controls go, and controlsMode says which of
  // them apply.
  out.push_back(
      {.title = statusText("deviceControl", "Controls"), .kind = StatusSectionKind::controls});
  return out;
}

}  // namespace veyrun::work
