#pragma once

#include <memory>
#include <vector>

#include <QByteArray>
#include <QString>
#include <QVariant>

#include "common/database/StoreCode.h"

struct sqlite3;
struct sqlite3_stmt;

namespace veyrun {

// One prepared statement (RAII). Parameters are bound, never spliced into text.
class SqliteStatement {
 public:
  SqliteStatement(sqlite3* db, sqlite3_stmt* statement) : db(db), statement(statement) {}

  // Binds 1-based parameter `index`. A null QVariant binds NULL, a bool 0 or 1,
  // a QDateTime its milliseconds since the epoch (UTC).
  [[nodiscard]] StoreResult<void> bind(int index, const QVariant& value);
  // Steps once: true while a row is available, false when done.
  [[nodiscard]] StoreResult<bool> step();
  // Steps until done.
  [[nodiscard]] StoreResult<void> run();
  void reset();

  [[nodiscard]] int columnCount() const;
  [[nodiscard]] bool isNull(int column) const;
  [[nodiscard]] qint64 integer(int column) const;
  [[nodiscard]] double real(int column) const;
  [[nodiscard]] QString text(int column) const;
  // The column as SQLite typed it: null, integer, real or text.
  [[nodiscard]] QVariant value(int column) const;

 private:
  struct Finalizer {
    void operator()(sqlite3_stmt* statement) const;
  };
  sqlite3* db;
  // The UTF-8 of the bound texts, kept until the next reset so SQLite need not copy them.
  // Before the statement, which goes first.
  std::vector<QByteArray> boundTexts;
  std::unique_ptr<sqlite3_stmt, Finalizer> statement;
};

}  // namespace veyrun
