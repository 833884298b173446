#include "kavo/common/log/OvLogger.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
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
  std::lock_guard guard(dirMutex);
  supportDir() = dir;
}

QString OvLogger::appSupportDir() {
  std::lock_guard guard(dirMutex);
  if (supportDir().isEmpty()) {
    supportDir() = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
  }
  return supportDir();
}

std::mutex& OvLogger::lock() {
  static std::mutex mutex;
  return mutex;
}

veyrun::Result<QString, LogFileError> OvLogger::getLogDir() {
  const QString dir = QDir(appSupportDir()).filePath(QStringLiteral("log"));
  // One query when the folder is there, as it is for all but the first line.
  if (QFileInfo(dir).isDir()) return dir;
  if (!QDir().mkpath(dir) || !QFileInfo(dir).isDir()) {
    return veyrun::failure(LogFileError::FolderUnavailable, dir);
  }
  return dir;
}

veyrun::Result<QString, LogFileError> OvLogger::getLogFile(const QString& tag) {
  std::lock_guard guard(lock());
  return chooseLogFile(tag);
}

veyrun::Result<void, LogFileError> OvLogger::appendToLog(const QString& tag,
                                                         const QByteArray& bytes) {
  std::lock_guard guard(lock());
  const auto path = chooseLogFile(tag);
  if (!path) return tl::unexpected(path.error());
  // Unbuffered, so the line is one write and is on disk when this returns.
  QFile file(*path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) {
    return veyrun::failure(LogFileError::WriteFailed, *path + ": " + file.errorString());
  }
  if (file.write(bytes) != bytes.size()) {
    return veyrun::failure(LogFileError::WriteFailed, *path + ": " + file.errorString());
  }
  return {};
}

QString OvLogger::logFileName(const QString& tag, int index) {
  return tag + '_' + QString::number(index) + QStringLiteral(".txt");
}

veyrun::Result<QString, LogFileError> OvLogger::chooseLogFile(const QString& tag) {
  const auto dir = getLogDir();
  if (!dir) return dir;
  for (int index = 0; index < ringSize; ++index) {
    const QFileInfo info(QDir(*dir).filePath(logFileName(tag, index)));
    if (!info.exists()) return createLogFile(*dir, tag, index);
    if (info.size() < fullFileSize) return info.filePath();
  }
  return createLogFile(*dir, tag, 0);
}

veyrun::Result<QString, LogFileError> OvLogger::createLogFile(const QString& dir,
                                                              const QString& tag, int index) {
  const QString path = QDir(dir).filePath(logFileName(tag, index));
  QFile file(path);
  if (file.exists()) {
    // The next append creates it again, empty.
    if (!file.remove()) {
      return veyrun::failure(LogFileError::RotationFailed, path + ": " + file.errorString());
    }
  } else if (!QDir().mkpath(dir) || !file.open(QIODevice::WriteOnly)) {
    return veyrun::failure(LogFileError::RotationFailed, path + ": " + file.errorString());
  }
  file.close();
  // For index 4 this is index 5, which the ring never writes; a failure to
  // remove it costs nothing but disk space.
  QFile::remove(QDir(dir).filePath(logFileName(tag, index + 1)));
  return path;
}

}  // namespace kavo
