#include "generated/ravlo/ViewerCacheFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QLoggingCategory>

namespace veyrun {
namespace {

Q_LOGGING_CATEGORY(lcCacheFolder, "veyrun.viewer")

const QString prefix = QStringLiteral("instance-");
const QString lockSuffix = QStringLiteral(".lock");

}  // namespace

ViewerCacheFolder::ViewerCacheFolder(QString sharedFolder) : shared(std::move(sharedFolder)) {
  if (!QDir().mkpath(shared)) {
    qCWarning(lcCacheFolder).noquote() << "cannot create cache folder" << shared;
    return;
  }
  removeThoseOfEndedInstances();
  const QString name = prefix + QString::number(QCoreApplication::applicationPid());
  auto held = std::make_unique<QLockFile>(QDir(shared).filePath(name + lockSuffix));
  // Only a lock whose process has ended is stale, however old it is.
  held->setStaleLockTime(0);
  const QString path = QDir(shared).filePath(name);
  if (!held->tryLock(0) || !QDir().mkpath(path)) {
    qCWarning(lcCacheFolder).noquote() << "cannot hold cache folder" << path;
    return;
  }
  lock = std::move(held);
  folder = path;
}

void ViewerCacheFolder::removeThoseOfEndedInstances() const {
  const QDir dir(shared);
  for (const QString& lockName :
       dir.entryList({prefix + QStringLiteral("*") + lockSuffix}, QDir::Files | QDir::Hidden)) {
    QLockFile other(dir.filePath(lockName));
    other.setStaleLockTime(0);
    // Taken only when its instance has ended; a running one keeps its lock and its folder.
    if (!other.tryLock(0)) continue;
    const QString name = lockName.chopped(lockSuffix.size());
    if (!QDir(dir.filePath(name)).removeRecursively()) {
      qCWarning(lcCacheFolder).noquote() << "cannot remove the cache of an ended instance" << name;
    }
    other.unlock();
  }
  // A folder without its lock file is one whose instance has ended as well.
  for (const QString& name : dir.entryList({prefix + QStringLiteral("*")}, QDir::Dirs)) {
    if (!dir.exists(name + lockSuffix)) QDir(dir.filePath(name)).removeRecursively();
  }
}

}  // namespace veyrun
