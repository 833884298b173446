#pragma once

#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include "app/LocalStoreProvider.h"

namespace veyrun {

// Recovery of a project store that cannot be opened: the store file and its
// SQLite companions ("-wal", "-shm", "-journal") are moved aside under one
// time-stamped name beside them, never deleted, so the kept copy is whole.
class ProjectMigrateHelper {
 public:
  // In `folder`: moves "default.realm" and its companions; prints
  // "path: default.realm" for the store file. Returns the new paths (empty
  // when there was no store file).
  [[nodiscard]] static Result<QStringList, StoreRecoveryCode> moveAside(const QString& folder);
  // The same in the application-support folder.
  [[nodiscard]] static QCoro::Task<Result<QStringList, StoreRecoveryCode>> migrate00();
};

}  // namespace veyrun
