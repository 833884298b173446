#pragma once

#include <vector>

#include <QByteArray>
#include <QString>

#include "common/webdav/DavError.h"
#include "common/webdav/FileInfo.h"

namespace veyrun {

// Reads a PROPFIND (depth 1) multistatus into the listed folder's entries.
// Elements are matched by namespace, whatever their prefixes; only the
// propstat whose status contains "200" counts. The first response is the
// folder itself and must be a collection. No DTD or entity is resolved: a
// document with a DTD is refused. Entries whose decoded name could not be a
// real file ("", ".", "..", "/", control characters or line separators) are dropped.
class MultistatusParser {
 public:
  // Elements nested deeper than this refuse the document. A listing needs six levels
  // (multistatus, response, propstat, prop, resourcetype, collection); the rest is room for
  // the properties some servers add.
  static constexpr int maxDepth = 32;

  // folderPath: the listed folder with "/" at both ends.
  [[nodiscard]] static DavResult<std::vector<FileInfo>> parse(const QByteArray& body,
                                                              const QString& folderPath);
  // An HTTP date (RFC 1123) or an ISO 8601 date, in UTC; invalid when neither.
  [[nodiscard]] static QDateTime parseDate(const QString& text);
};

}  // namespace veyrun
