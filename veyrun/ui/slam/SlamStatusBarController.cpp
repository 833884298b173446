/*
 * Turns the work page controller's readings into one snapshot of display values for the status
 * items and the header. A state change of the page or a connection change of its device runs
 * refresh, which has read() build a whole new State and hands it to setState. An equal snapshot
 * ends there without a signal; a single differing field emits the one changed signal that the
 * properties share. The header's buttons go the other way, out through the optional callbacks in
 * deps.
 */
#include "ui/slam/SlamStatusBarController.h"

#include <chrono>

#include "app/Messages.h"
#include "ui/slam/DurationFormatting.h"
#include "ui/slam/SlamStatusStyle.h"
#include "ui/slam/SlamWorkStatusExt.h"
#include "ui/slam/control/SlamPageController.h"
#include "utils/FormatterUtil.h"

namespace veyrun {
namespace {

// The storage figures are in MB of 1048576 bytes.
constexpr qint64 statusBytesPerMb = 1048576;
// The temperature the controller holds before the first reading.
constexpr int statusUnreadTemperature = -999;

}  // namespace

SlamStatusBarController::SlamStatusBarController(SlamPageController& page, SlamStatusBarDeps deps,
                                                 QObject* parent)
    : QObject(parent), page(page), deps(std::move(deps)) {
  connect(&page, &SlamPageController::stateChanged, this, &SlamStatusBarController::refresh);
  connect(&page.slamDevice(), &SlamDevice::connectStateChanged, this,
          &SlamStatusBarController::refresh);
  // Assigned directly, not through setState: nothing can be connected to changed yet.
  state = read();
}

SlamStatusBarController::~SlamStatusBarController() = default;

void SlamStatusBarController::setState(State next) {
  if (next == state) return;
  // Stored before the signal, so bindings that read during changed get the new values.
  state = std::move(next);
  emit changed();
}

SlamStatusBarController::State SlamStatusBarController::read() const {
  State next;
  const SlamDevice& device = page.slamDevice();
  const SlamDeviceType model = device.deviceType();
  const std::optional<DeviceState> run = page.deviceState();
  // An empty optional compares unequal to Working, so without a run state both the temperature and
  // the work time stay hidden.
  const bool working = run == DeviceState::Working;
  next.deviceName = page.deviceName();

  next.showRtk = model == SlamDeviceType::quillon;
  const std::optional<Gnss>& fix = page.gnss();
  const std::optional<kavo::GpsState> quality = fix ? fix->quality : std::nullopt;
  // A reported count of 0 shows as "0"; only an absent fix or count shows as "--".
  next.satelliteText = fix && fix->sats ? QString::number(*fix->sats) : QStringLiteral("--");
  next.fixText = quality && deps.fixName
                     ? deps.fixName(*quality)
                     : Messages::text(QStringLiteral("gpsNoData"), QStringLiteral("No data"));
  next.fixBold = quality == kavo::GpsState::fixedSolution;
  next.rtkColor = SlamStatusStyle::rtkColor(quality);
  next.fixColor = SlamStatusStyle::rtkNameColor(quality);

  // Without a storage report, or with a size left out of it, the sizes count as 0.
  const StorageStatus storage = page.storageStatus().value_or(StorageStatus());
  next.storageReady = storage.status == 1;
  const qint64 total = storage.totalSpace.value_or(0) * statusBytesPerMb;
  const qint64 free = storage.freeSpace.value_or(0) * statusBytesPerMb;
  const DataSize freeSize = FormatterUtil::getSize(double(free));
  next.freeSizeText = freeSize.sizeStr();
  next.freeUnitText = SlamStatusStyle::unitText(freeSize.unit);
  // The total takes the same way through getSize as the free size, so usedPercent compares two
  // counts converted alike.
  next.usedFraction = SlamStatusStyle::usedPercent(
      FormatterUtil::getSize(double(total)).sizeInByte(), freeSize.sizeInByte());
  next.storageColor = SlamStatusStyle::percentColor(next.usedFraction);

  next.batteryAsPicture = model == SlamDeviceType::pellar;
  next.batteryImage = SlamStatusStyle::getBattery(page.batteryStage());
  next.batteryPercent = page.batteryPercent();
  next.batteryColor = SlamStatusStyle::batteryColor(next.batteryPercent);

  // A lost connection overrides the run state: a job last seen as Working reads "Disconnected"
  // here.
  next.stateText =
      device.isConnected() ? SlamWorkStatusExt::text(run) : SlamWorkStatusExt::text(std::nullopt);
  next.stateColor = SlamStatusStyle::workStateColor(run);
  const int degrees = page.deviceTemperature();
  // Both conditions matter: 45 degrees on standby still makes the text "45℃", but the flag keeps
  // it hidden.
  next.showTemperature = working && degrees != statusUnreadTemperature;
  next.temperatureText = degrees <= statusUnreadTemperature
                             ? QString()
                             : QString::number(degrees) + QStringLiteral("℃");
  next.temperatureColor = SlamStatusStyle::temperatureColor(degrees);

  next.showWorkTime = working;
  next.workTimeText =
      DurationFormatting::toFormattedWorkTime(std::chrono::seconds(page.workTime()));
  return next;
}

void SlamStatusBarController::back() {
  // An unset callback makes the button do nothing.
  if (deps.back) deps.back();
}

void SlamStatusBarController::showDeviceInfo() {
  if (deps.deviceInfo) deps.deviceInfo();
}

void SlamStatusBarController::openSettings(bool phone) {
  if (phone) {
    emit settingsMenuRequested();
  } else if (deps.settingsPage) {
    deps.settingsPage();
  }
}

}  // namespace veyrun
