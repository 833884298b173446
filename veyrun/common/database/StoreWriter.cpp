/*
 * Runs the SQL for writing and removing single records and notes every successful change by table
 * in `done`. Each method first resolves the declared table and returns the first error it meets,
 * so a failed statement adds nothing to `done`. addRow fills in a key where needed and leaves the
 * write itself to putRow.
 */
#include "common/database/StoreWriter.h"

#include "common/database/ObjectStore.h"
#include "common/database/SchemaMigrator.h"
#include "common/database/SqliteConnection.h"
#include "common/database/SqliteStatement.h"

namespace veyrun {

StoreResult<void> StoreWriter::putRow(const QString& table, const QVariantList& row) {
  auto schema = store.tableOf(table);
  if (!schema) return tl::unexpected(schema.error());
  const TableSchema& declared = **schema;
  if (row.size() != qsizetype(declared.fields.size())) {
    return failure(StoreCode::invalidRecord, QStringLiteral("%1 needs %2 values, not %3")
                                                 .arg(table)
                                                 .arg(declared.fields.size())
                                                 .arg(row.size()));
  }
  // The checked values, not the caller's, are bound below and supply the key noted in `done`.
  QVariantList values;
  for (int i = 0; i < row.size(); ++i) {
    auto value = store.checkValue(declared.fields[size_t(i)], row[i]);
    if (!value) return tl::unexpected(value.error());
    values << *value;
  }
  const auto pk = declared.primaryKey();
  const ObjectStore::TableSql& texts = store.sqlOf(declared);
  // Stays false for a type without a primary key, so such a row is always inserted.
  bool exists = false;
  if (pk) {
    // Only whether the key is taken, without reading the record.
    auto lookup = store.connection->cached(texts.exists);
    if (!lookup) return tl::unexpected(lookup.error());
    if (auto bound = (*lookup)->bind(1, values[*pk]); !bound) return tl::unexpected(bound.error());
    auto found = (*lookup)->step();
    if (!found) return tl::unexpected(found.error());
    exists = *found;
  }
  // The update takes the key once more after the field values: a record of three fields binds four
  // parameters, the last one selecting the row.
  if (exists) values << values[*pk];
  auto statement = store.connection->cached(exists ? texts.update : texts.insert);
  if (!statement) return tl::unexpected(statement.error());
  for (int i = 0; i < values.size(); ++i) {
    if (auto bound = (*statement)->bind(i + 1, values[i]); !bound) {
      return tl::unexpected(bound.error());
    }
  }
  if (auto ran = (*statement)->run(); !ran) return ran;
  TableChanges& changes = done[table];
  // The rowid is read only for a type without a primary key, where the statement just run was
  // certainly an insert.
  const QVariant key = pk ? values[*pk] : QVariant(store.connection->lastInsertRowId());
  (exists ? changes.changed : changes.inserted) << key;
  return {};
}

StoreResult<QVariant> StoreWriter::addRow(const QString& table, QVariantList row) {
  auto schema = store.tableOf(table);
  if (!schema) return tl::unexpected(schema.error());
  const auto pk = (*schema)->primaryKey();
  // A row too short to hold the key is passed on unchanged, and putRow reports its length. A null
  // key of another type is not allocated either.
  if (pk && *pk < row.size() && row[*pk].isNull() &&
      (*schema)->fields[size_t(*pk)].type == FieldType::integer) {
    auto id = nextId(table);
    if (!id) return tl::unexpected(id.error());
    row[*pk] = *id;
  }
  if (auto put = putRow(table, row); !put) return tl::unexpected(put.error());
  return pk ? row[*pk] : QVariant(store.connection->lastInsertRowId());
}

StoreResult<bool> StoreWriter::removeRow(const QString& table, const QVariant& key) {
  auto schema = store.tableOf(table);
  if (!schema) return tl::unexpected(schema.error());
  const auto pk = (*schema)->primaryKey();
  if (!pk) return failure(StoreCode::invalidQuery, table + QStringLiteral(" has no primary key"));
  const FieldSpec& field = (*schema)->fields[size_t(*pk)];
  auto value = store.checkValue(field, key);
  // A key that does not fit the field is reported as a bad query, since no record is being stored
  // here.
  if (!value) return failure(StoreCode::invalidQuery, value.error().detail);
  auto statement = store.connection->prepare(
      QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(quoted(table), quoted(field.name)));
  if (!statement) return tl::unexpected(statement.error());
  if (auto bound = statement->bind(1, *value); !bound) return tl::unexpected(bound.error());
  if (auto ran = statement->run(); !ran) return tl::unexpected(ran.error());
  // A key that matches no row is not an error: the result is false, and neither `done` nor the
  // links are touched.
  const bool removed = store.connection->changes() > 0;
  if (removed) {
    done[table].deleted << *value;
    if (auto detached = detach(**schema, *value); !detached) {
      return tl::unexpected(detached.error());
    }
  }
  return removed;
}

StoreResult<qint64> StoreWriter::nextId(const QString& table) {
  auto schema = store.tableOf(table);
  if (!schema) return tl::unexpected(schema.error());
  const auto pk = (*schema)->primaryKey();
  if (!pk || (*schema)->fields[size_t(*pk)].type != FieldType::integer) {
    return failure(StoreCode::invalidQuery, table + QStringLiteral(" has no integer key"));
  }
  // On an empty table max gives NULL, which coalesce turns into 0, so the first key is 1. With
  // keys 1, 2 and 7 the result is 8; once 7 is removed it is 3, so numbers at the top can be given
  // out again.
  auto statement = store.connection->prepare(
      QStringLiteral("SELECT coalesce(max(%1), 0) + 1 FROM %2")
          .arg(quoted((*schema)->fields[size_t(*pk)].name), quoted(table)));
  if (!statement) return tl::unexpected(statement.error());
  // An aggregate without GROUP BY yields one row even for an empty table, so only a failed step
  // needs handling.
  auto row = statement->step();
  if (!row) return tl::unexpected(row.error());
  return statement->integer(0);
}

}  // namespace veyrun
