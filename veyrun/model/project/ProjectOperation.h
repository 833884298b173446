#pragma once

#include <QString>

namespace veyrun {

// What a pending local change does to a cloud project; stored as its number.
enum class ProjectOperation { Delete = 0, Update = 1 };

// "ProjectOperation.Delete" or "ProjectOperation.Update".
[[nodiscard]] inline QString projectOperationName(ProjectOperation type) {
  return type == ProjectOperation::Delete ? QStringLiteral("ProjectOperation.Delete")
                                          : QStringLiteral("ProjectOperation.Update");
}

}  // namespace veyrun
