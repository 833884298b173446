/*
 * Holds the export page's chosen project and format and runs one export at a time. Events change
 * the state or start an export; a start rereads the project from the store, makes a new exporter
 * and passes its reports on as exportState. While that exporter lives, store changes feed it the
 * current point count.
 */
#include "kavo/ui/file/ProjectExportBloc.h"

#include "common/database/StoreWatch.h"
#include "kavo/data/ProjectRepository.h"

namespace kavo {

// An empty field means "keep", so a chosen project can be replaced but not cleared this way.
ProjectExportState ProjectExportState::copyWith(Changes changes) const {
  ProjectExportState next = *this;
  if (changes.project) next.project = std::move(changes.project);
  if (changes.format) next.format = *changes.format;
  return next;
}

// A newer copy of the same project, renamed or with other points, therefore counts as the same
// state.
bool ProjectExportState::operator==(const ProjectExportState& other) const {
  const auto id = [](const std::optional<RtkProject>& p) {
    return p ? std::optional<QString>(p->projectId) : std::nullopt;
  };
  return id(project) == id(other.project) && format == other.format;
}

ProjectExportBloc::ProjectExportBloc(ProjectRepository& repository, ProjectExportSettings settings)
    : StateController(ProjectExportState{}),
      repository(repository),
      settings(std::move(settings)) {}

// Closed here because a base destructor could no longer reach this class's onClose.
ProjectExportBloc::~ProjectExportBloc() {
  close();
}

void ProjectExportBloc::onClose() {
  pointsWatch.reset();
  exporter.reset();
}

void ProjectExportBloc::onEvent(const ProjectExportEvent& event) {
  if (const auto* chosen = std::get_if<export_event::ProjectSelected>(&event)) {
    emitState(state().copyWith({.project = chosen->project}));
  } else if (const auto* format = std::get_if<export_event::FormatSelected>(&event)) {
    emitState(state().copyWith({.format = format->format}));
  } else {
    startExport();
  }
}

void ProjectExportBloc::startExport() {
  // A second start during an export is dropped, not queued.
  if (exporter && exporter->isExporting()) return;
  if (!state().project) return;
  // The project as stored now, so the table and photos are today's, not the dialog's copy.
  RtkProject project = *state().project;
  if (auto found = repository.findProjectById(project.projectId); found && *found) {
    project = **found;
  }
  pointsWatch.reset();
  exporter = std::make_unique<ProjectExportHelper>(project, settings);
  // Connected before start, so that no report is missed.
  connect(exporter.get(), &ProjectExportHelper::info, this, &ProjectExportBloc::exportState);
  // Any write to the stored projects or to the current project's points re-reads the point
  // count the exporter checks.
  const auto recount = [this, id = project.projectId] {
    // The exporter is the context object of both connections below, so they end with it and an old
    // export's recount cannot reach the next exporter.
    auto found = repository.findProjectById(id);
    if (exporter && found && *found) exporter->notePointCount(qsizetype((*found)->points.size()));
  };
  pointsWatch = repository.projectsChanges();
  if (pointsWatch) {
    connect(pointsWatch.get(), &veyrun::StoreWatch::fired, exporter.get(), recount);
  }
  connect(&repository, &ProjectRepository::coordPointChanged, exporter.get(), recount);
  // Not awaited: the outcome arrives as reports.
  static_cast<void>(exporter->start(state().format));
}

}  // namespace kavo
