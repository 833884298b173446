#pragma once

#include <memory>

#include <QByteArray>
#include <QString>

#include "common/database/StoreCode.h"

struct sqlite3;

namespace veyrun {

class SqliteStatement;

// One open SQLite connection (RAII). UI thread only, like every user of it.
class SqliteConnection {
 public:
  // Only open() makes connections; the key keeps the constructor usable by make_unique.
  class Key {
    friend class SqliteConnection;
    Key() = default;
  };
  SqliteConnection(Key, sqlite3* db) : db(db) {}

  // path: a file, or ":memory:" for a private in-memory database.
  [[nodiscard]] static StoreResult<std::unique_ptr<SqliteConnection>> open(const QString& path);

  // Runs statements without parameters (schema text of our own only).
  [[nodiscard]] StoreResult<void> exec(const QString& sql);
  [[nodiscard]] StoreResult<SqliteStatement> prepare(const QString& sql);

  // The error of the last failed call, with SQLite's message.
  [[nodiscard]] Error<StoreCode> lastError(int code) const;
  [[nodiscard]] qint64 changes() const;
  [[nodiscard]] qint64 lastInsertRowId() const;
  [[nodiscard]] bool inTransaction() const;
  void setBusyTimeout(int milliseconds);

  // The whole "main" database as one image, and its replacement by one.
  [[nodiscard]] StoreResult<QByteArray> serialize() const;
  [[nodiscard]] StoreResult<void> deserialize(const QByteArray& image);

  [[nodiscard]] sqlite3* handle() const { return db.get(); }

 private:
  struct Closer {
    void operator()(sqlite3* db) const;
  };

  std::unique_ptr<sqlite3, Closer> db;
};

}  // namespace veyrun
