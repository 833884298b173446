#pragma once

#include <functional>
#include <map>
#include <memory>

#include <qcoro/qcorotask.h>

#include "common/database/DatabaseType.h"
#include "common/database/ObjectStore.h"
#include "utils/AsyncMutex.h"

namespace veyrun {

// Opens the app's object stores once and keeps them for the run.
// UI thread only.
class RealmDatabase {
 public:
  // folder: where the store files live, asked at each opening (tests point
  // it at a temporary folder).
  explicit RealmDatabase(std::function<QString()> folder);

  // Under the lock: the cached store of that type, or it is opened and cached.
  // Callers that start at the same moment get the same store. A failure is
  // not cached, so a later call tries again.
  [[nodiscard]] QCoro::Task<StoreResult<std::shared_ptr<ObjectStore>>> openRealm(DatabaseType type);

  [[nodiscard]] QString folder() const { return folderOf(); }
  [[nodiscard]] static QString fileName(DatabaseType type);
  [[nodiscard]] static const StoreSchema& schemaOf(DatabaseType type);

 private:
  std::function<QString()> folderOf;
  AsyncMutex lock;
  std::map<DatabaseType, std::shared_ptr<ObjectStore>> stores;
};

}  // namespace veyrun
