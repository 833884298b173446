#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include "kavo/ui/file/ExportInfo.h"
#include "utils/OwnedTask.h"

namespace veyrun {

// Writes one archive of the app's log folder into the documents folder.
class LogExportHelper : public TaskOwner {
 public:
  // "<documents>/Export/VEYRUN/Log", where the archives go.
  [[nodiscard]] static QString exportFolder();

  // Writes "yy-MM-dd_HH-mm-ss.zip" there (a suffix before ".zip" when that
  // name is taken) with the log folder's files and folders; yields `end` with
  // the archive's path, or `error` with the error's text and no archive left.
  [[nodiscard]] OwnedTask<kavo::ExportInfo> start();
};

}  // namespace veyrun
