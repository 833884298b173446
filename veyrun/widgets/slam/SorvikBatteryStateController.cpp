/*
 * Polls a scanner's battery and offers its safety flags as rows of text and state. show() picks
 * the devices that get a view and starts it; each poll() then asks the device for an answer, reads
 * the flags from the device's own record and signals only a difference. The closed flag and the
 * request gate decide whether a poll may go on.
 */
#include "widgets/slam/SorvikBatteryStateController.h"

#include <QPointer>
#include <QVariantMap>

#include "slam/controllers/SlamSeries2nd.h"
#include "slam/status_dialog/StatusInfo.h"
#include "utils/Detached.h"

namespace veyrun {
namespace {

using namespace std::chrono_literals;

std::optional<BatterySafeStatus> safetyOf(const SlamSeries2nd& device) {
  const auto& battery = device.battery();
  return battery ? std::optional<BatterySafeStatus>(battery->safetyStatus) : std::nullopt;
}

}  // namespace

SorvikBatteryStateController::SorvikBatteryStateController(SlamSeries2nd& device,
                                                           TimerSource& timers, QObject* parent)
    : QObject(parent), device(device), timer(timers), safeStatus(safetyOf(device)) {}

SorvikBatteryStateController::~SorvikBatteryStateController() {
  onClose();
}

std::unique_ptr<SorvikBatteryStateController> SorvikBatteryStateController::show(
    SlamDevice& device, TimerSource& timers) {
  const SlamDeviceType type = device.deviceType();
  // These types are turned away before the cast, so they get no view whatever their class is.
  if (type == SlamDeviceType::pellar || type == SlamDeviceType::unknown) return nullptr;
  auto* gen2 = qobject_cast<SlamSeries2nd*>(&device);
  if (!gen2) return nullptr;
  auto view = std::make_unique<SorvikBatteryStateController>(*gen2, timers);
  view->onInit();
  return view;
}

void SorvikBatteryStateController::onInit() {
  // The first read is started directly, so it need not wait 3 s for the first tick.
  detach(poll());
  timer.start(3s, [this] { detach(poll()); });
}

void SorvikBatteryStateController::onClose() {
  timer.stop();
  // A second close, such as the destructor's after close(), emits no further signal.
  if (closed) return;
  closed = true;
  emit closedChanged();
}

void SorvikBatteryStateController::close() {
  onClose();
}

QString SorvikBatteryStateController::title() const {
  return work::statusText("sorvikInfoBattery", "Battery");
}

QString SorvikBatteryStateController::subtitle() const {
  return work::statusText("sorvikInfoBatterySafety", "Safety Status");
}

QVariantList SorvikBatteryStateController::rows() const {
  QVariantList out;
  // Without a record, a default status still supplies the line texts, and each state reads
  // "unknown".
  for (const BatterySafeLine& line : safeStatus.value_or(BatterySafeStatus{}).lines()) {
    const QString state = !safeStatus  ? QStringLiteral("unknown")
                          : line.isSet ? QStringLiteral("set")
                                       : QStringLiteral("clear");
    out.push_back(
        QVariantMap{{QStringLiteral("text"), line.text}, {QStringLiteral("state"), state}});
  }
  return out;
}

OwnedTask<> SorvikBatteryStateController::poll() {
  if (closed) co_return;
  {
    const auto pass = gate.tryEnter();
    // A tick that comes while a request is still out is skipped, not queued.
    if (!pass) co_return;
    const auto answer = co_await device.getBatteryStatus();
    (void)answer;
  }
  // The view may have been closed during the wait, so this is checked again.
  if (closed) co_return;
  // A failed request keeps the device's last record, so the last known flags stay.
  const auto next = safetyOf(device);
  // Gaining or losing the record counts as a change; the flags are compared only when both records
  // exist, which keeps the dereference valid.
  const bool differs = next.has_value() != safeStatus.has_value() ||
                       (next && next->safetyStatus != safeStatus->safetyStatus);
  safeStatus = next;
  if (differs) emit statusChanged();
}

}  // namespace veyrun
