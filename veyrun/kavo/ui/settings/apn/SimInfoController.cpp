/*
 * Fetches the SIM page's identifiers in a single detached coroutine started by onInit. Each answer
 * is stored and announced at once, so the first shows while the second is still awaited. Closing
 * does not stop the coroutine; it clears a shared flag that is checked before members are touched
 * again.
 */
#include "kavo/ui/settings/apn/SimInfoController.h"

#include "kavo/rtk/device/KavoRepository.h"
#include "utils/Detached.h"

namespace kavo {

SimInfoController::SimInfoController(KavoRepository& receivers, QObject* parent)
    : QObject(parent), receivers(receivers) {}

SimInfoController::~SimInfoController() {
  onClose();
}

void SimInfoController::onInit() {
  veyrun::detach(getSimInfo());
}

void SimInfoController::onClose() {
  *open = false;
}

QString SimInfoController::shown(const std::optional<QString>& value) {
  return value && !value->isEmpty() ? *value : QStringLiteral("--");
}

veyrun::OwnedTask<> SimInfoController::getSimInfo() {
  // The flag outlives this object; every read checks it after its wait.
  const std::shared_ptr<bool> alive = open;
  // The receiver is looked up before each read, since it can change or vanish during a wait.
  if (KavoDevice* device = receivers.device()) {
    const auto reply = co_await device->getIMEI();
    if (!*alive) co_return;
    // A failed read leaves no value, and `changed` is still emitted.
    imeiValue = reply ? reply->imei : std::nullopt;
    Q_EMIT changed();
  }
  if (KavoDevice* device = receivers.device()) {
    const auto reply = co_await device->getIMSI();
    if (!*alive) co_return;
    imsiValue = reply ? reply->imsi : std::nullopt;
    Q_EMIT changed();
  }
  if (KavoDevice* device = receivers.device()) {
    const auto reply = co_await device->getApn();
    (void)reply;
  }
}

}  // namespace kavo
