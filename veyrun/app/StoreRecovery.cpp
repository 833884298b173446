/*
 * Sets a store aside by renaming its files within their folder: setStoreAside() lists those that
 * share the base name and gives them all the one ending that freeSuffix() finds.
 */
#include "app/StoreRecovery.h"

#include <QDir>
#include <QFile>

namespace veyrun {
namespace {
const QString asideMark = QStringLiteral(".damaged-");

// One suffix for all files of the store, unused by any of them.
QString freeSuffix(const QDir& dir, const QStringList& names, const QDateTime& now) {
  const QString stamp = asideMark + now.toString(QStringLiteral("yyyyMMdd-HHmmss"));
  for (int n = 0;; ++n) {
    const QString suffix = n == 0 ? stamp : stamp + '-' + QString::number(n);
    // A clash on one name rejects the suffix for all: if only "a.db-wal" plus the stamp exists,
    // both "a.db" and "a.db-wal" get the stamp plus "-1".
    const bool taken = std::any_of(names.begin(), names.end(),
                                   [&](const QString& name) { return dir.exists(name + suffix); });
    if (!taken) return suffix;
  }
}
}  // namespace

Result<QStringList, StoreRecoveryCode> setStoreAside(const QString& folder, const QString& baseName,
                                                     const QDateTime& now) {
  const QDir dir(folder);
  QStringList names;
  for (const QString& name : dir.entryList({baseName + '*'}, QDir::Files | QDir::Hidden)) {
    if (!name.contains(asideMark)) names << name;
  }
  const QString suffix = freeSuffix(dir, names, now);
  QStringList moved;
  for (const QString& name : names) {
    const QString target = dir.filePath(name + suffix);
    // rename() refuses an existing target, so nothing is overwritten; files moved before a failure
    // keep their new names.
    if (!QFile::rename(dir.filePath(name), target)) {
      return failure(StoreRecoveryCode::MoveFailed,
                     QStringLiteral("cannot move %1 to %2").arg(dir.filePath(name), target));
    }
    moved << target;
  }
  return moved;
}

}  // namespace veyrun
