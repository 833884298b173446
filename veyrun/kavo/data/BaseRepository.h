#pragma once

#include <memory>

#include <qcoro/qcorotask.h>

#include "app/SecureStore.h"
#include "common/database/ObjectStore.h"
#include "utils/AsyncMutex.h"

namespace kavo {

// The encrypted store as one opening found it. `accountsLost`: the key was gone while the
// old file stayed, so that file was moved aside and the store starts empty.
struct EncryptedStore {
  std::shared_ptr<veyrun::ObjectStore> store;
  bool accountsLost = false;
};

// A module object's handles of its two stores ("kavo.realm" and "kavo-encryption.realm" in the
// data folder), opened on first use and kept; a failed opening keeps nothing, so the next call
// tries again. The key of the encrypted store lives in the secure store, never elsewhere.
class BaseRepository {
 public:
  static constexpr char keyEntry[] = "database_encryption_key";
  static constexpr int keySize = 64;

  explicit BaseRepository(veyrun::SecureStore& secureStore) : secrets(secureStore) {}
  virtual ~BaseRepository() = default;
  BaseRepository(const BaseRepository&) = delete;
  BaseRepository& operator=(const BaseRepository&) = delete;

  [[nodiscard]] veyrun::StoreResult<std::shared_ptr<veyrun::ObjectStore>> realm();
  // Overlapping calls wait for the first opening and get its handle.
  [[nodiscard]] QCoro::Task<veyrun::StoreResult<EncryptedStore>> encryptedRealm();

 private:
  [[nodiscard]] QCoro::Task<veyrun::StoreResult<EncryptedStore>> openEncrypted();

  veyrun::SecureStore& secrets;
  std::shared_ptr<veyrun::ObjectStore> plain;
  std::shared_ptr<veyrun::ObjectStore> encrypted;
  veyrun::AsyncMutex opening;
};

}  // namespace kavo
