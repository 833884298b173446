#include "ui/home/PreviewSettings.h"

#include <QDir>

#include "app/AppFolders.h"

namespace veyrun {

PreviewSettings PreviewSettings::defaults() {
  const QDir executableDir(AppFolders::current().executableDir);
  return {
      .relayProgram = executableDir.filePath(QStringLiteral("streamhop")),
      .relayWorkingFolder = executableDir.absolutePath(),
      .lasFolder = executableDir.filePath(QStringLiteral("las")),
  };
}

}  // namespace veyrun
