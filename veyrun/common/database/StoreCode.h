#pragma once

#include "utils/Result.h"

namespace veyrun {

// Failures of the object-store layer. The first three are the ways opening fails.
enum class StoreCode {
  damaged,         // not a database, corrupt, failed integrity check, wrong key or seal
  schemaMismatch,  // newer version, other column type, missing required column
  unavailable,     // busy or locked, cannot open, disk full, I/O error
  invalidQuery,    // an undeclared field or a value of the wrong type
  invalidRecord,   // a record that does not fit its declared table
  invalidKey,      // a sealed store's key that is not 64 bytes
  nestedWrite,     // write() called from inside a write
  writeFailed,     // a statement, the commit or the sealed image failed
};

template <class T>
using StoreResult = Result<T, StoreCode>;

// The store code for an SQLite result code: unreadable files are damaged,
// resource and locking problems are unavailable, the rest is a failed write.
[[nodiscard]] StoreCode storeCodeFor(int sqliteCode);

}  // namespace veyrun
