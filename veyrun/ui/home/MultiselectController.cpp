/*
 * Keeps the selection and the selecting flag in one value that is replaced as a whole, so
 * listeners get a single signal for each real change. The deletions work on the same selection but
 * do not clear it.
 */
#include "ui/home/MultiselectController.h"

#include "utils/log/LogUtils.h"

namespace veyrun {

void MultiselectController::setState(State next) {
  if (next == state) return;
  state = std::move(next);
  emit stateChanged();
}

void MultiselectController::enter() {
  setState({.selectedSns = {}, .isSelecting = true});
}

void MultiselectController::exit() {
  setState({.selectedSns = {}, .isSelecting = false});
}

void MultiselectController::toggle(const QString& sn) {
  State next = state;
  // removeOne tells whether the serial was there, so a second toggle undoes the first and no
  // serial is held twice.
  if (!next.selectedSns.removeOne(sn)) next.selectedSns.append(sn);
  setState(std::move(next));
}

OwnedTask<DeviceStoreResult<void>> MultiselectController::deleteDevices(SlamDeviceStore& store) {
  // A copy: the selection may change while the deletions run.
  const QStringList serials = state.selectedSns;
  for (const QString& sn : serials) {
    const DeviceStoreResult<void> deleted = co_await store.deleteDeviceBySn(sn);
    if (!deleted) co_return deleted;
    LogUtils::e(QStringLiteral("MyHomePage"), QStringLiteral("deleteDevices"),
                QStringLiteral("删除设备") + sn);
  }
  co_return DeviceStoreResult<void>{};
}

}  // namespace veyrun
