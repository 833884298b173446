#pragma once

#include <optional>

#include <QString>

#include <qcoro/qcorotask.h>

#include "utils/Result.h"

namespace veyrun {

enum class SecureStoreCode {
  NoBackend,  // no secret service on this machine
  Denied,     // the service refused (locked keyring, user declined)
  Failed,     // any other failure of the service
};

// Secrets by key (login token, user record, store keys). Implementations never
// fall back to clear text: without a secret service every call fails.
class SecureStore {
 public:
  virtual ~SecureStore() = default;
  // The value, or none when the key has no entry.
  [[nodiscard]] virtual QCoro::Task<Result<std::optional<QString>, SecureStoreCode>> read(
      QString key) = 0;
  [[nodiscard]] virtual QCoro::Task<Result<void, SecureStoreCode>> write(QString key,
                                                                         QString value) = 0;
  // Removing a key that has no entry succeeds.
  [[nodiscard]] virtual QCoro::Task<Result<void, SecureStoreCode>> remove(QString key) = 0;
};

}  // namespace veyrun
