#pragma once

#include <optional>

#include <QString>

namespace veyrun {

// Where "oriented.txt" goes inside a project folder the scanner reported.
struct OrientedFileTarget {
  QString folder;  // "/" + the folder's segments joined with "/"
  QString file;    // folder + "/oriented.txt"

  // Empty segments are dropped; ".", "..", a backslash or a control character refuse the
  // path, and so does a path without a segment, so the file can only land in that folder.
  [[nodiscard]] static std::optional<OrientedFileTarget> of(const QString& projectPath);
};

}  // namespace veyrun
