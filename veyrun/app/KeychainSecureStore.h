#pragma once

#include "app/SecureStore.h"

namespace veyrun {

// The platform's secret service through QtKeychain (libsecret on Linux).
class KeychainSecureStore final : public SecureStore {
 public:
  // `service` names this app's entries in the keyring.
  explicit KeychainSecureStore(QString service = QStringLiteral("veyrun"));

  QCoro::Task<Result<std::optional<QString>, SecureStoreCode>> read(QString key) override;
  QCoro::Task<Result<void, SecureStoreCode>> write(QString key, QString value) override;
  QCoro::Task<Result<void, SecureStoreCode>> remove(QString key) override;

 private:
  QString service;
};

}  // namespace veyrun
