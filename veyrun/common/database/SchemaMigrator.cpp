/*
 * Brings a database up to a declared schema, or reports why it cannot be used. The stored version
 * decides the path: a newer store is refused, an equal one is only checked, and an older one is
 * upgraded in one transaction that ends by writing the new version. Both paths compare the columns
 * SQLite reports with the declared fields. Upgrades add tables, nullable columns and indexes; they
 * do not drop, rename or retype a column.
 */
#include "common/database/SchemaMigrator.h"

#include <map>

#include "common/database/SqliteStatement.h"
#include "common/database/SqliteTransaction.h"

namespace veyrun {
namespace {

struct ColumnInfo {
  QString type;
  bool notNull = false;
  bool primaryKey = false;
};

StoreResult<std::map<QString, ColumnInfo>> columnsOf(SqliteConnection& connection,
                                                     const QString& table) {
  auto statement =
      connection.prepare(QStringLiteral("SELECT name, type, \"notnull\", pk FROM "
                                        "pragma_table_info(?)"));
  if (!statement) return tl::unexpected(statement.error());
  if (auto bound = statement->bind(1, table); !bound) return tl::unexpected(bound.error());
  std::map<QString, ColumnInfo> columns;
  for (;;) {
    auto row = statement->step();
    if (!row) return tl::unexpected(row.error());
    if (!*row) break;
    // The type is put in upper case to compare with the texts of sqlType(). The pk column holds
    // the position in the key, counted from 1, so 0 means the column is not part of it.
    columns[statement->text(0)] = {statement->text(1).toUpper(), statement->integer(2) != 0,
                                   statement->integer(3) != 0};
  }
  return columns;
}

// A new database reports 0, so a schema version above 0 sends it through the upgrade path, which
// creates its tables.
StoreResult<qint64> userVersion(SqliteConnection& connection) {
  auto statement = connection.prepare(QStringLiteral("PRAGMA user_version"));
  if (!statement) return tl::unexpected(statement.error());
  auto row = statement->step();
  if (!row) return tl::unexpected(row.error());
  return *row ? statement->integer(0) : 0;
}

QString columnSql(const FieldSpec& field) {
  QString sql = quoted(field.name) + ' ' + sqlType(field.type);
  if (field.primaryKey) sql += QStringLiteral(" PRIMARY KEY");
  if (field.required || field.primaryKey) sql += QStringLiteral(" NOT NULL");
  return sql;
}

// Has to mirror columnSql(), including NOT NULL for a primary key; otherwise a table made by this
// class would fail the check at the next open.
bool matches(const FieldSpec& field, const ColumnInfo& column) {
  return column.type == sqlType(field.type) && column.primaryKey == field.primaryKey &&
         column.notNull == (field.required || field.primaryKey);
}

}  // namespace

// Doubles the quotes inside the name, so a"b becomes "a""b".
QString quoted(const QString& identifier) {
  QString text = identifier;
  return '"' + text.replace('"', QStringLiteral("\"\"")) + '"';
}

QString sqlType(FieldType type) {
  switch (type) {
    case FieldType::integer:
      return QStringLiteral("INTEGER");
    case FieldType::real:
      return QStringLiteral("REAL");
    case FieldType::text:
      return QStringLiteral("TEXT");
    // SQLite has no such storage types, but it keeps the declared name. That lets matches() tell a
    // boolean or date column from an integer one.
    case FieldType::boolean:
      return QStringLiteral("BOOLEAN");
    case FieldType::dateTime:
      return QStringLiteral("DATETIME");
  }
  return {};
}

QString SchemaMigrator::createTableSql(const TableSchema& table) {
  QStringList columns;
  for (const auto& field : table.fields) columns << columnSql(field);
  return QStringLiteral("CREATE TABLE %1 (%2)").arg(quoted(table.name), columns.join(", "));
}

StoreResult<void> SchemaMigrator::checkIntegrity(SqliteConnection& connection) const {
  auto statement = connection.prepare(QStringLiteral("PRAGMA quick_check"));
  if (!statement) return tl::unexpected(statement.error());
  auto row = statement->step();
  if (!row) return tl::unexpected(row.error());
  // A sound database gives the single row "ok"; otherwise the first problem reported is enough to
  // fail.
  if (*row && statement->text(0) != QStringLiteral("ok")) {
    return failure(StoreCode::damaged, QStringLiteral("integrity check: ") + statement->text(0));
  }
  return {};
}

// Returns whether the database was changed, which tells ObjectStore::open() to save a sealed
// image. With schema version 4, a store at 5 is refused, one at 4 is compared and gives false, and
// one at 3 or 0 is upgraded and gives true.
StoreResult<bool> SchemaMigrator::apply(SqliteConnection& connection) const {
  auto version = userVersion(connection);
  if (!version) return tl::unexpected(version.error());
  if (auto checked = checkIntegrity(connection); !checked) return tl::unexpected(checked.error());
  if (*version > schema.version) {
    return failure(
        StoreCode::schemaMismatch,
        QStringLiteral("store version %1 is newer than %2").arg(*version).arg(schema.version));
  }
  const bool sameVersion = *version == schema.version;
  if (sameVersion) {
    for (const auto& table : schema.tables) {
      auto changed = upgradeTable(connection, table, true);
      if (!changed) return tl::unexpected(changed.error());
    }
    return false;
  }
  auto transaction = SqliteTransaction::begin(connection);
  if (!transaction) return tl::unexpected(transaction.error());
  for (const auto& table : schema.tables) {
    auto changed = upgradeTable(connection, table, false);
    if (!changed) return tl::unexpected(changed.error());
  }
  if (auto set = connection.exec(QStringLiteral("PRAGMA user_version = %1").arg(schema.version));
      !set) {
    return tl::unexpected(set.error());
  }
  if (auto committed = transaction->commit(); !committed) return tl::unexpected(committed.error());
  return true;
}

// With sameVersion set, nothing is written and each difference in the columns is a mismatch.
// Otherwise a missing table is created and missing columns are added where possible.
StoreResult<bool> SchemaMigrator::upgradeTable(SqliteConnection& connection,
                                               const TableSchema& table, bool sameVersion) const {
  auto columns = columnsOf(connection, table.name);
  if (!columns) return tl::unexpected(columns.error());
  const auto mismatch = [&](const QString& why) {
    return failure(StoreCode::schemaMismatch, QStringLiteral("table %1: %2").arg(table.name, why));
  };
  if (columns->empty()) {
    if (sameVersion) return mismatch(QStringLiteral("missing"));
    if (auto made = connection.exec(createTableSql(table)); !made) {
      return tl::unexpected(made.error());
    }
  } else {
    for (const auto& [name, column] : *columns) {
      const auto index = table.indexOf(name);
      // Removing or renaming a declared field makes existing stores fail here, even with a higher
      // schema version.
      if (!index) return mismatch(QStringLiteral("undeclared column ") + name);
      if (!matches(table.fields[size_t(*index)], column)) {
        return mismatch(QStringLiteral("column %1 is %2").arg(name, column.type));
      }
    }
    for (const auto& field : table.fields) {
      if (columns->contains(field.name)) continue;
      // SQLite cannot add a primary key column, nor a NOT NULL one without a default, so only
      // optional fields can join an existing table. Old rows then hold NULL in them.
      if (sameVersion || field.required || field.primaryKey) {
        return mismatch(QStringLiteral("missing column ") + field.name);
      }
      if (auto added = connection.exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2")
                                           .arg(quoted(table.name), columnSql(field)));
          !added) {
        return tl::unexpected(added.error());
      }
    }
  }
  if (sameVersion) return false;
  // Reached only in an upgrade, so a new index needs a higher schema version to get into existing
  // stores. IF NOT EXISTS goes by name alone: an index whose fields change needs a new name too.
  for (const auto& index : table.indexes) {
    QStringList fields;
    for (const auto& field : index.fields) fields << quoted(field);
    if (auto made =
            connection.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2 (%3)")
                                .arg(quoted(index.name), quoted(table.name), fields.join(", ")));
        !made) {
      return tl::unexpected(made.error());
    }
  }
  return true;
}

}  // namespace veyrun
