/*
 * Creates the module's folders on demand and returns their paths, or an error naming the path that
 * could not be made.
 */
#include "kavo/common/environment/Environment.h"

#include <QDir>

#include "app/AppFolders.h"

namespace kavo {

veyrun::Result<QString, EnvironmentCode> Environment::dataDir() {
  static QString support;
  static QString kept;
  const QString current = veyrun::AppFolders::current().appSupport;
  // The kept path counts only for the support folder it was made under, so a changed setting leads
  // to a new folder.
  if (!kept.isEmpty() && support == current) return kept;
  const QString path = QDir(current).filePath(QStringLiteral("kavo"));
  if (!QDir().mkpath(path)) {
    return veyrun::failure(EnvironmentCode::cannotCreate, QStringLiteral("cannot create ") + path);
  }
  // Stored only after mkpath succeeds, so a failed call is tried again next time.
  support = current;
  kept = path;
  return kept;
}

veyrun::Result<QString, EnvironmentCode> Environment::folder(const QString& relative) {
  auto root = dataDir();
  if (!root) return root;
  const QString path = QDir(*root).filePath(relative);
  if (!QDir().mkpath(path)) {
    return veyrun::failure(EnvironmentCode::cannotCreate, QStringLiteral("cannot create ") + path);
  }
  return path;
}

veyrun::Result<QString, EnvironmentCode> Environment::pointsResDir() {
  return folder(QStringLiteral("coordinateRes"));
}

}  // namespace kavo
