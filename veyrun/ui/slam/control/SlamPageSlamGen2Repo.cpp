/*
 * Reads work time and battery charge from a SlamSeries2nd and writes percentage and stage to the
 * page's sink. onInit waits for the version answer, then launches the first reads side by side;
 * the base class's update() repeats them. A low charge also raises a notice, limited by a flag
 * kept on the device.
 */
#include "ui/slam/control/SlamPageSlamGen2Repo.h"

#include "app/Messages.h"

namespace veyrun {
namespace {

template <class Task>
QCoro::Task<> runGen2Unawaited(Task task) {
  static_cast<void>(co_await std::move(task));
}

}  // namespace

SlamPageSlamGen2Repo::SlamPageSlamGen2Repo(SlamSeries2nd& device, SlamPageRepoSink& sink,
                                           SlamWorkDialogs& dialogs, QObject* parent)
    : SlamPageSlamRepo(device, sink, parent), series(device), dialogs(dialogs) {}

OwnedTask<> SlamPageSlamGen2Repo::onInit() {
  const auto version = co_await series.getVersion();
  static_cast<void>(version);
  // The seconds are dropped here; only update() hands work time to the callback.
  runGen2Unawaited(getSlamTime());
  runGen2Unawaited(startCloudPoint());
  runGen2Unawaited(getSdkStatus());
  runGen2Unawaited(validBattery());
}

OwnedTask<int> SlamPageSlamGen2Repo::getSlamTime() {
  if (!isSlamWorking()) co_return 0;
  const QPointer<SlamSeries2nd> device(&series);
  const auto run = co_await device->getRunState();
  if (!device || !run || !*run) co_return 0;
  const qint64 seconds = (*run)->recordTime;
  co_return seconds >= 0 ? static_cast<int>(seconds) : 0;
}

OwnedTask<> SlamPageSlamGen2Repo::validBattery() {
  const auto answer = co_await series.getBatteryStatus();
  static_cast<void>(answer);
  // The stage comes from the device's stored reading, not from the answer itself; without one the
  // sink stays untouched.
  const auto& battery = series.battery();
  if (!battery) co_return;
  sink.setBatteryPercent(static_cast<int>(battery->rsoc));
  const BatteryStage stage = getSorvikBatteryState(battery->rsoc);
  if (stage != sink.batteryStage()) sink.setBatteryStage(stage);
  // The flag lives on the device, so a new repository for the same scanner does not repeat the
  // notice while it is set.
  if (stage != BatteryStage::low || series.isLowPowerWarned()) co_return;
  dialogs.showNotice(
      Messages::text(QStringLiteral("sorvikDeviceLowPower"), QStringLiteral("Low battery")),
      Messages::text(QStringLiteral("sorvikDeviceLowPowerContent"),
                     QStringLiteral("The battery is too low, please charge it in time.")),
      Messages::text(QStringLiteral("confirm"), QStringLiteral("Confirm")));
  series.setLowPowerWarned(true);
}

// Examples: 20 is low, 21 and 80 are mid, 81 is high; 0 is high and so brings no notice.
BatteryStage SlamPageSlamGen2Repo::getSorvikBatteryState(double rsoc) {
  if (rsoc == 0 || rsoc > 80) return BatteryStage::high;
  if (rsoc > 20) return BatteryStage::mid;
  return BatteryStage::low;
}

}  // namespace veyrun
