#pragma once

#include "common/database/DeviceTable.h"

namespace veyrun {

class DatabaseHelper;

// The app database's `Device` table behind the scanner services' view of it. The helper must
// outlive the adapter.
class DatabaseDeviceTable final : public DeviceTable {
 public:
  explicit DatabaseDeviceTable(DatabaseHelper& database) : database(database) {}

  [[nodiscard]] QCoro::Task<StoreResult<QList<QVariantMap>>> findAllDevice() override;
  [[nodiscard]] QCoro::Task<StoreResult<QList<QVariantMap>>> findDevice(QString sn) override;
  [[nodiscard]] QCoro::Task<StoreResult<qint64>> saveDevice(QVariantMap device) override;
  [[nodiscard]] QCoro::Task<StoreResult<qint64>> deleteDeviceBySn(QString sn) override;
  [[nodiscard]] QCoro::Task<StoreResult<qint64>> updateDeviceByKeyValue(
      QString sn, QString key, std::optional<QString> value) override;
  [[nodiscard]] Subscription addListener(std::function<void()> listener) override;

 private:
  DatabaseHelper& database;
};

}  // namespace veyrun
