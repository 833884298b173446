#pragma once

#include "common/database/SqliteConnection.h"
#include "common/database/StoreSchema.h"

namespace veyrun {

// Brings a database to its declared schema, or says why it cannot:
// a new file gets the declared tables; the same version with the same tables
// opens as it is; an older version gets the missing tables and nullable
// columns in one transaction; anything else is a schemaMismatch. A file that
// fails SQLite's integrity check is damaged.
class SchemaMigrator {
 public:
  explicit SchemaMigrator(const StoreSchema& schema) : schema(schema) {}

  // True when the database was changed (created or upgraded).
  [[nodiscard]] StoreResult<bool> apply(SqliteConnection& connection) const;

  // The CREATE TABLE text of a declared record type.
  [[nodiscard]] static QString createTableSql(const TableSchema& table);

 private:
  [[nodiscard]] StoreResult<void> checkIntegrity(SqliteConnection& connection) const;
  [[nodiscard]] StoreResult<bool> upgradeTable(SqliteConnection& connection,
                                               const TableSchema& table, bool sameVersion) const;

  const StoreSchema& schema;
};

// SQLite's double-quoted form of a declared name.
[[nodiscard]] QString quoted(const QString& identifier);
// The declared SQL type of a field kind.
[[nodiscard]] QString sqlType(FieldType type);

}  // namespace veyrun
