#pragma once

#include <optional>

#include <QVariantList>

#include "common/database/StoreChanges.h"
#include "common/database/StoreCode.h"
#include "common/database/StoreRecord.h"

namespace veyrun {

class ObjectStore;

// The changes one write transaction makes; only ObjectStore::write hands one
// out, and only for the length of that call.
class StoreWriter {
 public:
  explicit StoreWriter(ObjectStore& store) : store(store) {}
  StoreWriter(const StoreWriter&) = delete;
  StoreWriter& operator=(const StoreWriter&) = delete;

  // Inserts the row, or replaces the record with the same primary key.
  [[nodiscard]] StoreResult<void> putRow(const QString& table, const QVariantList& row);
  // Inserts the row; a null integer primary key is allocated (largest + 1, or 1).
  // Returns the record's key.
  [[nodiscard]] StoreResult<QVariant> addRow(const QString& table, QVariantList row);
  // True when a record was deleted.
  [[nodiscard]] StoreResult<bool> removeRow(const QString& table, const QVariant& key);
  // The largest integer primary key plus one, or 1 for an empty table.
  [[nodiscard]] StoreResult<qint64> nextId(const QString& table);

  template <StoreRecord T>
  [[nodiscard]] StoreResult<void> put(const T& record) {
    return putRow(T::tableSchema().name, record.toRow());
  }
  template <StoreRecord T>
  [[nodiscard]] StoreResult<QVariant> add(const T& record) {
    return addRow(T::tableSchema().name, record.toRow());
  }
  template <StoreRecord T>
  [[nodiscard]] StoreResult<bool> remove(const QVariant& key) {
    return removeRow(T::tableSchema().name, key);
  }
  template <StoreRecord T>
  [[nodiscard]] StoreResult<qint64> nextId() {
    return nextId(T::tableSchema().name);
  }

  // A type without a primary key: replaces the record with this rowid (false when there is
  // none) or removes it. Removing any record clears the links to it and drops it from the
  // lists that hold it, as changes of those records and lists.
  [[nodiscard]] StoreResult<bool> putRowAt(const QString& table, qint64 rowid,
                                           const QVariantList& row);
  [[nodiscard]] StoreResult<bool> removeRowAt(const QString& table, qint64 rowid);
  template <StoreRecord T>
  [[nodiscard]] StoreResult<bool> putAt(qint64 rowid, const T& record) {
    return putRowAt(T::tableSchema().name, rowid, record.toRow());
  }
  template <StoreRecord T>
  [[nodiscard]] StoreResult<bool> removeAt(qint64 rowid) {
    return removeRowAt(T::tableSchema().name, rowid);
  }
  // Replaces the whole list of one owner (a table of TableSchema::listOf).
  [[nodiscard]] StoreResult<void> setList(const QString& listTable, const QVariant& owner,
                                          const QVariantList& values);

  // Reads see this transaction's changes.
  [[nodiscard]] const ObjectStore& reader() const { return store; }
  [[nodiscard]] const StoreChanges& changes() const { return done; }

 private:
  // What removing the record `key` of `table` leaves behind: links to it, list items
  // holding it and its own list items.
  [[nodiscard]] StoreResult<void> detach(const TableSchema& table, const QVariant& key);
  [[nodiscard]] StoreResult<QVariantList> keysWhere(const TableSchema& table, const QString& field,
                                                    const QVariant& value);

  ObjectStore& store;
  StoreChanges done;
};

}  // namespace veyrun
