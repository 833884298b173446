/*
 * Runs BEGIN, COMMIT and ROLLBACK on a borrowed connection. The pointer doubles as the open flag:
 * ending or moving the transaction sets it to null, and the destructor then does nothing.
 */
#include "common/database/SqliteTransaction.h"

namespace veyrun {

StoreResult<SqliteTransaction> SqliteTransaction::begin(SqliteConnection& connection) {
  // IMMEDIATE takes the write lock now, so a busy file fails here and not at COMMIT.
  if (auto begun = connection.exec(QStringLiteral("BEGIN IMMEDIATE")); !begun) {
    return tl::unexpected(begun.error());
  }
  return SqliteTransaction(connection);
}

SqliteTransaction::SqliteTransaction(SqliteTransaction&& other) noexcept
    : connection(std::exchange(other.connection, nullptr)) {}

SqliteTransaction::~SqliteTransaction() {
  rollback();
}

StoreResult<void> SqliteTransaction::commit() {
  if (!connection) return failure(StoreCode::writeFailed, QStringLiteral("no transaction"));
  auto committed = connection->exec(QStringLiteral("COMMIT"));
  if (!committed) {
    // A COMMIT that fails can leave the transaction open, which would block the next BEGIN.
    rollback();
    return committed;
  }
  connection = nullptr;
  return {};
}

void SqliteTransaction::rollback() {
  if (!connection) return;
  // SQLite may already have rolled back by itself after an error.
  if (connection->inTransaction()) (void)connection->exec(QStringLiteral("ROLLBACK"));
  connection = nullptr;
}

}  // namespace veyrun
