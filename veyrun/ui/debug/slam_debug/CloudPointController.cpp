/*
 * Sends the wanted point-cloud setting to the scanner and changes the shown flag only after a
 * positive answer, so the page never runs ahead of the device.
 */
#include "ui/debug/slam_debug/CloudPointController.h"

#include <QPointer>

#include "slam/controllers/SlamDevice.h"
#include "widgets/overlay/ToastService.h"

namespace veyrun {

CloudPointController::CloudPointController(SlamDevicePtr device, ToastService& toasts,
                                           QObject* parent)
    : QObject(parent), device(std::move(device)), toasts(toasts) {}

void CloudPointController::setState(State next) {
  if (next == state) return;
  state = next;
  emit changed();
}

OwnedTask<> CloudPointController::setCloudPointState(bool wanted) {
  if (!device) co_return;
  const SlamDevicePtr scanner = device;
  const ControlResult<bool> accepted = co_await scanner->setCloudPointStatus(wanted ? 1 : 0);
  // No result and an answer of false end alike here, without a toast and with the old flag kept.
  if (!accepted || !*accepted) co_return;
  toasts.showToast(wanted ? QStringLiteral("打开点云") : QStringLiteral("停止点云"));
  setState({.on = wanted});
}

}  // namespace veyrun
