/*
 * Keeps secrets in a map that the test owns, so entries can be seeded beforehand and inspected
 * after writes and removals. A missing key reads as no value, not as an error.
 */
#pragma once

#include <map>

#include "app/SecureStore.h"

namespace veyrun::test {

// A secret store held in memory, shared with the test through a reference.
class MemorySecureStore final : public SecureStore {
 public:
  explicit MemorySecureStore(std::map<QString, QString>& entries) : entries(entries) {}

  QCoro::Task<Result<std::optional<QString>, SecureStoreCode>> read(QString key) override {
    const auto it = entries.find(key);
    co_return it == entries.end() ? std::optional<QString>() : std::optional(it->second);
  }
  QCoro::Task<Result<void, SecureStoreCode>> write(QString key, QString value) override {
    entries[key] = value;
    co_return Result<void, SecureStoreCode>();
  }
  QCoro::Task<Result<void, SecureStoreCode>> remove(QString key) override {
    entries.erase(key);
    co_return Result<void, SecureStoreCode>();
  }

 private:
  // The map must outlive the store and its unfinished coroutines.
  std::map<QString, QString>& entries;
};

}  // namespace veyrun::test
