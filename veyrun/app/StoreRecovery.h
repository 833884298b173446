#pragma once

#include <QDateTime>
#include <QStringList>

#include "app/LocalStoreProvider.h"

namespace veyrun {

// Moves every file of a store (its base name and the files that start with it,
// such as "-wal" or ".lock" companions) in `folder` aside to
// "<name>.damaged-<yyyyMMdd-HHmmss>[-n]", so that nothing is ever deleted.
// Files set aside earlier are left alone. Returns the new paths.
[[nodiscard]] Result<QStringList, StoreRecoveryCode> setStoreAside(const QString& folder,
                                                                   const QString& baseName,
                                                                   const QDateTime& now);

}  // namespace veyrun
