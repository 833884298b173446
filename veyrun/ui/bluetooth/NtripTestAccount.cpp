/*
 * Loads and saves the two account fields, one store operation after the other. A field equal to
 * its default is kept as an absent key, which is how loading gets the default back.
 */
#include "ui/bluetooth/NtripTestAccount.h"

#include "app/SecureStore.h"

namespace veyrun {
namespace {

QCoro::Task<QString> readOr(SecureStore& store, QString key, QString fallback) {
  const auto stored = co_await store.read(std::move(key));
  // The outer test is whether the read worked, the inner one whether the key holds a value.
  if (stored.has_value() && stored.value().has_value()) co_return *stored.value();
  co_return fallback;
}

QCoro::Task<bool> keep(SecureStore& store, QString key, QString value, QString fallback) {
  if (value == fallback) {
    const auto removed = co_await store.remove(std::move(key));
    co_return removed.has_value();
  }
  const auto written = co_await store.write(std::move(key), std::move(value));
  co_return written.has_value();
}

}  // namespace

QCoro::Task<NtripTestAccount> NtripTestAccount::load(SecureStore& store) {
  NtripTestAccount account;
  account.user = co_await readOr(store, userKey, defaultUser);
  account.password = co_await readOr(store, passwordKey, defaultPassword);
  co_return account;
}

QCoro::Task<bool> NtripTestAccount::save(SecureStore& store, NtripTestAccount account) {
  const bool user = co_await keep(store, userKey, account.user, defaultUser);
  const bool password = co_await keep(store, passwordKey, account.password, defaultPassword);
  // Both fields have been tried by now, so a refused user still lets the password be stored.
  co_return user&& password;
}

}  // namespace veyrun
