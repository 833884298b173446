#pragma once

#include <functional>
#include <optional>

#include <QList>
#include <QString>
#include <QVariantMap>

#include <qcoro/qcorotask.h>

#include "common/database/StoreCode.h"
#include "utils/Observable.h"

namespace veyrun {

// The SQL table `Device` of known scanners, as the scanner services see it. Rows are maps with
// "ssid", "password", "sn" and "name". UI thread only.
class DeviceTable {
 public:
  virtual ~DeviceTable() = default;

  // Every row, in table order.
  [[nodiscard]] virtual QCoro::Task<StoreResult<QList<QVariantMap>>> findAllDevice() = 0;
  // The rows with that serial number, each holding only "sn".
  [[nodiscard]] virtual QCoro::Task<StoreResult<QList<QVariantMap>>> findDevice(QString sn) = 0;
  // Updates the rows of the map's serial number (their count), or inserts it (the new id).
  [[nodiscard]] virtual QCoro::Task<StoreResult<qint64>> saveDevice(QVariantMap device) = 0;
  // The number of deleted rows.
  [[nodiscard]] virtual QCoro::Task<StoreResult<qint64>> deleteDeviceBySn(QString sn) = 0;
  // Sets one column of the rows with that serial number; none sets NULL. The count.
  [[nodiscard]] virtual QCoro::Task<StoreResult<qint64>> updateDeviceByKeyValue(
      QString sn, QString key, std::optional<QString> value) = 0;
  // Runs the listener after each change of the table, for as long as the subscription lives.
  [[nodiscard]] virtual Subscription addListener(std::function<void()> listener) = 0;

 protected:
  DeviceTable() = default;
  DeviceTable(const DeviceTable&) = default;
  DeviceTable& operator=(const DeviceTable&) = default;
};

}  // namespace veyrun
