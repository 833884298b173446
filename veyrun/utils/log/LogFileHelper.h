#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include "utils/Result.h"

namespace veyrun {

enum class LogArchiveError {
  LogFolderUnavailable,  // the log folder is missing and cannot be made
  CreateFailed,          // no archive file could be made in the temporary folder
  AddFailed,             // a log file could not be read or added
  WriteFailed,           // the archive could not be written out
};

// Packs the log folder into one zip archive for upload.
class LogFileHelper {
 public:
  // A new archive "yy-MM-dd_HH-mm-ss.zip" in the temporary folder, "_1", "_2"...
  // added before ".zip" when that name is taken, so no archive is replaced. It
  // holds every file below the log folder under its relative path, taken one
  // second after the call so that lines being written reach the files. The
  // copying and packing run on a pool thread; the result comes back on the
  // caller's thread. On failure no archive is left behind.
  [[nodiscard]] static QCoro::Task<Result<QString, LogArchiveError>> zipLog();
};

}  // namespace veyrun
