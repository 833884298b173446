#pragma once

#include <atomic>
#include <functional>
#include <memory>

#include <QString>

#include <tl/expected.hpp>

#include "kavo/data/Schemas.h"
#include "kavo/ui/file/ExportInfo.h"
#include "kavo/ui/file/ProjectArchiveContent.h"

namespace kavo {

// What the worker needs for one archive; copies only, it runs on its own thread.
struct ProjectArchiveJob {
  RtkProject project;
  ExportFormat format = ExportFormat::all;
  QString archivePath;  // the final name
  QString partPath;     // the name written until the archive is complete
  QString temporary;    // where the working folder is made
  QString stamp;        // names the working folder
  int compressionLevel = 6;
  // The project's point count as the store holds it now; read during the photo pass.
  std::shared_ptr<const std::atomic<qsizetype>> livePointCount;
  std::shared_ptr<const std::atomic<bool>> cancelled;
};

// Writes the archive of steps "project_info.json" to the photos: the working folder as a
// private temporary folder, every entry Deflate with its file's time and mode, then closes
// the archive and renames it onto the final name. `report` gets the `exporting` reports in
// order. On failure the partial archive and the working folder are gone and the error's text
// is returned. Blocking: call it on a worker thread.
[[nodiscard]] tl::expected<void, QString> writeProjectArchive(
    const ProjectArchiveJob& job, const std::function<void(const ExportInfo&)>& report);

}  // namespace kavo
