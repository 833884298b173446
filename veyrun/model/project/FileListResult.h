#pragma once

#include <QJsonArray>
#include <QtGlobal>

namespace veyrun {

// What reading one folder of a project gives: the bytes and the number of files below it, and
// its entries as ProjectFile maps.
struct FileListResult {
  qint64 size = 0;
  qint64 fileNum = 0;
  QJsonArray fileList;

  bool operator==(const FileListResult&) const = default;
};

}  // namespace veyrun
