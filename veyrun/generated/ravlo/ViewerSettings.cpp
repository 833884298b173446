/*
 * Builds the default settings from the app's folders: the library beside the executable, the
 * user's cache folder.
 */
#include "generated/ravlo/ViewerSettings.h"

#include <QDir>

#include "app/AppFolders.h"

namespace veyrun {

ViewerSettings ViewerSettings::defaults() {
  return {
      .libraryPath = QDir(AppFolders::current().executableDir).filePath("libravlo-ui.so"),
      .cacheFolder = AppFolders::current().cache,
  };
}

}  // namespace veyrun
