/*
 * Sorts SQLite result codes into the store's three general failure kinds.
 */
#include "common/database/StoreCode.h"

#include <sqlite3.h>

namespace veyrun {

StoreCode storeCodeFor(int sqliteCode) {
  // The low byte holds the primary code: SQLITE_IOERR_READ is 266, which masks to 10,
  // SQLITE_IOERR.
  switch (sqliteCode & 0xff) {
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
      return StoreCode::damaged;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_CANTOPEN:
    case SQLITE_FULL:
    case SQLITE_IOERR:
    case SQLITE_PERM:
    case SQLITE_READONLY:
    case SQLITE_NOMEM:
    case SQLITE_AUTH:
    case SQLITE_PROTOCOL:
      return StoreCode::unavailable;
    default:
      return StoreCode::writeFailed;
  }
}

}  // namespace veyrun
