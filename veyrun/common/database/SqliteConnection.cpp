/*
 * Owns one SQLite handle and turns its result codes into store errors. Statements are either
 * prepared for one caller or lent from a cache, where a busy flag keeps two users off the same one
 * and the end of the lease frees it. A lease points into the cache, so it must end before
 * deserialize() clears that cache and before the connection goes. The whole database can also be
 * copied out as bytes and replaced from bytes.
 */
#include "common/database/SqliteConnection.h"

#include <cstring>
#include <utility>

#include <QLoggingCategory>

#include <sqlite3.h>

#include "common/database/SqliteStatement.h"
#include "utils/PrivatePaths.h"

namespace veyrun {
namespace {

Q_LOGGING_CATEGORY(lcSqliteConnection, "veyrun.common.database.sqlite")

// A database in a file, not in memory or named by a URI.
bool isDatabaseFile(const QString& path) {
  // An empty path makes SQLite use a temporary database, so there is no named file to prepare.
  return !path.isEmpty() && path != QStringLiteral(":memory:") &&
         !path.startsWith(QStringLiteral("file:"));
}

}  // namespace

// With the v2 close, a handle that still has unfinalized statements lives on until the last of
// them is finalized.
void SqliteConnection::Closer::operator()(sqlite3* db) const {
  sqlite3_close_v2(db);
}

StoreResult<std::unique_ptr<SqliteConnection>> SqliteConnection::open(const QString& path) {
  // Made or narrowed to 0600 before SQLite opens it: its journal takes the file's mode.
  if (isDatabaseFile(path)) {
    // A failure here is only logged; whether the database can be used is left to SQLite's own
    // open.
    if (auto made = PrivatePaths::makeFile(path); !made) {
      qCWarning(lcSqliteConnection).noquote() << "cannot make it private:" << made.error().detail;
    }
  }
  sqlite3* raw = nullptr;
  const QByteArray name = path.toUtf8();
  const int rc =
      sqlite3_open_v2(name.constData(), &raw,
                      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  // SQLite can return a handle even when opening fails, and it must still be closed. Wrapping it
  // before the check covers both outcomes.
  auto connection = std::make_unique<SqliteConnection>(Key(), raw);
  if (rc != SQLITE_OK) {
    // Without a handle there is no stored message, so the general text for the code is used.
    const QString message =
        raw ? QString::fromUtf8(sqlite3_errmsg(raw)) : QString::fromUtf8(sqlite3_errstr(rc));
    return failure(storeCodeFor(rc), QStringLiteral("%1: %2").arg(path, message));
  }
  sqlite3_extended_result_codes(raw, 1);
  return connection;
}

StoreResult<void> SqliteConnection::exec(const QString& sql) {
  const int rc = sqlite3_exec(db.get(), sql.toUtf8().constData(), nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) return tl::unexpected(lastError(rc));
  return {};
}

StoreResult<SqliteStatement> SqliteConnection::prepare(const QString& sql) {
  sqlite3_stmt* statement = nullptr;
  const QByteArray text = sql.toUtf8();
  const int rc =
      sqlite3_prepare_v2(db.get(), text.constData(), int(text.size()), &statement, nullptr);
  if (rc != SQLITE_OK) {
    sqlite3_finalize(statement);
    return tl::unexpected(lastError(rc));
  }
  return SqliteStatement(db.get(), statement);
}

// An owned statement lies inside the lease itself, so the pointer must be aimed at the new copy; a
// borrowed one keeps its address. Taking the busy flag from the source stops its destructor from
// freeing the entry early.
CachedStatement::CachedStatement(CachedStatement&& other) noexcept
    : owned(std::move(other.owned)),
      lent(owned ? &*owned : other.lent),
      busy(std::exchange(other.busy, nullptr)) {
  other.lent = nullptr;
}

// The flag is null for a lease with its own statement and for one moved from, so neither touches
// the cache.
CachedStatement::~CachedStatement() {
  if (!busy) return;
  // Reset comes before the flag is cleared, so the next user finds no old bindings or half-read
  // rows.
  lent->reset();
  *busy = false;
}

// A free kept statement is lent, and a new text is compiled and kept while there are fewer than
// 64. Otherwise the caller gets a statement of its own: a nested use of a text already lent, or a
// 65th text, is compiled just for that use.
StoreResult<CachedStatement> SqliteConnection::cached(const QString& sql) {
  if (const auto found = kept.find(sql); found != kept.end()) {
    Kept& entry = *found->second;
    if (!entry.busy) {
      entry.busy = true;
      return CachedStatement(entry.statement, entry.busy);
    }
  } else if (kept.size() < maxKept) {
    auto statement = prepare(sql);
    if (!statement) return tl::unexpected(statement.error());
    // Each entry has its own heap allocation, so the addresses held by leases stay valid as the
    // map grows.
    auto& entry = kept[sql] = std::make_unique<Kept>(Kept{std::move(*statement)});
    entry->busy = true;
    return CachedStatement(entry->statement, entry->busy);
  }
  auto statement = prepare(sql);
  if (!statement) return tl::unexpected(statement.error());
  return CachedStatement(std::move(*statement));
}

// SQLite keeps only the message of the latest call on the handle, so this must run before another
// call replaces it.
Error<StoreCode> SqliteConnection::lastError(int code) const {
  return {storeCodeFor(code), QString::fromUtf8(sqlite3_errmsg(db.get()))};
}

// Counts the rows of the latest INSERT, UPDATE or DELETE, so read it before running the next one.
qint64 SqliteConnection::changes() const {
  return sqlite3_changes64(db.get());
}

qint64 SqliteConnection::lastInsertRowId() const {
  return sqlite3_last_insert_rowid(db.get());
}

// SQLite switches autocommit off from BEGIN until COMMIT or ROLLBACK.
bool SqliteConnection::inTransaction() const {
  return sqlite3_get_autocommit(db.get()) == 0;
}

void SqliteConnection::setBusyTimeout(int milliseconds) {
  sqlite3_busy_timeout(db.get(), milliseconds);
}

StoreResult<QByteArray> SqliteConnection::serialize() const {
  sqlite3_int64 size = 0;
  unsigned char* data = sqlite3_serialize(db.get(), "main", &size, 0);
  if (!data) return failure(StoreCode::writeFailed, QStringLiteral("cannot serialize the store"));
  // The bytes are copied into the array, after which SQLite's own buffer has to be freed here.
  QByteArray image(reinterpret_cast<const char*>(data), qsizetype(size));
  sqlite3_free(data);
  return image;
}

StoreResult<void> SqliteConnection::deserialize(const QByteArray& image) {
  // A new image may hold another schema; nothing compiled against the old one is kept.
  kept.clear();
  // SQLite owns and may grow the buffer, so it must come from sqlite3_malloc.
  auto* buffer = static_cast<unsigned char*>(sqlite3_malloc64(sqlite3_uint64(image.size())));
  // Asking for zero bytes yields null as well, so null means a lack of memory only for a non-empty
  // image.
  if (!buffer && !image.isEmpty()) {
    return failure(StoreCode::unavailable, QStringLiteral("out of memory"));
  }
  if (!image.isEmpty()) std::memcpy(buffer, image.constData(), size_t(image.size()));
  // FREEONCLOSE passes the buffer to SQLite even if this call fails, so it must not be freed here.
  const int rc =
      sqlite3_deserialize(db.get(), "main", buffer, image.size(), image.size(),
                          SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_RESIZEABLE);
  if (rc != SQLITE_OK) return tl::unexpected(lastError(rc));
  return {};
}

}  // namespace veyrun
