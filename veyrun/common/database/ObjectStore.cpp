/*
 * Keeps declared record types in SQLite tables, with one shared store object for each open file.
 * Opening looks the path up in a process-wide registry; if no live store is there, it connects,
 * migrates the schema and registers a new one. Reads turn a query into SQL text and bound values,
 * and come back as rows in the field order of the schema. Writes run a callback inside a
 * transaction. A store with a key works on an in-memory database and replaces its sealed file
 * after each commit. The change signal follows later, from the event loop.
 */
#include "common/database/ObjectStore.h"

#include <map>

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSaveFile>
#include <QScopeGuard>

#include "common/database/SchemaMigrator.h"
#include "common/database/SealedImage.h"
#include "common/database/SqliteConnection.h"
#include "common/database/SqliteStatement.h"
#include "common/database/SqliteTransaction.h"
#include "utils/Detached.h"

namespace veyrun {
namespace {

Q_LOGGING_CATEGORY(storeLog, "veyrun.common.database")

QString sqlOperator(FilterOp op) {
  switch (op) {
    case FilterOp::equal:
      return QStringLiteral("=");
    case FilterOp::notEqual:
      return QStringLiteral("!=");
    case FilterOp::less:
      return QStringLiteral("<");
    case FilterOp::lessOrEqual:
      return QStringLiteral("<=");
    case FilterOp::greater:
      return QStringLiteral(">");
    case FilterOp::greaterOrEqual:
      return QStringLiteral(">=");
    // rows() builds its own instr() condition for contains before it asks for an operator, so the
    // empty text below does not reach a statement.
    case FilterOp::contains:
      break;
  }
  return {};
}

// The types accepted here all fit a qint64, so toLongLong() in checkValue() loses nothing.
// ULongLong is refused, as its values can exceed that range.
bool isIntegral(const QVariant& value) {
  switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
      return true;
    default:
      return false;
  }
}

// Gives a column back in the type its field declares, since SQLite has no boolean or date type of
// its own. NULL becomes an invalid QVariant, which is also how checkValue() returns none.
QVariant fromColumn(const FieldSpec& field, const SqliteStatement& statement, int column) {
  if (statement.isNull(column)) return {};
  switch (field.type) {
    case FieldType::integer:
      return QVariant(statement.integer(column));
    case FieldType::real:
      return QVariant(statement.real(column));
    case FieldType::text:
      return QVariant(statement.text(column));
    case FieldType::boolean:
      return QVariant(statement.integer(column) != 0);
    // Read as milliseconds since 1970 in UTC: 1000 gives 1970-01-01 00:00:01 UTC.
    case FieldType::dateTime:
      return QVariant(QDateTime::fromMSecsSinceEpoch(statement.integer(column), Qt::UTC));
  }
  return {};
}

}  // namespace

// The one store object per file: what makes two handles of a file share data
// and change signals. Every store holds it, so a store that goes late (one kept
// by a static) still finds it.
struct ObjectStore::Registry {
  // Keyed by absolute path. The pointers are weak, so the registry keeps no store open; an entry
  // has to be locked before use, and an expired one counts as absent.
  std::map<QString, std::weak_ptr<ObjectStore>> stores;
};

std::shared_ptr<ObjectStore::Registry> ObjectStore::openStores() {
  static const auto registry = std::make_shared<Registry>();
  return registry;
}

