#pragma once

#include <QByteArray>
#include <QString>

#include "slam/src/gcp/GcpData.h"
#include "utils/Result.h"

namespace veyrun {

enum class GcpFileErrorCode { notUtf8, badHeader, badIndex, badCoordinate };
template <class T>
using GcpFileResult = Result<T, GcpFileErrorCode>;

// The control-point file "oriented_gcp.txt": UTF-8 lines ended by "\n", fields separated by
// one tab. Line 1 holds projection, projection name and coordinate type; every further line
// one point: index (at least 4 digits), x, y, z, time, name.
class GcpFile {
 public:
  static constexpr const char* fileName = "oriented_gcp.txt";

  // The file's data; an empty file is the empty data. A trailing CR of a line is no part of
  // any field. Fails on bytes that are not UTF-8, a first line of fewer than three fields, an
  // index that is no 64-bit integer or a coordinate that is no finite number.
  [[nodiscard]] static GcpFileResult<GcpData> parse(const QByteArray& bytes);
  // The whole file; tabs and line breaks inside texts become blanks, so every field stays in
  // its place.
  [[nodiscard]] static QByteArray serialize(const GcpData& data);
};

}  // namespace veyrun
