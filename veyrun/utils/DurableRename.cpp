/*
 * Replaces a file by sync, rename and folder sync, in that order: renaming before the bytes are on
 * disk could leave the new name on incomplete content after a power cut.
 */
#include "utils/DurableRename.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

#include <QFile>
#include <QFileInfo>

namespace veyrun {

bool syncPath(const QString& path) {
  const QByteArray native = QFile::encodeName(path);
  const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool synced = ::fsync(fd) == 0;
  ::close(fd);
  return synced;
}

bool replaceDurably(const QString& from, const QString& to) {
  if (!syncPath(from)) return false;
  if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0) {
    return false;
  }
  // False here means the new file is already in place, but its name may not survive a power cut.
  return syncPath(QFileInfo(to).absolutePath());
}

}  // namespace veyrun
