#pragma once

#include "app/LocalStoreProvider.h"
#include "common/database/RealmDatabase.h"

namespace veyrun {

// The project store as the start-up opens it: `openRealm(Local)`, and on a
// damaged or mismatched store the recovery of ProjectMigrateHelper.
class ProjectStoreProvider final : public LocalStoreProvider {
 public:
  explicit ProjectStoreProvider(RealmDatabase& database) : database(database) {}

  [[nodiscard]] QCoro::Task<Result<std::shared_ptr<LocalStore>, StoreOpenCode>> open() override;
  [[nodiscard]] Result<QStringList, StoreRecoveryCode> setDamagedAside() override;

 private:
  RealmDatabase& database;
};

}  // namespace veyrun
