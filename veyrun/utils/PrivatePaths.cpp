/*
 * Creates a folder or file for its owner alone, or takes group and other access away from one that
 * already exists. Both methods create first and then check the mode actually found, since a
 * creation mode has no effect on an existing path. Failures carry the path and the system's error
 * text.
 */
#include "utils/PrivatePaths.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace veyrun {
namespace {

constexpr mode_t folderMode = S_IRWXU;
constexpr mode_t fileMode = S_IRUSR | S_IWUSR;
constexpr mode_t groupAndOthers = S_IRWXG | S_IRWXO;

// Reads errno, so it has to run before another system call can overwrite it.
QString privatePathReason(const QString& path) {
  return path + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
}

}  // namespace

Result<void, PrivatePathError> PrivatePaths::makeFolder(const QString& path) {
  const QByteArray native = QFile::encodeName(path);
  // Only a missing parent is handled here; other failures, such as an existing path, are left for
  // the stat below to judge.
  if (::mkdir(native.constData(), folderMode) != 0 && errno == ENOENT) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    (void)::mkdir(native.constData(), folderMode);
  }
  struct stat status {};
  if (::stat(native.constData(), &status) != 0) {
    return failure(PrivatePathError::CreateFailed, privatePathReason(path));
  }
  if (!S_ISDIR(status.st_mode)) {
    return failure(PrivatePathError::NotAFolder, path + QStringLiteral(" is not a folder"));
  }
  if ((status.st_mode & groupAndOthers) != 0 && ::chmod(native.constData(), folderMode) != 0) {
    return failure(PrivatePathError::ModeNotChanged, privatePathReason(path));
  }
  return {};
}

Result<void, PrivatePathError> PrivatePaths::makeFile(const QString& path) {
  const QByteArray native = QFile::encodeName(path);
  // Through one descriptor, so the mode is narrowed on the very file that was opened.
  const int descriptor = ::open(native.constData(), O_RDONLY | O_CREAT | O_CLOEXEC, fileMode);
  if (descriptor < 0) return failure(PrivatePathError::CreateFailed, privatePathReason(path));
  struct stat status {};
  bool narrowed = ::fstat(descriptor, &status) == 0;
  if (narrowed && (status.st_mode & groupAndOthers) != 0) {
    // The mask only removes bits: 0644 becomes 0600, and 0444 becomes 0400.
    narrowed = ::fchmod(descriptor, status.st_mode & fileMode) == 0;
  }
  // Built before the close, which could change the errno that the failure text reads.
  const Result<void, PrivatePathError> result =
      narrowed ? Result<void, PrivatePathError>()
               : failure(PrivatePathError::ModeNotChanged, privatePathReason(path));
  ::close(descriptor);
  return result;
}

}  // namespace veyrun
