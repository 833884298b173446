#pragma once

#include <QString>

#include "utils/Result.h"

namespace veyrun {

enum class FileUtilsError { CannotCreateDir };

// Folder helpers.
class FileUtils {
 public:
  // The folder at `path`, made with its missing parents when absent. Fails when the path is
  // empty, names something that is not a folder, or cannot be created.
  [[nodiscard]] static Result<QString, FileUtilsError> getOrCreateDir(const QString& path);
};

}  // namespace veyrun
