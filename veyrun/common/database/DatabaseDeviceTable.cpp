/*
 * Passes each device operation on to DatabaseHelper and returns its result or error unchanged,
 * moving by-value arguments along.
 */
#include "common/database/DatabaseDeviceTable.h"

#include "common/database/DatabaseHelper.h"

namespace veyrun {

QCoro::Task<StoreResult<QList<QVariantMap>>> DatabaseDeviceTable::findAllDevice() {
  co_return co_await database.findAllDevice();
}

QCoro::Task<StoreResult<QList<QVariantMap>>> DatabaseDeviceTable::findDevice(QString sn) {
  co_return co_await database.findDevice(std::move(sn));
}

QCoro::Task<StoreResult<qint64>> DatabaseDeviceTable::saveDevice(QVariantMap device) {
  co_return co_await database.saveDevice(std::move(device));
}

QCoro::Task<StoreResult<qint64>> DatabaseDeviceTable::deleteDeviceBySn(QString sn) {
  co_return co_await database.deleteDeviceBySn(std::move(sn));
}

// An absent value is passed on as such, and the helper stores it as NULL.
QCoro::Task<StoreResult<qint64>> DatabaseDeviceTable::updateDeviceByKeyValue(
    QString sn, QString key, std::optional<QString> value) {
  co_return co_await database.updateDeviceByKeyValue(std::move(sn), std::move(key),
                                                     std::move(value));
}

// The listener is registered with the helper itself, so it also hears of changes made there
// without this adapter.
Subscription DatabaseDeviceTable::addListener(std::function<void()> listener) {
  return database.addListener(std::move(listener));
}

}  // namespace veyrun
