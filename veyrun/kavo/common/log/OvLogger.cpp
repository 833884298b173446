#include "kavo/common/log/OvLogger.h"

#include <atomic>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include "kavo/common/log/OvLogWriter.h"

namespace kavo {
namespace {
struct SupportFolder {
  std::mutex mutex;
  QString dir;
  std::atomic<std::uint64_t> generation{0};
};
SupportFolder& supportFolder() {
  static SupportFolder folder;
  return folder;
}

QString systemError(const QString& path) {
  return path + ": " + qt_error_string(errno);
}

// A write may take fewer bytes than asked; only a failure or no progress ends it.
bool writeAll(int fd, QByteArrayView bytes) {
  while (!bytes.isEmpty()) {
    const ssize_t written = ::write(fd, bytes.data(), static_cast<size_t>(bytes.size()));
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes = bytes.sliced(written);
  }
  return true;
}

// A long batch goes out in pieces of about this size, which stay in the
// core's cache between the lines and the write.
constexpr qsizetype bufferLimit = 32 * 1024;
}  // namespace

void OvLogger::setAppSupportDir(const QString& dir) {
  SupportFolder& folder = supportFolder();
  {
    std::lock_guard guard(folder.mutex);
    if (folder.dir == dir) return;
  }
  // Lines already queued belong to the folder they were logged for.
  OvLogWriter::flushAll();
  {
    std::lock_guard guard(folder.mutex);
    folder.dir = dir;
  }
  ++folder.generation;
}

QString OvLogger::appSupportDir() {
  SupportFolder& folder = supportFolder();
  std::lock_guard guard(folder.mutex);
  if (folder.dir.isEmpty()) {
    folder.dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
  }
  return folder.dir;
}

std::uint64_t OvLogger::appSupportGeneration() {
  return supportFolder().generation.load();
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
  const auto dir = getLogDir();
  if (!dir) return dir;
  for (int index = 0; index < ringSize; ++index) {
    const QFileInfo info(QDir(*dir).filePath(logFileName(tag, index)));
    if (!info.exists()) return createLogFile(*dir, tag, index);
    if (info.size() < fullFileSize) return info.filePath();
  }
  return createLogFile(*dir, tag, 0);
}

QString OvLogger::logFileName(const QString& tag, int index) {
  return tag + '_' + QString::number(index) + QStringLiteral(".txt");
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

LogRingFile::LogRingFile(QString tag) : tag(std::move(tag)) {
  // A line never makes the buffer grow again once it has been through a batch.
  buffer.reserve(bufferLimit + 4096);
}

LogRingFile::~LogRingFile() {
  static_cast<void>(flush());
  close();
}

veyrun::Result<void, LogFileError> LogRingFile::append(QByteArrayView line) {
  veyrun::Result<void, LogFileError> earlier;
  if (fd < 0 || size + buffer.size() >= OvLogger::fullFileSize ||
      generation != OvLogger::appSupportGeneration()) {
    earlier = flush();
    close();
    if (auto opened = open(); !opened) return opened;
  }
  const qsizetype end = buffer.size();
  buffer.resize(end + line.size());
  std::memcpy(buffer.data() + end, line.data(), std::size_t(line.size()));
  if (buffer.size() >= bufferLimit) return flush();
  return earlier;
}

veyrun::Result<void, LogFileError> LogRingFile::flush() {
  if (buffer.isEmpty()) return {};
  const qsizetype bytes = buffer.size();
  const bool written = fd >= 0 && writeAll(fd, buffer);
  buffer.resize(0);  // keeps its room for the next lines
  if (!written) {
    const QString detail = fd < 0 ? path + ": not open" : systemError(path);
    close();
    return veyrun::failure(LogFileError::WriteFailed, detail);
  }
  size += bytes;
  return {};
}

void LogRingFile::check() {
  if (fd < 0) return;  // the next line walks the ring anyway
  static_cast<void>(flush());
  const auto chosen = OvLogger::getLogFile(tag);
  struct stat onDisk {};
  struct stat opened {};
  if (!chosen || *chosen != path || ::stat(QFile::encodeName(path).constData(), &onDisk) != 0 ||
      ::fstat(fd, &opened) != 0 || onDisk.st_dev != opened.st_dev ||
      onDisk.st_ino != opened.st_ino) {
    close();
    return;
  }
  size = onDisk.st_size;
}

veyrun::Result<void, LogFileError> LogRingFile::open() {
  // Read before the walk: a change during it is seen by the next check.
  const std::uint64_t folderGeneration = OvLogger::appSupportGeneration();
  const auto chosen = OvLogger::getLogFile(tag);
  if (!chosen) return tl::unexpected(chosen.error());
  const int opened = ::open(QFile::encodeName(*chosen).constData(),
                            O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
  if (opened < 0) return veyrun::failure(LogFileError::WriteFailed, systemError(*chosen));
  struct stat info {};
  if (::fstat(opened, &info) != 0) {
    const QString detail = systemError(*chosen);
    ::close(opened);
    return veyrun::failure(LogFileError::WriteFailed, detail);
  }
  fd = opened;
  path = *chosen;
  generation = folderGeneration;
  size = info.st_size;
  return {};
}

void LogRingFile::close() {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

}  // namespace kavo
