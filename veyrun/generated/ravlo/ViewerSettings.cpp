#include "generated/ravlo/ViewerSettings.h"

#include <QDir>
#include <QStandardPaths>

#include "app/AppFolders.h"

namespace veyrun {

ViewerSettings ViewerSettings::defaults() {
  return {
      .libraryPath = QDir(AppFolders::current().executableDir).filePath("libravlo-ui.so"),
      .cacheFolder = QStandardPaths::writableLocation(QStandardPaths::CacheLocation),
  };
}

}  // namespace veyrun
