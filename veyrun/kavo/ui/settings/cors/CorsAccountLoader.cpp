/*
 * Finds a caster host's account, moving one from the old key store into CorsConfig on the way. The
 * old store is asked first; only when it yields nothing usable is the config read.
 */
#include "kavo/ui/settings/cors/CorsAccountLoader.h"

#include <QLoggingCategory>

#include "kavo/data/config/CorsConfig.h"
#include "utils/Detached.h"

namespace kavo {
namespace {

Q_LOGGING_CATEGORY(corsAccountLog, "kavo.ui.cors")

QCoro::Task<> deleteOldVersionAccount(veyrun::SecureStore* store, QString host) {
  // `host` is taken by value because this runs detached and can outlast the load that started it.
  auto removed = co_await store->remove(host);
  if (!removed) {
    qCInfo(corsAccountLog).noquote() << "old-version account of" << host << "not deleted";
  }
}

}  // namespace

veyrun::OwnedTask<std::optional<Account>> CorsAccountLoader::load(CorsConfig* config,
                                                                  QString host) {
  if (host.isEmpty() || !config) co_return std::nullopt;
  // Keeps the mutex and the store reference valid across the waits below.
  const auto self = shared_from_this();
  // Held until the coroutine ends, so two loads cannot move the same entry at once.
  auto guard = co_await loading.lock();
  auto old = co_await readOldVersionAccount(host);
  if (!old) {
    auto stored = co_await config->getAccount(host);
    if (!stored) {
      qCWarning(corsAccountLog).noquote()
          << "account of" << host << "unreadable:" << stored.error().detail;
      co_return std::nullopt;
    }
    co_return std::move(*stored);
  }
  auto moved = co_await config->saveAccount(host, old->username, old->password.value_or(QString()));
  // The old entry is deleted only after a successful save; on failure it stays for the next load
  // to try again.
  if (!moved) {
    qCWarning(corsAccountLog).noquote()
        << "old-version account of" << host << "not moved:" << moved.error().detail;
    co_return std::nullopt;
  }
  veyrun::detach(deleteOldVersionAccount(&oldAccounts, host));
  co_return std::move(*moved);
}

veyrun::OwnedTask<std::optional<JsonAccount>> CorsAccountLoader::readOldVersionAccount(
    QString host) {
  auto entry = co_await oldAccounts.read(host);
  if (!entry) {
    qCInfo(corsAccountLog).noquote()
        << "no old-version account of" << host << "read:" << entry.error().detail;
    co_return std::nullopt;
  }
  if (!*entry) co_return std::nullopt;
  auto decoded = JsonAccount::fromJsonText((*entry)->toUtf8());
  // An entry that cannot be decoded counts as absent, so load falls back to the config.
  if (!decoded) co_return std::nullopt;
  co_return std::move(*decoded);
}

}  // namespace kavo
