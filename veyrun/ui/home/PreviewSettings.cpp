#include "ui/home/PreviewSettings.h"

#include <QDir>

#include "app/AppFolders.h"

namespace veyrun {

PreviewSettings PreviewSettings::defaults() {
  const AppFolders folders = AppFolders::current();
  const QDir executableDir(folders.executableDir);
  return {
      .relayProgram = executableDir.filePath(QStringLiteral("streamhop")),
      // Writable also where the app is installed read-only; the relay logs there.
      .relayWorkingFolder = QDir(folders.appSupport).filePath(QStringLiteral("relay")),
      .lasFolder = executableDir.filePath(QStringLiteral("las")),
  };
}

}  // namespace veyrun
