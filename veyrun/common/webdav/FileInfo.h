#pragma once

#include <optional>

#include <QDateTime>
#include <QString>

namespace veyrun {

// One entry of a folder listing of the scanner's file service. Times are UTC.
struct FileInfo {
  // From the service root: the folder's path with "/" at both ends, the
  // decoded name, and a closing "/" for a folder.
  QString path;
  // Length in bytes as decimal text; "0" for a folder or without a length.
  QString size;
  // The last-modified time (UTC) as "yyyy-MM-dd HH:mm:ss.zzz", or "null".
  QString modificationTime;
  // The creation date, else the last-modified time (UTC).
  QDateTime creationTime;
  QString contentType;
  // The last-modified time itself (UTC), when the service gave one.
  std::optional<QDateTime> lastModified;

  [[nodiscard]] bool isDirectory() const { return path.endsWith('/'); }
  [[nodiscard]] QString name() const;
  [[nodiscard]] QString toString() const;

  // The text form of a time in this record.
  [[nodiscard]] static QString timeText(const QDateTime& time);

  bool operator==(const FileInfo&) const = default;
};

}  // namespace veyrun
