#pragma once

#include <memory>
#include <optional>
#include <unordered_map>

#include <QByteArray>
#include <QHash>
#include <QString>

#include "common/database/SqliteStatement.h"
#include "common/database/StoreCode.h"

struct sqlite3;

namespace veyrun {

// A statement of a connection's cache, lent for one use: reset, with its parameters
// cleared, for the next user when the lease ends.
class CachedStatement {
 public:
  CachedStatement(SqliteStatement& lent, bool& busy) : lent(&lent), busy(&busy) {}
  explicit CachedStatement(SqliteStatement own) : owned(std::move(own)), lent(&*owned) {}
  CachedStatement(CachedStatement&& other) noexcept;
  CachedStatement& operator=(CachedStatement&&) = delete;
  CachedStatement(const CachedStatement&) = delete;
  CachedStatement& operator=(const CachedStatement&) = delete;
  ~CachedStatement();

  SqliteStatement& operator*() const { return *lent; }
  SqliteStatement* operator->() const { return lent; }

 private:
  std::optional<SqliteStatement> owned;  // when the cached one was in use already
  SqliteStatement* lent;
  bool* busy = nullptr;
};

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
  // The statement for `sql`, compiled at its first use and kept for the later ones: for
  // the few statement texts a store repeats for every record.
  [[nodiscard]] StoreResult<CachedStatement> cached(const QString& sql);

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

  struct Kept {
    SqliteStatement statement;
    bool busy = false;
  };
  // Beyond this many texts a statement is compiled for each use again.
  static constexpr std::size_t maxKept = 64;

  std::unique_ptr<sqlite3, Closer> db;
  // After db, so the statements are finalized before the connection closes.
  std::unordered_map<QString, std::unique_ptr<Kept>> kept;
};

}  // namespace veyrun