// Makes the SQL texts of each declared table. For a table T with the key a and a field b, the
// insert is INSERT INTO "T" ("a", "b") VALUES (?, ?) and the update is UPDATE "T" SET "a" = ?, "b"
// = ? WHERE "a" = ?. The update therefore takes the fields in schema order and then the key once
// more as its last parameter.
ObjectStore::ObjectStore(Key, QString path, StoreSchema schema, StoreOptions options,
                         std::unique_ptr<SqliteConnection> connection)
    : filePath(std::move(path)),
      declared(std::move(schema)),
      options(std::move(options)),
      connection(std::move(connection)),
      registry(openStores()) {
  // Queued delivery of changed() to a slot stores a copy of the argument, which needs the type
  // registered first.
  qRegisterMetaType<StoreChanges>();
  for (const TableSchema& table : declared.tables) {
    TableSql& sql = tableSql[table.name];
    QStringList marks;
    QStringList sets;
    for (const auto& field : table.fields) {
      sql.names << quoted(field.name);
      marks << QStringLiteral("?");
      sets << sql.names.back() + QStringLiteral(" = ?");
    }
    const QString name = quoted(table.name);
    sql.select =
        QStringLiteral("SELECT %1 FROM %2").arg(sql.names.join(QStringLiteral(", ")), name);
    sql.insert = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                     .arg(name, sql.names.join(", "), marks.join(", "));
    if (const auto pk = table.primaryKey()) {
      const QString& key = sql.names[*pk];
      sql.order = QStringLiteral(" ORDER BY %1").arg(key);
      sql.update = QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?").arg(name, sets.join(", "), key);
      sql.exists = QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ?").arg(name, key);
    } else {
      sql.order = QStringLiteral(" ORDER BY rowid");
    }
  }
}

const ObjectStore::TableSql& ObjectStore::sqlOf(const TableSchema& table) const {
  // Every table tableOf() finds is declared, and so has its texts.
  return tableSql.at(table.name);
}

ObjectStore::~ObjectStore() {
  auto& stores = registry->stores;
  // The use count is already zero here, so this store's own entry reads as expired. A live entry
  // belongs to another store of the same path and has to stay.
  if (auto it = stores.find(filePath); it != stores.end() && it->second.expired()) {
    stores.erase(it);
  }
}

// Opens the file itself for a plain store, or an in-memory database loaded from the sealed file.
// The schema is not looked at yet; open() runs the migrator on the result. The busy timeout is set
// only for the plain case, as a private in-memory database has no other connection to wait for.
StoreResult<std::unique_ptr<SqliteConnection>> ObjectStore::connect(const QString& path,
                                                                    const StoreOptions& options) {
  if (!options.sealKey) {
    auto connection = SqliteConnection::open(path);
    if (!connection) return connection;
    (*connection)->setBusyTimeout(options.busyTimeoutMs);
    // The delete journal commits when its file is unlinked; EXTRA syncs the folder after that,
    // so a commit that returned has reached the disk (FULL would leave the unlink in the cache,
    // and a power cut would roll the commit back). The journal mode, and with it the recovery
    // of a hot journal at the next open, stay as they are.
    if (auto set = (*connection)->exec(QStringLiteral("PRAGMA synchronous = EXTRA")); !set) {
      return tl::unexpected(set.error());
    }
    return connection;
  }
  if (options.sealKey->size() != SealedImage::keySize) {
    return failure(StoreCode::invalidKey, QStringLiteral("the store key must be %1 bytes, not %2")
                                              .arg(SealedImage::keySize)
                                              .arg(options.sealKey->size()));
  }
  // A missing or empty file leaves this empty, and the store then starts as a new database that
  // the migrator fills.
  QByteArray image;
  QFile file(path);
  if (file.exists()) {
    if (!file.open(QIODevice::ReadOnly)) {
      return failure(StoreCode::unavailable, path + QStringLiteral(": ") + file.errorString());
    }
    const QByteArray sealed = file.readAll();
    if (!sealed.isEmpty()) {
      auto opened = SealedImage::open(*options.sealKey, sealed);
      if (!opened) {
        return failure(opened.error().code, path + QStringLiteral(": ") + opened.error().detail);
      }
      image = std::move(*opened);
    }
  }
  auto connection = SqliteConnection::open(QStringLiteral(":memory:"));
  if (!connection) return connection;
  if (!image.isEmpty()) {
    if (auto loaded = (*connection)->deserialize(image); !loaded) {
      return tl::unexpected(loaded.error());
    }
  }
  return connection;
}

