#pragma once

#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>
#include <QString>

#include "app/SecureStore.h"
#include "kavo/data/Schemas.h"
#include "kavo/data/models/cors/CorsSettings.h"
#include "utils/AsyncMutex.h"
#include "utils/OwnedTask.h"

namespace kavo {

class CorsConfig;

// Loads the account of a caster host for the CORS forms. An account an earlier version kept
// in the secure key store under the host is moved into the encrypted store first and its
// entry deleted. Loads finish in the order they were started. UI thread only; hold it in a
// shared_ptr, since a load keeps it alive.
class CorsAccountLoader : public std::enable_shared_from_this<CorsAccountLoader>,
                          public veyrun::TaskOwner {
 public:
  // `oldAccounts` must outlive the loader.
  explicit CorsAccountLoader(veyrun::SecureStore& oldAccounts) : oldAccounts(oldAccounts) {}

  // The host's account, or none (also for an empty host and on any failure, which is
  // logged). `config` lives for the run.
  [[nodiscard]] veyrun::OwnedTask<std::optional<Account>> load(CorsConfig* config, QString host);

 private:
  [[nodiscard]] veyrun::OwnedTask<std::optional<JsonAccount>> readOldVersionAccount(QString host);

  veyrun::SecureStore& oldAccounts;
  veyrun::AsyncMutex loading;
};

}  // namespace kavo
