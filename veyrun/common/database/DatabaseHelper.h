#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include <qcoro/qcorotask.h>

#include "common/database/StoreCode.h"
#include "utils/Observable.h"

namespace veyrun {

class SqliteConnection;

// The in-memory SQL database of known scanners (table `Device`) for one run,
// plus the unused table `Project` beside it. A change notifier: listeners run
// on the UI thread, after saveDevice and deleteDeviceBySn on a later turn of
// the event loop, after updateDeviceByKeyValue before it returns.
// UI thread only.
class DatabaseHelper {
 public:
  DatabaseHelper();
  ~DatabaseHelper();
  DatabaseHelper(const DatabaseHelper&) = delete;
  DatabaseHelper& operator=(const DatabaseHelper&) = delete;

  // The one instance of the run, made on first use.
  [[nodiscard]] static DatabaseHelper& instance();

  // Opens ":memory:" at version 4 with both tables. Repeated calls after a
  // success keep the open database.
  [[nodiscard]] QCoro::Task<StoreResult<void>> initDb();

  [[nodiscard]] QCoro::Task<StoreResult<QList<QVariantMap>>> findAllDevice();
  // The rows with that serial number, each holding only "sn".
  [[nodiscard]] QCoro::Task<StoreResult<QList<QVariantMap>>> findDevice(QString sn);
  [[nodiscard]] QCoro::Task<StoreResult<QList<QVariantMap>>> findDeviceByKeyValueToAll(QString sn);
  // device: the record's map ("ssid", "password", "sn", "name"). Updates the
  // rows of its serial number and returns their count, or inserts it and
  // returns the new id.
  [[nodiscard]] QCoro::Task<StoreResult<qint64>> saveDevice(QVariantMap device);
  // key: one of "ssid", "sn", "password", "name"; none sets NULL. The count.
  [[nodiscard]] QCoro::Task<StoreResult<qint64>> updateDeviceByKeyValue(
      QString sn, QString key, std::optional<QString> value);
  // The number of deleted rows.
  [[nodiscard]] QCoro::Task<StoreResult<qint64>> deleteDeviceBySn(QString sn);

  [[nodiscard]] Subscription addListener(std::function<void()> listener);
  void notifyListeners();

  // Column names and SQL types in table order.
  [[nodiscard]] static const std::vector<std::pair<QString, QString>>& deviceColumns();
  [[nodiscard]] static const QStringList& deviceColumnNames();
  [[nodiscard]] static const std::vector<std::pair<QString, QString>>& projectColumns();
  // The two CREATE TABLE statements the create step runs, in order.
  [[nodiscard]] static QStringList createStatements();

 private:
  [[nodiscard]] QCoro::Task<StoreResult<SqliteConnection*>> db();
  [[nodiscard]] StoreResult<void> onCreate(SqliteConnection& connection, int version);
  [[nodiscard]] StoreResult<QList<QVariantMap>> selectBySn(const QStringList& columns,
                                                           const QString& sn);
  void notifyLater();

  std::unique_ptr<SqliteConnection> database;
  Observable<int> changes{0};
  std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};

}  // namespace veyrun
