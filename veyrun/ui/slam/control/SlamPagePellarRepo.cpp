/*
 * Reads work time and battery from a PellarController and passes the battery stage to the page's
 * sink. onInit settles the firmware version before its other requests, because getSlamTime decides
 * by version whether to ask the device at all. Later reads come through the base class's update().
 */
#include "ui/slam/control/SlamPagePellarRepo.h"

namespace veyrun {
namespace {

// Firmware up to this main version reports no work time of the running job.
constexpr qint64 lastVersionWithoutWorkTime = 1285;

// Keeps the task in its own coroutine frame until it ends, so onInit need not wait for it.
template <class Task>
QCoro::Task<> runPellarUnawaited(Task task) {
  static_cast<void>(co_await std::move(task));
}

}  // namespace

SlamPagePellarRepo::SlamPagePellarRepo(PellarController& device, SlamPageRepoSink& sink,
                                       QObject* parent)
    : SlamPageSlamRepo(device, sink, parent), pellar(device) {}

OwnedTask<> SlamPagePellarRepo::onInit() {
  if (!pellar.versions()) {
    const auto version = co_await pellar.getVersion();
    static_cast<void>(version);
  }
  runPellarUnawaited(getSdkStatus());
  runPellarUnawaited(startCloudPoint());
  runPellarUnawaited(validBattery());
}

OwnedTask<int> SlamPagePellarRepo::getSlamTime() {
  if (!isSlamWorking()) co_return 0;
  // An unknown version counts as 0, so it too gives 0 without a request.
  if (pellar.version().value_or(0) <= lastVersionWithoutWorkTime) co_return 0;
  const QPointer<PellarController> device(&pellar);
  const auto info = co_await device->getTakeCareInfo();
  // After the wait, a vanished device, an error or an empty answer gives 0.
  if (!device || !info || !*info) co_return 0;
  const qint64 seconds = (*info)->currentWorkTime;
  co_return seconds >= 0 ? static_cast<int>(seconds) : 0;
}

OwnedTask<> SlamPagePellarRepo::validBattery() {
  if (!pellar.isConnected()) co_return;
  const auto answer = co_await pellar.getBaseStatus();
  static_cast<void>(answer);
  const auto& base = pellar.baseStatus();
  if (!base) co_return;
  // A voltage of 0 is one the scanner did not measure.
  const double voltage = base->batterVoltage != 0 ? base->batterVoltage : base->extVoltage;
  const BatteryStage stage = getBatteryStage(voltage);
  if (stage != sink.batteryStage()) sink.setBatteryStage(stage);
}

// From validBattery, 0 arrives only when both voltages are 0. Examples: 12.3 is low, 12.4 and 14
// are mid, 14.1 is high.
BatteryStage SlamPagePellarRepo::getBatteryStage(double voltage) {
  if (voltage == 0 || voltage > 14) return BatteryStage::high;
  if (voltage > 12.3) return BatteryStage::mid;
  return BatteryStage::low;
}

}  // namespace veyrun
