/*
 * Keeps device rows in an in-memory SQLite database and tells listeners after each successful
 * write. Every query first awaits db(), which opens the connection and creates the tables if that
 * has not yet succeeded, then prepares, binds and runs its statement. The first error ends the
 * operation and goes to the caller. Writes finish by raising a counter that listeners observe,
 * either at once or through the event loop.
 */
#include "common/database/DatabaseHelper.h"

#include <QCoreApplication>
#include <QLoggingCategory>

#include "common/database/SqliteConnection.h"
#include "common/database/SqliteStatement.h"

namespace veyrun {
namespace {

Q_LOGGING_CATEGORY(deviceDbLog, "veyrun.common.database.device")

constexpr int databaseVersion = 4;
// The columns a caller may set by name; the key is never spliced unchecked.
const QStringList writableColumns = {QStringLiteral("ssid"), QStringLiteral("sn"),
                                     QStringLiteral("password"), QStringLiteral("name")};

// Names and types go into the text unquoted. The last column is recognised by its name, so names
// must be unique or a comma goes missing. Columns id INTEGER PRIMARY KEY and sn TEXT give "CREATE
// TABLE Device( id INTEGER PRIMARY KEY, sn TEXT)".
QString createSql(const QString& table, const std::vector<std::pair<QString, QString>>& columns) {
  QString text;
  for (const auto& [name, type] : columns) {
    text += ' ' + name + ' ' + type;
    if (name != columns.back().first) text += ',';
  }
  return QStringLiteral("CREATE TABLE ") + table + '(' + text + ')';
}

// Values are read by position, so columns must be in the order of the SELECT list. No match gives
// an empty list, while an error part-way drops the rows already read.
StoreResult<QList<QVariantMap>> readMaps(SqliteStatement& statement, const QStringList& columns) {
  QList<QVariantMap> rows;
  for (;;) {
    auto more = statement.step();
    if (!more) return tl::unexpected(more.error());
    if (!*more) return rows;
    QVariantMap row;
    for (int i = 0; i < columns.size(); ++i) row.insert(columns[i], statement.value(i));
    rows << row;
  }
}

StoreResult<void> bindAll(SqliteStatement& statement, const QVariantList& values) {
  for (int i = 0; i < values.size(); ++i) {
    // SQLite numbers parameters from 1, so values[0] belongs to the first question mark.
    if (auto bound = statement.bind(i + 1, values[i]); !bound) return bound;
  }
  return {};
}

}  // namespace

DatabaseHelper::DatabaseHelper() = default;
DatabaseHelper::~DatabaseHelper() {
  *alive = false;
}

DatabaseHelper& DatabaseHelper::instance() {
  static DatabaseHelper helper;
  return helper;
}

const std::vector<std::pair<QString, QString>>& DatabaseHelper::deviceColumns() {
  static const std::vector<std::pair<QString, QString>> columns = {
      {QStringLiteral("id"), QStringLiteral("INTEGER PRIMARY KEY")},
      {QStringLiteral("ssid"), QStringLiteral("TEXT")},
      {QStringLiteral("sn"), QStringLiteral("TEXT")},
      {QStringLiteral("password"), QStringLiteral("TEXT")},
      {QStringLiteral("name"), QStringLiteral("TEXT")}};
  return columns;
}

const QStringList& DatabaseHelper::deviceColumnNames() {
  // Derived from deviceColumns so that SELECT lists and row keys follow the table definition.
  static const QStringList names = [] {
    QStringList list;
    for (const auto& column : deviceColumns()) list << column.first;
    return list;
  }();
  return names;
}

const std::vector<std::pair<QString, QString>>& DatabaseHelper::projectColumns() {
  static const std::vector<std::pair<QString, QString>> columns = [] {
    std::vector<std::pair<QString, QString>> list = {
        {QStringLiteral("id"), QStringLiteral("INTEGER PRIMARY KEY")}};
    for (const char* name :
         {"name", "sortieId", "projectId", "deviceSn", "createdAt", "updatedAt", "lng", "lat"}) {
      list.emplace_back(QString::fromLatin1(name), QStringLiteral("TEXT"));
    }
    list.emplace_back(QStringLiteral("size"), QStringLiteral("INTEGER"));
    for (const char* name :
         {"workLocation", "workTime", "workDistance", "workWidth", "workDuration", "bitMap"}) {
      list.emplace_back(QString::fromLatin1(name), QStringLiteral("TEXT"));
    }
    return list;
  }();
  return columns;
}

QCoro::Task<StoreResult<void>> DatabaseHelper::initDb() {
  if (database) co_return StoreResult<void>();
  auto opened = SqliteConnection::open(QStringLiteral(":memory:"));
  if (!opened) co_return tl::unexpected(opened.error());
  if (auto created = onCreate(**opened, databaseVersion); !created) co_return created;
  // Stored only once both tables exist. After a failure the member stays null, so the next db()
  // starts over with a fresh database. Nothing in this coroutine suspends, so two callers cannot
  // both be opening one.
  database = std::move(*opened);
  co_return StoreResult<void>();
}

QStringList DatabaseHelper::createStatements() {
  return {createSql(QStringLiteral("Device"), deviceColumns()),
          createSql(QStringLiteral("Project"), projectColumns())};
}

// Takes the connection as an argument because the member is not set yet. The version is written
// last, after both tables were made.
StoreResult<void> DatabaseHelper::onCreate(SqliteConnection& connection, int version) {
  for (const QString& statement : createStatements()) {
    if (auto made = connection.exec(statement); !made) return made;
  }
  return connection.exec(QStringLiteral("PRAGMA user_version = %1").arg(version));
}

// On success the pointer is not null, and it stays owned by this helper.
QCoro::Task<StoreResult<SqliteConnection*>> DatabaseHelper::db() {
  if (!database) {
    // A failed start-up opening is tried again by the first later use.
    if (auto opened = co_await initDb(); !opened) co_return tl::unexpected(opened.error());
  }
  co_return database.get();
}

// Call only after db() has succeeded, since this uses the member directly. The column names become
// SQL text and must be known ones; the serial number is bound.
StoreResult<QList<QVariantMap>> DatabaseHelper::selectBySn(const QStringList& columns,
                                                           const QString& sn) {
  auto statement = database->prepare(
      QStringLiteral("SELECT %1 FROM Device WHERE sn = ?").arg(columns.join(", ")));
  if (!statement) return tl::unexpected(statement.error());
  if (auto bound = statement->bind(1, sn); !bound) return tl::unexpected(bound.error());
  return readMaps(*statement, columns);
}

QCoro::Task<StoreResult<QList<QVariantMap>>> DatabaseHelper::findAllDevice() {
  auto connection = co_await db();
  if (!connection) co_return tl::unexpected(connection.error());
  auto statement = (*connection)
                       ->prepare(QStringLiteral("SELECT %1 FROM Device ORDER BY id")
                                     .arg(deviceColumnNames().join(", ")));
  if (!statement) co_return tl::unexpected(statement.error());
  co_return readMaps(*statement, deviceColumnNames());
}

QCoro::Task<StoreResult<QList<QVariantMap>>> DatabaseHelper::findDevice(QString sn) {
  auto connection = co_await db();
  if (!connection) co_return tl::unexpected(connection.error());
  co_return selectBySn({QStringLiteral("sn")}, sn);
}

QCoro::Task<StoreResult<QList<QVariantMap>>> DatabaseHelper::findDeviceByKeyValueToAll(QString sn) {
  auto connection = co_await db();
  if (!connection) co_return tl::unexpected(connection.error());
  co_return selectBySn(deviceColumnNames(), sn);
}

QCoro::Task<StoreResult<qint64>> DatabaseHelper::saveDevice(QVariantMap device) {
  auto connection = co_await db();
  if (!connection) co_return tl::unexpected(connection.error());
  const QString sn = device.value(QStringLiteral("sn")).toString();
  QStringList columns;
  QVariantList values;
  // Going through the allowed columns rather than the map ignores other keys, such as id, and
  // keeps columns and values in step. Columns missing from the map are left untouched by an
  // update.
  for (const QString& column : writableColumns) {
    if (!device.contains(column)) continue;
    columns << column;
    const QVariant value = device.value(column);
    // Null stays NULL instead of turning into empty text.
    values << (value.isNull() ? QVariant() : QVariant(value.toString()));
  }
  // Without a column, neither statement below would be valid SQL.
  if (columns.isEmpty()) {
    co_return failure(StoreCode::invalidRecord, QStringLiteral("a device map without columns"));
  }
  // The table does not make sn unique, so the choice between update and insert is made by looking
  // first. An update changes every row with that number.
  auto existing = selectBySn({QStringLiteral("sn")}, sn);
  if (!existing) co_return tl::unexpected(existing.error());
  const bool update = !existing->isEmpty();
  // For ssid "x" and sn "A1" the update is "SET ssid = ?, sn = ? WHERE sn = ?" with x, A1, A1. The
  // insert is "(ssid, sn) VALUES (?, ?)" with x, A1.
  QString sql;
  if (update) {
    QStringList sets;
    for (const QString& column : columns) sets << column + QStringLiteral(" = ?");
    sql = QStringLiteral("UPDATE Device SET %1 WHERE sn = ?").arg(sets.join(", "));
    values << sn;
  } else {
    QStringList marks;
    for (qsizetype i = 0; i < columns.size(); ++i) marks << QStringLiteral("?");
    sql = QStringLiteral("INSERT INTO Device (%1) VALUES (%2)")
              .arg(columns.join(", "), marks.join(", "));
  }
  auto statement = (*connection)->prepare(sql);
  if (!statement) co_return tl::unexpected(statement.error());
  if (auto bound = bindAll(*statement, values); !bound) co_return tl::unexpected(bound.error());
  if (auto ran = statement->run(); !ran) co_return tl::unexpected(ran.error());
  // Read straight after the run, before another statement on this connection can change either
  // number.
  const qint64 result = update ? (*connection)->changes() : (*connection)->lastInsertRowId();
  notifyLater();
  co_return result;
}

QCoro::Task<StoreResult<qint64>> DatabaseHelper::updateDeviceByKeyValue(
    QString sn, QString key, std::optional<QString> value) {
  if (!writableColumns.contains(key)) {
    co_return failure(StoreCode::invalidQuery,
                      QStringLiteral("not a device column that can be set: ") + key);
  }
  auto connection = co_await db();
  if (!connection) co_return tl::unexpected(connection.error());
  // A column name cannot be a bound parameter, which is why the key had to pass the check above.
  auto statement =
      (*connection)->prepare(QStringLiteral("UPDATE Device SET %1 = ? WHERE sn = ?").arg(key));
  if (!statement) co_return tl::unexpected(statement.error());
  // The order follows the question marks: new value, then the serial number to match. With key
  // "sn", value "B2" and sn "A1", rows of A1 become B2.
  const QVariantList values{value ? QVariant(*value) : QVariant(), sn};
  if (auto bound = bindAll(*statement, values); !bound) co_return tl::unexpected(bound.error());
  if (auto ran = statement->run(); !ran) co_return tl::unexpected(ran.error());
  const qint64 count = (*connection)->changes();
  // The Wi-Fi password passes through here; its value never reaches the log.
  const QString shown = key == QStringLiteral("password") ? QStringLiteral("***")
                                                          : value.value_or(QStringLiteral("null"));
  qCDebug(deviceDbLog).noquote() << QStringLiteral("updateDeviceByKeyValue:") + sn + ' ' + key +
                                        QStringLiteral(", ") + shown + ' ' + QString::number(count);
  // Runs even when count is 0, and listeners finish before the caller gets the result.
  notifyListeners();
  co_return count;
}

QCoro::Task<StoreResult<qint64>> DatabaseHelper::deleteDeviceBySn(QString sn) {
  auto connection = co_await db();
  if (!connection) co_return tl::unexpected(connection.error());
  auto statement = (*connection)->prepare(QStringLiteral("DELETE FROM Device WHERE sn = ?"));
  if (!statement) co_return tl::unexpected(statement.error());
  if (auto bound = statement->bind(1, sn); !bound) co_return tl::unexpected(bound.error());
  if (auto ran = statement->run(); !ran) co_return tl::unexpected(ran.error());
  // An unknown serial number gives 0, which is a success and still notifies.
  const qint64 count = (*connection)->changes();
  notifyLater();
  co_return count;
}

Subscription DatabaseHelper::addListener(std::function<void()> listener) {
  return changes.listen([listener = std::move(listener)](const int&) { listener(); });
}

void DatabaseHelper::notifyListeners() {
  // The number has no meaning of its own; adding one makes each value differ from the one before.
  changes.set(changes.value() + 1);
}

// The queued call is tied to the application object, so it can still arrive after this helper is
// gone. The helper holds the only lasting reference to alive, so the lock then fails and the
// members are not touched.
void DatabaseHelper::notifyLater() {
  QMetaObject::invokeMethod(
      QCoreApplication::instance(),
      [this, weak = std::weak_ptr<bool>(alive)] {
        if (weak.lock()) notifyListeners();
      },
      Qt::QueuedConnection);
}

}  // namespace veyrun
