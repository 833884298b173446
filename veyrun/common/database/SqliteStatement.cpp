/*
 * Moves values between QVariant and one compiled SQLite statement. A caller binds parameters,
 * steps, reads columns while a row is available, and resets before binding again. Bound texts are
 * lent to SQLite rather than copied, so they stay in this object until the reset.
 */
#include "common/database/SqliteStatement.h"

#include <sqlite3.h>

#include <QDateTime>

namespace veyrun {

void SqliteStatement::Finalizer::operator()(sqlite3_stmt* statement) const {
  sqlite3_finalize(statement);
}

// The type held by the variant picks the SQLite storage class. A type outside the list fails with
// invalidQuery and leaves the parameter as it was.
StoreResult<void> SqliteStatement::bind(int index, const QVariant& value) {
  sqlite3_stmt* s = statement.get();
  int rc = SQLITE_OK;
  if (value.isNull()) {
    rc = sqlite3_bind_null(s, index);
  } else {
    switch (value.typeId()) {
      case QMetaType::Bool:
        rc = sqlite3_bind_int64(s, index, value.toBool() ? 1 : 0);
        break;
      case QMetaType::Int:
      case QMetaType::UInt:
      case QMetaType::LongLong:
      case QMetaType::Long:
        // Unsigned 32-bit values are widened, so 3000000000 stays positive.
        rc = sqlite3_bind_int64(s, index, value.toLongLong());
        break;
      case QMetaType::Double:
      case QMetaType::Float:
        rc = sqlite3_bind_double(s, index, value.toDouble());
        break;
      case QMetaType::QDateTime:
        rc = sqlite3_bind_int64(s, index, value.toDateTime().toMSecsSinceEpoch());
        break;
      case QMetaType::QString: {
        // Explicit length: texts with NUL characters are kept whole.
        const QByteArray& text = boundTexts.emplace_back(value.toString().toUtf8());
        // SQLITE_STATIC promises that the characters stay in place. Growing the vector moves the
        // QByteArray objects but not their heap data, so texts bound earlier remain valid.
        rc = sqlite3_bind_text64(s, index, text.constData(), sqlite3_uint64(text.size()),
                                 SQLITE_STATIC, SQLITE_UTF8);
        break;
      }
      default:
        return failure(StoreCode::invalidQuery,
                       QStringLiteral("cannot bind a value of type %1").arg(value.typeName()));
    }
  }
  // Parameter numbers start at 1; an index out of range is reported by SQLite and ends up as
  // writeFailed.
  if (rc != SQLITE_OK) return failure(storeCodeFor(rc), QString::fromUtf8(sqlite3_errmsg(db)));
  return {};
}

StoreResult<bool> SqliteStatement::step() {
  const int rc = sqlite3_step(statement.get());
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  return failure(storeCodeFor(rc), QString::fromUtf8(sqlite3_errmsg(db)));
}

// Rows the statement may produce are skipped; the first error ends the loop.
StoreResult<void> SqliteStatement::run() {
  for (;;) {
    auto more = step();
    if (!more) return tl::unexpected(more.error());
    if (!*more) return {};
  }
}

// The statement is reset and its bindings are cleared before the texts go, so SQLite never holds a
// pointer to freed characters. The result of the reset is ignored because it repeats the error of
// the last step.
void SqliteStatement::reset() {
  sqlite3_reset(statement.get());
  sqlite3_clear_bindings(statement.get());
  boundTexts.clear();
}

int SqliteStatement::columnCount() const {
  return sqlite3_column_count(statement.get());
}

bool SqliteStatement::isNull(int column) const {
  return sqlite3_column_type(statement.get(), column) == SQLITE_NULL;
}

qint64 SqliteStatement::integer(int column) const {
  return sqlite3_column_int64(statement.get(), column);
}

double SqliteStatement::real(int column) const {
  return sqlite3_column_double(statement.get(), column);
}

// The text is fetched before its length, because fetching may convert the column to UTF-8 and
// change the byte count. A NULL column gives an empty string.
QString SqliteStatement::text(int column) const {
  const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(statement.get(), column));
  const int bytes = sqlite3_column_bytes(statement.get(), column);
  return QString::fromUtf8(data, bytes);
}

// The type is read before any conversion, which could change it. A blob takes the default branch
// and is read as UTF-8 text.
QVariant SqliteStatement::value(int column) const {
  switch (sqlite3_column_type(statement.get(), column)) {
    case SQLITE_INTEGER:
      return QVariant(integer(column));
    case SQLITE_FLOAT:
      return QVariant(real(column));
    case SQLITE_NULL:
      return {};
    default:
      return QVariant(text(column));
  }
}

}  // namespace veyrun
