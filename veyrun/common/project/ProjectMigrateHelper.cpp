/*
 * Renames the files of a store out of the way inside their own folder, so that the store's name is
 * free again. moveAside lists the folder once, picks one suffix that suits all the files found and
 * renames them one by one, the store file first; migrate00 runs it on the application-support
 * folder. A rename that fails ends the work with MoveFailed, and files renamed before it stay
 * under their new names.
 */
#include "common/project/ProjectMigrateHelper.h"

#include <algorithm>
#include <cstdio>

#include <QDateTime>
#include <QDir>
#include <QFile>

#include "app/AppFolders.h"
#include "common/database/RealmDatabase.h"

namespace veyrun {
namespace {

// SQLite's companions of a store file; a copy is whole only with them.
const QStringList companions = {QString(), QStringLiteral("-wal"), QStringLiteral("-shm"),
                                QStringLiteral("-journal")};

// One time-stamped suffix that none of the files' new names uses yet.
QString freeSuffix(const QDir& dir, const QStringList& names) {
  const QString stamp = QStringLiteral(".damaged-") +
                        QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
  // The stamp counts whole seconds, so a second move within the same second finds its names taken;
  // n = 1 then tries the stamp followed by "-1".
  for (int n = 0;; ++n) {
    const QString suffix = n == 0 ? stamp : stamp + '-' + QString::number(n);
    if (std::none_of(names.begin(), names.end(),
                     [&](const QString& name) { return dir.exists(name + suffix); })) {
      return suffix;
    }
  }
}

}  // namespace

Result<QStringList, StoreRecoveryCode> ProjectMigrateHelper::moveAside(const QString& folder) {
  const QString storeName = RealmDatabase::fileName(DatabaseType::Local);
  const QDir dir(folder);
  const QStringList entries = dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
  // Without the store file nothing moves, even when a companion is left in the folder.
  if (!entries.contains(storeName)) return QStringList();
  QStringList names;
  for (const QString& companion : companions) {
    if (entries.contains(storeName + companion)) names << storeName + companion;
  }
  const QString suffix = freeSuffix(dir, names);
  QStringList moved;
  for (const QString& name : names) {
    const QString target = dir.filePath(name + suffix);
    if (!QFile::rename(dir.filePath(name), target)) {
      return failure(StoreRecoveryCode::MoveFailed,
                     QStringLiteral("cannot move %1 to %2").arg(dir.filePath(name), target));
    }
    moved << target;
    if (name == storeName) {
      std::printf("path: %s\n", qPrintable(storeName));
      std::fflush(stdout);
    }
  }
  return moved;
}

QCoro::Task<Result<QStringList, StoreRecoveryCode>> ProjectMigrateHelper::migrate00() {
  co_return moveAside(AppFolders::current().appSupport);
}

}  // namespace veyrun
