#include "common/database/ProjectStoreProvider.h"

#include "common/project/ProjectMigrateHelper.h"

namespace veyrun {

QCoro::Task<Result<std::shared_ptr<LocalStore>, StoreOpenCode>> ProjectStoreProvider::open() {
  auto opened = co_await database.openRealm(DatabaseType::Local);
  if (opened) co_return std::static_pointer_cast<LocalStore>(*opened);
  // Only a file we cannot use as it is may be moved aside; a locked or
  // unreachable one is kept for the next attempt.
  const bool unusable =
      opened.error().code == StoreCode::damaged || opened.error().code == StoreCode::schemaMismatch;
  co_return failure(unusable ? StoreOpenCode::Damaged : StoreOpenCode::Unavailable,
                    opened.error().detail);
}

Result<QStringList, StoreRecoveryCode> ProjectStoreProvider::setDamagedAside() {
  return ProjectMigrateHelper::moveAside(database.folder());
}

}  // namespace veyrun
