/*
 * Keeps one process-wide set of folders behind a mutex, filled from the platform at the first read
 * unless set() came earlier.
 */
#include "app/AppFolders.h"

#include <mutex>
#include <optional>

#include <QCoreApplication>
#include <QStandardPaths>

#include "kavo/common/log/OvLogger.h"

namespace veyrun {
namespace {
std::mutex foldersMutex;
std::optional<AppFolders>& chosen() {
  static std::optional<AppFolders> folders;
  return folders;
}
}  // namespace

AppFolders AppFolders::fromPlatform() {
  return {
      .appSupport = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation),
      .documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation),
      .temporary = QStandardPaths::writableLocation(QStandardPaths::TempLocation),
      .executableDir = QCoreApplication::applicationDirPath(),
      .cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation),
  };
}

AppFolders AppFolders::current() {
  std::lock_guard lock(foldersMutex);
  // The check and the fill share one lock, so two first callers cannot both fill it or overwrite a
  // set() in between.
  if (!chosen()) chosen() = fromPlatform();
  return *chosen();
}

void AppFolders::set(const AppFolders& folders) {
  {
    std::lock_guard lock(foldersMutex);
    chosen() = folders;
  }
  // Runs after the lock is released: the mutex is not recursive, so a call back into current()
  // from here would otherwise hang.
  kavo::OvLogger::setAppSupportDir(folders.appSupport);
}

}  // namespace veyrun