// Returns the live store of the path, or builds one in the order connect, migrate, save, register.
// Registering comes last, so an open that fails on the way registers nothing and a later call
// starts afresh.
StoreResult<std::shared_ptr<ObjectStore>> ObjectStore::open(const QString& path,
                                                            const StoreSchema& schema,
                                                            StoreOptions options) {
  // A relative and an absolute spelling of a path share one store, and the file need not exist
  // yet. Symbolic links are not resolved, so two links to one file count as two paths.
  const QString key = QFileInfo(path).absoluteFilePath();
  const auto registry = openStores();
  auto& stores = registry->stores;
  if (auto it = stores.find(key); it != stores.end()) {
    if (auto store = it->second.lock()) {
      // Rows are lists in schema order, so a caller with another schema would misread them. The
      // busy timeout is not compared: the value of the first opener stays in force.
      if (store->declared != schema || store->options.sealKey != options.sealKey) {
        return failure(StoreCode::schemaMismatch,
                       key + QStringLiteral(" is open with another schema or key"));
      }
      return store;
    }
  }
  auto connection = connect(key, options);
  if (!connection) return tl::unexpected(connection.error());
  auto changed = SchemaMigrator(schema).apply(**connection);
  if (!changed) {
    return failure(changed.error().code, key + QStringLiteral(": ") + changed.error().detail);
  }
  auto store =
      std::make_shared<ObjectStore>(Key(), key, schema, std::move(options), std::move(*connection));
  // The migration changed only the in-memory database, so its result is sealed into the file now.
  // The key is read from the store because options has been moved into it.
  if (store->options.sealKey && (*changed || !QFile::exists(key))) {
    if (auto saved = store->saveImage(); !saved) {
      return failure(StoreCode::unavailable, saved.error().detail);
    }
  }
  stores[key] = store;
  return store;
}

// Needs options.sealKey, which both callers test first. The whole database is serialized and
// sealed, so the cost grows with the size of the store and not with the size of the change.
StoreResult<void> ObjectStore::saveImage() {
  auto image = connection->serialize();
  if (!image) return tl::unexpected(image.error());
  auto sealed = SealedImage::seal(*options.sealKey, *image);
  if (!sealed) return tl::unexpected(sealed.error());
  // QSaveFile: a temporary file, flushed and renamed, so a crash leaves the
  // old image or the new one, never a torn one.
  QSaveFile file(filePath);
  // The owner's only, as the plain store files (the image goes under the old one's name).
  if (!file.open(QIODevice::WriteOnly) ||
      !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) ||
      file.write(*sealed) != sealed->size() || !file.commit()) {
    return failure(
        StoreCode::writeFailed,
        filePath + QStringLiteral(": cannot write the sealed image: ") + file.errorString());
  }
  return {};
}

// The steps are a snapshot (sealed stores only), BEGIN, fn, COMMIT, the image file and the signal.
// A successful sealed write serializes the database twice, so many small changes cost less in one
// write than in one write each.
StoreResult<void> ObjectStore::write(const WriteFn& fn) {
  // The refusal returns before the guard below exists, so a nested call does not clear the flag of
  // the write around it.
  if (writing) return failure(StoreCode::nestedWrite, QStringLiteral("writes do not nest"));
  writing = true;
  const auto done = qScopeGuard([this] { writing = false; });
  // Taken before BEGIN, because a rollback can no longer undo the changes once COMMIT has
  // succeeded and the file write fails.
  QByteArray previous;
  if (options.sealKey) {
    auto image = connection->serialize();
    if (!image) return tl::unexpected(image.error());
    previous = std::move(*image);
  }
  auto transaction = SqliteTransaction::begin(*connection);
  if (!transaction) return tl::unexpected(transaction.error());
  StoreWriter writer(*this);
  StoreResult<void> result;
  try {
    result = fn(writer);
  } catch (...) {
    // An exception becomes an error value here, so it takes the same rollback path as an error
    // that fn returned.
    result = failure(StoreCode::writeFailed, QStringLiteral("write aborted: ") +
                                                 describeException(std::current_exception()));
  }
  if (!result) {
    transaction->rollback();
    return result;
  }
  if (auto committed = transaction->commit(); !committed) return committed;
  if (options.sealKey) {
    if (auto saved = saveImage(); !saved) {
      // The commit has already changed the in-memory database. Loading the snapshot takes it back;
      // otherwise reads would show data that the file lacks and the next start would lose. No
      // signal is sent on this path.
      if (auto restored = connection->deserialize(previous); !restored) {
        qCCritical(storeLog) << "cannot restore the sealed store after a failed write:"
                             << restored.error().detail;
      }
      return saved;
    }
  }
  // The changes are copied into the lambda because writer ends with this call. Slots run from the
  // event loop, when the guard has cleared the writing flag; with a direct emit, a slot that
  // writes would get nestedWrite.
  if (!writer.changes().empty()) {
    QMetaObject::invokeMethod(
        this, [this, changes = writer.changes()] { emit changed(changes); }, Qt::QueuedConnection);
  }
  return {};
}

