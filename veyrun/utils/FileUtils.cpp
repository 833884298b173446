/*
 * Returns an existing folder as it is and otherwise creates it, reporting failure as a value.
 */
#include "utils/FileUtils.h"

#include <QDir>
#include <QFileInfo>

namespace veyrun {

Result<QString, FileUtilsError> FileUtils::getOrCreateDir(const QString& path) {
  if (path.isEmpty()) return failure(FileUtilsError::CannotCreateDir, QStringLiteral("empty path"));
  if (QFileInfo(path).isDir()) return path;
  // The folder is checked again after mkpath, so success means that a folder really stands at the
  // path.
  if (!QDir().mkpath(path) || !QFileInfo(path).isDir()) {
    return failure(FileUtilsError::CannotCreateDir,
                   QStringLiteral("cannot create folder %1").arg(path));
  }
  return path;
}

}  // namespace veyrun
