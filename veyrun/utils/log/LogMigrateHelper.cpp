#include "utils/log/LogMigrateHelper.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>

#include "app/AppFolders.h"
#include "kavo/common/log/OvLogWriter.h"
#include "kavo/common/log/OvLogger.h"

namespace veyrun {
namespace {
Q_LOGGING_CATEGORY(lcLogMigrate, "veyrun.log.migrate", QtInfoMsg)

// The old log's text without its last line end, which the writer adds again.
QString withoutLastLineEnd(QString text) {
  if (text.endsWith(QLatin1Char('\n'))) text.chop(1);
  if (text.endsWith(QLatin1Char('\r'))) text.chop(1);
  return text;
}

void moveOldLog() {
  const QString oldPath =
      QDir(AppFolders::current().documents).filePath(QStringLiteral("appLog.log"));
  qCDebug(lcLogMigrate).noquote() << "openFile" << oldPath;
  const auto logDir = kavo::OvLogger::getLogDir();
  if (!logDir) {
    qCWarning(lcLogMigrate).noquote()
        << "cannot move the old log: no log folder" << logDir.error().detail;
    return;
  }
  QFile oldLog(oldPath);
  if (!oldLog.exists()) return;
  if (!oldLog.open(QIODevice::ReadOnly)) {
    qCWarning(lcLogMigrate).noquote()
        << "cannot read the old log" << oldPath << oldLog.errorString();
    return;
  }
  const QString text = withoutLastLineEnd(QString::fromUtf8(oldLog.readAll()));
  oldLog.close();
  // Appended, not copied over: the ring may already hold lines of this version.
  if (!text.isEmpty()) {
    kavo::OvLogWriter& appRing = kavo::OvLogWriter::get(QStringLiteral("app"));
    appRing.save(text);
    // Once per run: the old log goes only when its lines are in the ring.
    const auto appended = appRing.flush();
    if (!appended) {
      qCWarning(lcLogMigrate).noquote()
          << "cannot move the old log" << oldPath << appended.error().detail;
      return;
    }
  }
  if (!oldLog.remove()) {
    qCWarning(lcLogMigrate).noquote()
        << "cannot remove the moved old log" << oldPath << oldLog.errorString();
  }
}
}  // namespace

LogMigrateHelper& LogMigrateHelper::instance() {
  static LogMigrateHelper helper;
  return helper;
}

void LogMigrateHelper::migrate() {
  // Every app-log line asks; all but the first get their answer here.
  if (ran.load(std::memory_order_acquire)) return;
  std::lock_guard guard(lock);
  if (ran.load(std::memory_order_relaxed)) return;
  moveOldLog();
  ran.store(true, std::memory_order_release);
}

}  // namespace veyrun
