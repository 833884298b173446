/*
 * Loads one project into display texts, tracks whether it is the current one, and applies it on
 * request. The constructor only subscribes to the repository; the texts arrive with the Initialize
 * event. Applying does not touch the state directly: the current flag follows the repository's
 * change signal, which is turned into an event of its own.
 */
#include "kavo/ui/project/ProjectDetailBloc.h"

#include <QLoggingCategory>

#include "kavo/data/ProjectRepository.h"

namespace kavo {
namespace {

Q_LOGGING_CATEGORY(projectDetailLog, "veyrun.kavo.projects")

}  // namespace

// The flag must be given each time, while an absent change keeps its old text.
ProjectDetailState ProjectDetailState::copyWith(bool current, Changes changes) const {
  ProjectDetailState next = *this;
  next.isCurrentProject = current;
  if (changes.projectName) next.projectName = std::move(*changes.projectName);
  if (changes.workerName) next.workerName = std::move(*changes.workerName);
  if (changes.description) next.description = std::move(*changes.description);
  if (changes.createdAt) next.createdAt = std::move(*changes.createdAt);
  if (changes.coordinateSystemId) next.coordinateSystemId = std::move(*changes.coordinateSystemId);
  return next;
}

ProjectDetailState ProjectDetailState::copyWith(bool current) const {
  return copyWith(current, Changes{});
}

ProjectDetailBloc::ProjectDetailBloc(ProjectRepository& repository, QString projectId)
    : StateController(ProjectDetailState{}),
      repository(repository),
      projectId(std::move(projectId)) {
  // The signal is fed in as an event, so this change of state goes through onEvent like the
  // others.
  currentConnection =
      QObject::connect(&repository, &ProjectRepository::currentProjectChanged,
                       bound([this](const RtkProject& project) {
                         add(detail_event::CurrentProjectChanged{project.projectId});
                       }));
}

void ProjectDetailBloc::onClose() {
  QObject::disconnect(currentConnection);
}

void ProjectDetailBloc::initialize() {
  std::optional<RtkProject> project;
  // Stays true for an empty id, which stands for the current project itself.
  bool current = true;
  if (projectId.isEmpty()) {
    if (auto held = repository.currentProject()) project = *held;
  } else {
    // The result has two layers: the outer one fails when the read fails, the inner one is empty
    // when no project has this id. Only the first is logged.
    auto found = repository.findProjectById(projectId);
    if (found && *found) project = **found;
    if (!found)
      qCWarning(projectDetailLog).noquote() << "cannot read the project:" << found.error().detail;
    auto held = repository.currentProject();
    current = held && held->projectId == projectId;
  }
  // Without a project the state stays as it was; from the defaults that means empty texts and a
  // current flag of true, so applying is not offered.
  if (!project) return;
  // A project without a worker or coordinate system passes no value, which leaves the previous
  // text in place, empty on the first load.
  emitState(state().copyWith(
      current, {.projectName = project->name,
                .workerName = project->worker ? std::optional(project->worker->name) : std::nullopt,
                .description = project->description,
                .createdAt = project->createdAt.toLocalTime().toString(
                    QStringLiteral("yyyy.MM.dd HH:mm:ss")),
                .coordinateSystemId = project->coordinateSystem
                                          ? std::optional(project->coordinateSystem->id)
                                          : std::nullopt}));
}

void ProjectDetailBloc::onEvent(const ProjectDetailEvent& event) {
  if (std::holds_alternative<detail_event::Initialize>(event)) {
    initialize();
  } else if (std::holds_alternative<detail_event::ApplyProject>(event)) {
    // Read again by id, so what is applied is the stored project as it is now, not the texts
    // loaded earlier.
    auto found = repository.findProjectById(projectId);
    if (!found || !*found) return;  // gone meanwhile: nothing to apply
    if (auto applied = repository.applyProject(**found); !applied) {
      qCWarning(projectDetailLog).noquote()
          << "cannot apply the project:" << applied.error().detail;
    }
  } else if (const auto* changed = std::get_if<detail_event::CurrentProjectChanged>(&event)) {
    // Only the flag moves: on the page of project "a", a change to "b" gives false and a change
    // back to "a" gives true.
    emitState(state().copyWith(changed->projectId == projectId));
  }
}

}  // namespace kavo
