/*
 * Ties a write transaction to a scope, so that an early return undoes its writes.
 */
#pragma once

#include "common/database/SqliteConnection.h"

namespace veyrun {

// BEGIN IMMEDIATE on construction; rolls back on destruction unless committed.
class SqliteTransaction {
 public:
  [[nodiscard]] static StoreResult<SqliteTransaction> begin(SqliteConnection& connection);
  SqliteTransaction(SqliteTransaction&& other) noexcept;
  SqliteTransaction& operator=(SqliteTransaction&&) = delete;
  SqliteTransaction(const SqliteTransaction&) = delete;
  SqliteTransaction& operator=(const SqliteTransaction&) = delete;
  ~SqliteTransaction();

  // Ends the transaction either way: a failed commit is rolled back, and a second call returns
  // writeFailed.
  [[nodiscard]] StoreResult<void> commit();
  void rollback();

 private:
  explicit SqliteTransaction(SqliteConnection& connection) : connection(&connection) {}
  // Not owned, so the connection must outlive this object; null once ended or moved from.
  SqliteConnection* connection;
};

}  // namespace veyrun
