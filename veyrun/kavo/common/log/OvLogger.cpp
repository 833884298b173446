#include "kavo/common/log/OvLogger.h"

#include <mutex>

#include <QStandardPaths>

namespace kavo {
namespace {
std::mutex dirMutex;
QString& supportDir() {
  static QString dir;
  return dir;
}
}  // namespace

void OvLogger::setAppSupportDir(const QString& dir) {
  std::lock_guard lock(dirMutex);
  supportDir() = dir;
}

QString OvLogger::appSupportDir() {
  std::lock_guard lock(dirMutex);
  if (supportDir().isEmpty()) {
    supportDir() = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
  }
  return supportDir();
}

}  // namespace kavo
