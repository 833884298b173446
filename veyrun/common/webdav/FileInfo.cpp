/*
 * Takes an entry's name from its path and writes the record and its times out as text.
 */
#include "common/webdav/FileInfo.h"

namespace veyrun {

QString FileInfo::name() const {
  QString trimmed = path;
  // A folder's path ends in "/", so its last section would be empty; "/a/b/" is cut to "/a/b" and
  // gives "b".
  if (trimmed.endsWith('/')) trimmed.chop(1);
  return trimmed.section('/', -1);
}

QString FileInfo::timeText(const QDateTime& time) {
  return time.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}

QString FileInfo::toString() const {
  return QStringLiteral("FileInfo{name: ") + name() + QStringLiteral(", isDirectory: ") +
         (isDirectory() ? QStringLiteral("true") : QStringLiteral("false")) +
         QStringLiteral(" ,path: ") + path + QStringLiteral(", size: ") + size +
         QStringLiteral(", modificationTime: ") + modificationTime +
         QStringLiteral(", creationTime: ") + timeText(creationTime) +
         QStringLiteral(", contentType: ") + contentType + '}';
}

}  // namespace veyrun
