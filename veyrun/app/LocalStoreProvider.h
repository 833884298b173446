#pragma once

#include <memory>

#include <QStringList>

#include <qcoro/qcorotask.h>

#include "utils/Result.h"

namespace veyrun {

// The opened local object store; the storage layer derives its handle from it.
class LocalStore {
 public:
  virtual ~LocalStore() = default;
};

enum class StoreOpenCode {
  Damaged,      // the file is there but is not a readable store
  Unavailable,  // anything else: locked, no permission, full disk, ...
};

enum class StoreRecoveryCode { MoveFailed };

// Opens the app's local object store and sets a damaged store file aside.
// The storage layer implements it; the global state only drives the retries.
class LocalStoreProvider {
 public:
  virtual ~LocalStoreProvider() = default;
  [[nodiscard]] virtual QCoro::Task<Result<std::shared_ptr<LocalStore>, StoreOpenCode>> open() = 0;
  // Moves the damaged store's files aside, never deleting them; the new paths.
  [[nodiscard]] virtual Result<QStringList, StoreRecoveryCode> setDamagedAside() = 0;
};

}  // namespace veyrun
