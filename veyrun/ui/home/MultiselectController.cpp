#include "ui/home/MultiselectController.h"

#include "utils/log/LogUtils.h"

namespace veyrun {

void MultiselectController::enter() {
  selected.clear();
  emit selectionChanged();
  setSelecting(true);
}

void MultiselectController::exit() {
  selected.clear();
  emit selectionChanged();
  setSelecting(false);
}

void MultiselectController::toggle(const QString& sn) {
  if (!selected.removeOne(sn)) selected.append(sn);
  emit selectionChanged();
}

void MultiselectController::setSelecting(bool next) {
  if (selecting == next) return;
  selecting = next;
  emit selectingChanged();
}

OwnedTask<DeviceStoreResult<void>> MultiselectController::deleteDevices(SlamDeviceStore& store) {
  // A copy: the selection may change while the deletions run.
  const QStringList serials = selected;
  for (const QString& sn : serials) {
    const DeviceStoreResult<void> deleted = co_await store.deleteDeviceBySn(sn);
    if (!deleted) co_return deleted;
    LogUtils::e(QStringLiteral("MyHomePage"), QStringLiteral("deleteDevices"),
                QStringLiteral("删除设备") + sn);
  }
  co_return DeviceStoreResult<void>{};
}

}  // namespace veyrun
