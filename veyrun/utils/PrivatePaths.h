#pragma once

#include <QString>

#include "utils/Result.h"

namespace veyrun {

enum class PrivatePathError {
  CreateFailed,   // the folder or file could not be made
  NotAFolder,     // something else is in the folder's place
  ModeNotChanged  // it exists, but its mode could not be narrowed
};

// Folders and files only their owner may read: the app's data holds the scanners' Wi-Fi
// passwords and the user's projects.
class PrivatePaths {
 public:
  // Makes the folder (missing parents with the default mode) with mode 0700, or narrows
  // an existing one to 0700.
  [[nodiscard]] static Result<void, PrivatePathError> makeFolder(const QString& path);
  // Makes an empty file with mode 0600, or narrows an existing one to 0600; the content of
  // an existing file is left alone.
  [[nodiscard]] static Result<void, PrivatePathError> makeFile(const QString& path);
};

}  // namespace veyrun
