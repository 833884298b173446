/*
 * Turns uncaught errors and the start line into UTF-8 lines at the end of a text file, which is
 * opened anew for each write. The folder has to exist before the first write, because opening a
 * file does not create its parents.
 */
#include "app/ErrorFile.h"

#include <QDir>
#include <QFile>

#include "kavo/common/log/LogRedaction.h"
#include "utils/log/LogRecord.h"

namespace veyrun {
namespace {
QString platformName() {
#if defined(Q_OS_WIN)
  return QStringLiteral("windows");
#elif defined(Q_OS_MACOS)
  return QStringLiteral("macos");
#else
  return QStringLiteral("linux");
#endif
}
}  // namespace

ErrorFile::ErrorFile(const QString& executableDir)
    : logFolder(QDir(executableDir).filePath(QStringLiteral("log"))) {}

QString ErrorFile::path() const {
  return QDir(logFolder).filePath(QStringLiteral("error.txt"));
}

bool ErrorFile::ensureFolder() const {
  return QDir().mkpath(logFolder);
}

bool ErrorFile::appendLine(const QString& text) const {
  QFile file(path());
  if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) return false;
  const QByteArray bytes = (text + '\n').toUtf8();
  // A short write, say 10 of 12 bytes, counts as a failure and skips the flush.
  return file.write(bytes) == bytes.size() && file.flush();
}

bool ErrorFile::appendRecord(const QString& errorText, const QDateTime& time) const {
  const LogRecord record{uncaughtTag, QStringLiteral("E"), kavo::redactSecrets(errorText), time};
  return appendLine(record.toString());
}

QString ErrorFile::startLine() {
  return QStringLiteral("Running on ") + platformName();
}

}  // namespace veyrun