// The pointer leads into the store's own schema, so it is valid only as long as the store.
StoreResult<const TableSchema*> ObjectStore::tableOf(const QString& table) const {
  const TableSchema* found = declared.table(table);
  if (!found) return failure(StoreCode::invalidQuery, QStringLiteral("undeclared type ") + table);
  return found;
}

// Returns the value in the one form used for the field's type, or invalidRecord. Integers widen to
// qint64, and a real field takes them too, so an int 3 becomes 3.0 there. Nothing is parsed: the
// text "3" is refused by an integer field. None is accepted unless the field is required or the
// primary key.
StoreResult<QVariant> ObjectStore::checkValue(const FieldSpec& field, const QVariant& value) const {
  const auto wrong = [&] {
    return failure(StoreCode::invalidRecord,
                   QStringLiteral("field %1 cannot hold a %2").arg(field.name, value.typeName()));
  };
  if (value.isNull()) {
    if (field.required || field.primaryKey) {
      return failure(StoreCode::invalidRecord,
                     QStringLiteral("field %1 is required").arg(field.name));
    }
    return QVariant();
  }
  switch (field.type) {
    case FieldType::integer:
      if (!isIntegral(value)) return wrong();
      return QVariant(value.toLongLong());
    case FieldType::real:
      if (!isIntegral(value) && value.typeId() != QMetaType::Double &&
          value.typeId() != QMetaType::Float) {
        return wrong();
      }
      return QVariant(value.toDouble());
    case FieldType::text:
      if (value.typeId() != QMetaType::QString) return wrong();
      return value;
    case FieldType::boolean:
      if (value.typeId() != QMetaType::Bool) return wrong();
      return value;
    case FieldType::dateTime:
      if (value.typeId() != QMetaType::QDateTime || !value.toDateTime().isValid()) return wrong();
      return value;
  }
  return wrong();
}

// Column i is read as field i, so the statement must select all fields in schema order, as the
// prepared select text does. An error midway discards the rows read so far.
StoreResult<std::vector<QVariantList>> ObjectStore::readRows(SqliteStatement& statement,
                                                             const TableSchema& table) const {
  std::vector<QVariantList> found;
  for (;;) {
    auto more = statement.step();
    if (!more) return tl::unexpected(more.error());
    if (!*more) return found;
    QVariantList row;
    row.reserve(qsizetype(table.fields.size()));
    for (int i = 0; i < int(table.fields.size()); ++i) {
      row << fromColumn(table.fields[size_t(i)], statement, i);
    }
    found.push_back(std::move(row));
  }
}

// Runs as a query with one equality filter on the primary key. A key of the wrong type is an
// invalidQuery error, while a null key simply finds nothing, because key columns are NOT NULL.
StoreResult<std::optional<QVariantList>> ObjectStore::findRow(const QString& table,
                                                              const QVariant& key) const {
  auto schema = tableOf(table);
  if (!schema) return tl::unexpected(schema.error());
  const auto pk = (*schema)->primaryKey();
  if (!pk) {
    return failure(StoreCode::invalidQuery, table + QStringLiteral(" has no primary key"));
  }
  auto found = rows(
      {table, {{(*schema)->fields[size_t(*pk)].name, FilterOp::equal, key}}, std::nullopt, true});
  if (!found) return tl::unexpected(found.error());
  if (found->empty()) return std::optional<QVariantList>();
  return std::optional<QVariantList>(found->front());
}

