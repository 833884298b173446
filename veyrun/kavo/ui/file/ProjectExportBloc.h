#pragma once

#include <memory>
#include <optional>
#include <variant>

#include <QObject>

#include "kavo/data/Schemas.h"
#include "kavo/ui/common/StateController.h"
#include "kavo/ui/file/ExportInfo.h"
#include "kavo/ui/file/ProjectExportHelper.h"

namespace veyrun {
class StoreWatch;
}

namespace kavo {

class ProjectRepository;

struct ProjectExportState {
  std::optional<RtkProject> project = {};
  ExportFormat format = ExportFormat::all;

  struct Changes {
    std::optional<RtkProject> project = {};
    std::optional<ExportFormat> format = {};
  };
  [[nodiscard]] ProjectExportState copyWith(Changes changes) const;
  // The project by id.
  bool operator==(const ProjectExportState& other) const;
};

namespace export_event {
struct ProjectSelected {
  RtkProject project;
};
struct FormatSelected {
  ExportFormat format = ExportFormat::all;
};
struct StartExport {};
}  // namespace export_event
using ProjectExportEvent = std::variant<export_event::ProjectSelected, export_event::FormatSelected,
                                        export_event::StartExport>;

// The export page: the chosen project and format, and a new exporter for every export whose
// reports it passes on. UI thread only.
class ProjectExportBloc : public QObject,
                          public StateController<ProjectExportState, ProjectExportEvent> {
  Q_OBJECT

 public:
  explicit ProjectExportBloc(
      ProjectRepository& repository,
      ProjectExportSettings settings = ProjectExportSettings::fromAppFolders());
  ~ProjectExportBloc() override;

  [[nodiscard]] const ProjectExportHelper* currentExport() const { return exporter.get(); }

 signals:
  // Every report of the current export, in order (`exportState`).
  void exportState(const kavo::ExportInfo& report);

 protected:
  void onEvent(const ProjectExportEvent& event) override;
  void onClose() override;

 private:
  void startExport();

  ProjectRepository& repository;
  ProjectExportSettings settings;
  std::unique_ptr<ProjectExportHelper> exporter;
  std::unique_ptr<veyrun::StoreWatch> pointsWatch;
};

}  // namespace kavo
