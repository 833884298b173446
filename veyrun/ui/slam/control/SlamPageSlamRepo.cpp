/*
 * Drives the periodic reads that both scanner generations share and leaves the work time and
 * battery requests to the subclasses. Each update() passes work time to a callback, and on some
 * ticks refreshes battery and temperature through the sink. Separate gates let a slow request skip
 * its own next turn without blocking the other kinds. The count-down limit sits in a file-wide
 * variable, so it outlasts any one repository.
 */
#include "ui/slam/control/SlamPageSlamRepo.h"

#include <QLoggingCategory>

#include "utils/log/LogUtils.h"

Q_LOGGING_CATEGORY(lcSlamPageRepo, "veyrun.work.repo")

namespace veyrun {
namespace {

// One value for the whole app: every work page shares the shortened count-down.
std::optional<int> countDownOverride;

// A missing "DeviceTemp" reads as this, in thousandths of a degree.
constexpr qint64 missingDeviceTemp = -9990000;

}  // namespace

SlamPageSlamRepo::SlamPageSlamRepo(SlamDevice& device, SlamPageRepoSink& sink, QObject* parent)
    : QObject(parent), device(device), sink(sink) {}

OwnedTask<> SlamPageSlamRepo::update(int tick) {
  qCDebug(lcSlamPageRepo) << "getSlamTime:from workTime";
  // Without a callback no work time is requested.
  if (workTimeCallback) {
    if (auto pass = workTimeGate.tryEnter()) {
      const int seconds = co_await getSlamTime();
      // Frees the gate before the callback runs, so the callback's work does not count as an open
      // request.
      pass.reset();
      // Checked again because the callback can be cleared during the wait.
      if (workTimeCallback) workTimeCallback(seconds);
    }
  }
  if (tick % 5 != 0) co_return;
  // Each pass lasts until its request ends, and the temperature request starts only after the
  // battery request is done.
  if (const auto pass = batteryGate.tryEnter()) co_await validBattery();
  if (const auto pass = sdkGate.tryEnter()) co_await getSdkStatus();
}

QCoro::Task<bool> SlamPageSlamRepo::startCloudPoint() {
  return setCloudPoint(1, QStringLiteral("startCloudPoint"));
}

QCoro::Task<bool> SlamPageSlamRepo::stopCloudPoint() {
  return setCloudPoint(0, QStringLiteral("stopCloudPoint"));
}

OwnedTask<bool> SlamPageSlamRepo::setCloudPoint(int status, QString operation) {
  const QPointer<SlamDevice> target(&device);
  const auto answer = co_await target->setCloudPointStatus(status);
  if (!answer) {
    LogUtils::e(QStringLiteral("SlamPage"), operation, answer.error().detail);
    co_return false;
  }
  LogUtils::i(QStringLiteral("SlamPage"), operation, *answer);
  co_return *answer;
}

OwnedTask<> SlamPageSlamRepo::getSdkStatus() {
  if (!device.isConnected()) co_return;
  const auto answer = co_await device.getSdkStatus();
  if (!answer) {
    LogUtils::e(QStringLiteral("SorvikRepo"), QStringLiteral("setSdkStatusTimer"),
                QStringLiteral("获取sdk状态异常") + answer.error().detail);
  }
  // A failed request is only logged; the stored status is still used if there is one. For example,
  // 36700 gives 36, and a status without a temperature gives -9990.
  const auto& sdk = cachedSdkStatus();
  if (!sdk) co_return;
  // The scanner reports thousandths of a degree; integer division truncates towards zero.
  sink.setDeviceTemperature(static_cast<int>(sdk->deviceTemp.value_or(missingDeviceTemp) / 1000));
}

int SlamPageSlamRepo::maxCountDownSeconds() const {
  if (countDownOverride) return *countDownOverride;
  return device.deviceType() == SlamDeviceType::sorvik ? 75 : 60;
}

// Compares with the limit in force, not with the stored override. With no override, 75 on a
// `sorvik` stores nothing, so other models stay at 60; after an override of 30, setting 75 stores
// it for every model.
void SlamPageSlamRepo::setMaxCountDownSeconds(std::optional<int> seconds) {
  if (seconds && *seconds == maxCountDownSeconds()) return;
  countDownOverride = seconds;
}

void SlamPageSlamRepo::resetCountDownOverride() {
  countDownOverride.reset();
}

bool SlamPageSlamRepo::isSlamWorking() const {
  return device.state == DeviceState::Working;
}

}  // namespace veyrun