// Conditions and values grow side by side: each condition with a ? adds one value, so binding by
// position matches. Filters for a equal to 5, b equal to none and c containing "x" give "a" = ?
// AND "b" IS NULL AND instr("c", ?) > 0, with the values 5 and "x".
StoreResult<std::vector<QVariantList>> ObjectStore::rows(const StoreQuery& query) const {
  auto schema = tableOf(query.table);
  if (!schema) return tl::unexpected(schema.error());
  const TableSchema& table = **schema;
  QStringList conditions;
  QVariantList values;
  for (const auto& filter : query.filters) {
    const auto index = table.indexOf(filter.field);
    if (!index) {
      return failure(StoreCode::invalidQuery,
                     QStringLiteral("%1 has no field %2").arg(table.name, filter.field));
    }
    const FieldSpec& field = table.fields[size_t(*index)];
    if (filter.op == FilterOp::contains) {
      if (field.type != FieldType::text || filter.value.typeId() != QMetaType::QString) {
        return failure(StoreCode::invalidQuery,
                       QStringLiteral("contains needs a text field and a text: ") + field.name);
      }
      // instr() matches the text exactly: no wildcard of LIKE, no case folding.
      conditions << QStringLiteral("instr(%1, ?) > 0").arg(quoted(field.name));
      values << filter.value;
      continue;
    }
    // The spec is rebuilt as neither required nor key, so that none is allowed as a filter value
    // for such fields too. A wrong type is reported as invalidQuery, since the query is at fault
    // and not a record.
    auto value = checkValue({field.name, field.type, false, false}, filter.value);
    if (!value) return failure(StoreCode::invalidQuery, value.error().detail);
    // Comparing with NULL is never true in SQL, so none needs IS NULL or IS NOT NULL and binds no
    // value. For the same reason, != with a real value leaves out rows where the field is NULL.
    if (value->isNull()) {
      if (filter.op != FilterOp::equal && filter.op != FilterOp::notEqual) {
        return failure(StoreCode::invalidQuery, QStringLiteral("only == and != compare with none"));
      }
      conditions << quoted(field.name) + (filter.op == FilterOp::equal
                                              ? QStringLiteral(" IS NULL")
                                              : QStringLiteral(" IS NOT NULL"));
      continue;
    }
    conditions << QStringLiteral("%1 %2 ?").arg(sqlOf(table).names[*index], sqlOperator(filter.op));
    values << *value;
  }
  const TableSql& texts = sqlOf(table);
  QString sql = texts.select;
  if (!conditions.isEmpty()) sql += QStringLiteral(" WHERE ") + conditions.join(" AND ");
  // Tested before the field lookup, because this order goes by rowid and not by a declared field.
  if (query.sortBy == insertionOrder) {
    sql += query.ascending ? QStringLiteral(" ORDER BY rowid ASC")
                           : QStringLiteral(" ORDER BY rowid DESC");
  } else if (query.sortBy) {
    if (!table.indexOf(*query.sortBy)) {
      return failure(StoreCode::invalidQuery,
                     QStringLiteral("%1 has no field %2").arg(table.name, *query.sortBy));
    }
    sql += QStringLiteral(" ORDER BY %1 %2")
               .arg(quoted(*query.sortBy),
                    query.ascending ? QStringLiteral("ASC") : QStringLiteral("DESC"));
  } else {
    // The default order is fixed; query.ascending has no effect without sortBy.
    sql += texts.order;
  }
  // The text holds no filter values, so queries that differ only in their values ask for the same
  // cached statement.
  auto statement = connection->cached(sql);
  if (!statement) return tl::unexpected(statement.error());
  // SQLite counts parameters from 1, the list from 0.
  for (int i = 0; i < values.size(); ++i) {
    if (auto bound = (*statement)->bind(i + 1, values[i]); !bound) {
      return tl::unexpected(bound.error());
    }
  }
  return readRows(**statement, table);
}

}  // namespace veyrun
