/*
 * Derives the production paths from the app's folders and probes the disk to choose the initial
 * LAS folder; it creates none of them.
 */
#include "ui/home/PreviewSettings.h"

#include <QDir>
#include <QFileInfo>

#include "app/AppFolders.h"

namespace veyrun {

namespace {

// Climbs from the folder towards the root, where cdUp fails and ends the loop. The parameter is a
// copy because the climb moves it.
bool inBuildTree(QDir folder) {
  do {
    if (folder.exists(QStringLiteral("CMakeCache.txt"))) return true;
  } while (folder.cdUp());
  return false;
}

}  // namespace

QString PreviewSettings::defaultLasFolder(const QString& executableDir, const QString& documents) {
  const QFileInfo beside(executableDir);
  // A writable /opt/app with no CMakeCache.txt in it or above gives /opt/app/las.
  if (beside.isDir() && beside.isWritable() && !inBuildTree(QDir(executableDir))) {
    return QDir(executableDir).filePath(QStringLiteral("las"));
  }
  return documents;
}

PreviewSettings PreviewSettings::defaults() {
  const AppFolders folders = AppFolders::current();
  const QDir executableDir(folders.executableDir);
  return {
      .relayProgram = executableDir.filePath(QStringLiteral("streamhop")),
      // Writable also where the app is installed read-only; the relay logs there.
      .relayWorkingFolder = QDir(folders.appSupport).filePath(QStringLiteral("relay")),
      .lasFolder = defaultLasFolder(folders.executableDir, folders.documents),
  };
}

}  // namespace veyrun
