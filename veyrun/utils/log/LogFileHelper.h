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

// Whether an archive lists the log folder's folders as entries of their own.
enum class FolderEntries { omit, include };

// Packs the log folder into one zip archive, for upload or for the user.
class LogFileHelper {
 public:
  // A new archive "yy-MM-dd_HH-mm-ss.zip" in `folder` (made when missing), "_1",
  // "_2"... added before ".zip" when that name is taken, so no archive is
  // replaced. It holds every regular file below the log folder under its
  // relative path ("/"-separated, Deflate), with each folder as an entry ending
  // in "/" when asked; symbolic links are left out, so nothing from outside the
  // folder gets in. The files are taken one second after the call so that lines
  // being written reach them. Copying and packing run on a pool thread; the
  // result comes back on the caller's thread. On failure no archive is left.
  [[nodiscard]] static QCoro::Task<Result<QString, LogArchiveError>> zipLogTo(
      QString folder, FolderEntries folderEntries);
  // The upload archive: in the temporary folder, files only.
  [[nodiscard]] static QCoro::Task<Result<QString, LogArchiveError>> zipLog();
  // What killed runs left in `folder`: part files of archives, empty archives an older
  // release named before writing them, and the copies of log files staged for packing
  // (in the temporary folder). Run at start, before any archive is made; the count removed.
  static int removeLeftovers(const QString& folder);
};

}  // namespace veyrun
