#pragma once

#include <atomic>
#include <chrono>
#include <memory>

#include <QObject>
#include <QString>
#include <QThread>

#include <qcoro/qcorotask.h>

#include "kavo/data/Schemas.h"
#include "kavo/ui/file/ExportInfo.h"
#include "kavo/ui/file/ProjectArchiveContent.h"
#include "utils/OwnedTask.h"

namespace kavo {

// The pauses of an export; tests and the benchmark shorten them.
struct ProjectExportTimings {
  std::chrono::microseconds afterStart{500};
  // Also keeps the names of two exports in a row apart: the name has whole seconds.
  std::chrono::milliseconds afterCreate{1000};
  std::chrono::milliseconds beforeError{1000};
};

struct ProjectExportSettings {
  QString documents;  // the archive goes to "<documents>/Export/Project"
  QString temporary;  // the working folder is made here
  ProjectExportTimings timings = {};
  int compressionLevel = 6;
  // The process's documents and temporary folders.
  [[nodiscard]] static ProjectExportSettings fromAppFolders();
};

// Writes one project into "KAVO_yy-MM-dd_HH-mm-ss.zip" and reports its progress on `info`.
// One exporter serves one export. The files are written and compressed on a worker thread of
// its own; the reports arrive on the exporter's (UI) thread in order. Destroying the exporter
// cancels a running export and waits for the worker.
class ProjectExportHelper : public QObject, public veyrun::TaskOwner {
  Q_OBJECT

 public:
  explicit ProjectExportHelper(
      RtkProject project, ProjectExportSettings settings = ProjectExportSettings::fromAppFolders(),
      QObject* parent = nullptr);
  ~ProjectExportHelper() override;

  // What killed exports left: archives' part files in the export folder and working folders in
  // the temporary one. Run at start, before any export; the count removed.
  static int removeLeftovers(const ProjectExportSettings& settings);

  [[nodiscard]] ExportState state() const { return current; }
  [[nodiscard]] bool isExporting() const { return current == ExportState::exporting; }
  void setInfo(const ExportInfo& report);

  // Runs the export; success and failure come only as reports, ending with `end` (the
  // archive's full path) or `error` (its text). Completes after the last report.
  veyrun::OwnedTask<> start(ExportFormat format);

  // The project's point count as the store holds it now (any thread). A count that differs
  // from the exported project's before its photos are all added ends the export with `error`.
  void notePointCount(qsizetype count);

 signals:
  void info(const kavo::ExportInfo& report);

 private:
  veyrun::OwnedTask<> fail(QString text);

  RtkProject project;
  ProjectExportSettings settings;
  ExportState current = ExportState::init;
  std::shared_ptr<std::atomic<qsizetype>> livePointCount;
  std::shared_ptr<std::atomic<bool>> cancelled = std::make_shared<std::atomic<bool>>(false);
  std::unique_ptr<QThread> worker;
};

}  // namespace kavo
