#pragma once

#include "app/LocalStoreProvider.h"
#include "common/database/RealmDatabase.h"

namespace veyrun {

// The project store as the start-up opens it: `openRealm(Local)`, and on a
// damaged or mismatched store the recovery of ProjectMigrateHelper. It owns the
// stores it opened, so they go with the global state that holds it.
class ProjectStoreProvider final : public LocalStoreProvider {
 public:
  // folder: where the store files live (RealmDatabase).
  explicit ProjectStoreProvider(std::function<QString()> folder) : database(std::move(folder)) {}

  [[nodiscard]] QCoro::Task<Result<std::shared_ptr<LocalStore>, StoreOpenCode>> open() override;
  [[nodiscard]] Result<QStringList, StoreRecoveryCode> setDamagedAside() override;

 private:
  RealmDatabase database;
};

}  // namespace veyrun
