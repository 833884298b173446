/*
 * Keeps the project list's state in step with the repository and the operator's check marks. Store
 * notices and taps both arrive as events, and onEvent answers each by emitting a changed copy of
 * the state. The constructor connects the notices first and then asks for the first load. Rows and
 * marks share the same record pointers and are matched by identity, so a reload, which makes new
 * records, has to drop the marks with the old rows.
 */
#include "kavo/ui/home/ProjectTabBloc.h"

#include <algorithm>

#include <QLoggingCategory>

#include "common/database/StoreWatch.h"
#include "kavo/data/ProjectRepository.h"
#include "utils/Overloaded.h"

namespace kavo {
namespace {

Q_LOGGING_CATEGORY(projectTabLog, "veyrun.kavo.projects")

}  // namespace

// An unset change keeps the field. The current project has two levels of optional: an empty outer
// one keeps the old project, while an outer one holding nullopt clears it. The sort type has no
// change entry and is carried over.
ProjectTabState ProjectTabState::copyWith(Changes changes) const {
  ProjectTabState next = *this;
  if (changes.currentProject) next.currentProject = std::move(*changes.currentProject);
  if (changes.projects) next.projects = std::move(*changes.projects);
  if (changes.checkedProjects) next.checkedProjects = std::move(*changes.checkedProjects);
  return next;
}

bool ProjectTabState::hasCheckedProjects() const {
  return std::any_of(checkedProjects.begin(), checkedProjects.end(),
                     [](const auto& entry) { return entry.second; });
}

bool ProjectTabState::isChecked(const ProjectRecord& record) const {
  return std::any_of(checkedProjects.begin(), checkedProjects.end(),
                     [&](const auto& entry) { return entry.first == record && entry.second; });
}

// Matches by id, not by identity, so the row stays current after a reload has replaced its record.
// A null record, or no current project, gives false.
bool ProjectTabState::isCurrent(const ProjectRecord& record) const {
  return record && currentProject && currentProject->projectId == record->projectId;
}

// Two states whose current projects share an id compare equal even if the name or the points of
// that project differ.
bool ProjectTabState::operator==(const ProjectTabState& other) const {
  const auto id = [](const std::optional<RtkProject>& p) {
    return p ? std::optional<QString>(p->projectId) : std::nullopt;
  };
  return id(currentProject) == id(other.currentProject) && sortType == other.sortType &&
         projects == other.projects && checkedProjects == other.checkedProjects;
}

ProjectTabBloc::ProjectTabBloc(ProjectRepository& repository)
    : StateController(ProjectTabState{}), repository(repository) {
  projectsWatch = repository.projectsChanges();
  // Without a watch the list still reloads on the repository's point notices.
  if (projectsWatch) {
    projectsConnection =
        QObject::connect(projectsWatch.get(), &veyrun::StoreWatch::fired,
                         bound([this](const veyrun::WatchEvent&) { add(ProjectModifyEvent{}); }));
  }
  currentConnection = QObject::connect(
      &repository, &ProjectRepository::currentProjectChanged,
      bound([this](const RtkProject& project) { add(CurrentProjectChanged{project}); }));
  // Points are written to the point list, not the project records, so their notices come
  // from the repository.
  pointsConnection =
      QObject::connect(&repository, &ProjectRepository::coordPointChanged,
                       bound([this](const RepositoryNotification&) { add(ProjectModifyEvent{}); }));
  add(ProjectTabInitialize{});
}

ProjectTabBloc::~ProjectTabBloc() {
  // Called here because once this destructor has finished, a virtual call no longer reaches this
  // class's onClose.
  close();
}

void ProjectTabBloc::onClose() {
  QObject::disconnect(projectsConnection);
  QObject::disconnect(currentConnection);
  QObject::disconnect(pointsConnection);
  projectsWatch.reset();
}

std::vector<ProjectRecord> ProjectTabBloc::loadRecords() {
  auto all = repository.allProjects();
  if (!all) {
    qCWarning(projectTabLog).noquote() << "cannot list the projects:" << all.error().detail;
    // A failed read returns the rows already shown, so the list does not go blank.
    return state().projects;
  }
  std::vector<ProjectRecord> records;
  records.reserve(all->size());
  for (const RtkProject& project : *all) records.push_back(RtkProjectExt::toProject(project));
  return records;
}

// The checked records are copied out first, since a deletion can set off notices that replace the
// marks while the loop runs. The copied pointers also keep the records alive.
void ProjectTabBloc::deleteChecked() {
  std::vector<ProjectRecord> dropped;
  for (const auto& [record, checked] : state().checkedProjects) {
    if (!checked) continue;
    dropped.push_back(record);
  }
  for (const ProjectRecord& record : dropped) {
    // The row holds only a summary, so the full project is fetched by id for the deletion. One
    // that is already gone is passed over.
    auto found = repository.findProjectById(record->projectId);
    if (found && *found) {
      if (auto removed = repository.deleteProject(**found); !removed) {
        qCWarning(projectTabLog).noquote()
            << "project" << record->projectId << "not deleted:" << removed.error().detail;
      }
    }
  }
  // The store's notices may have reloaded the rows meanwhile; drop from what is shown now.
  std::vector<ProjectRecord> rows = state().projects;
  // Compared by identity: if a reload has already replaced the rows, none match and the fresh rows
  // stay.
  std::erase_if(rows, [&](const ProjectRecord& row) {
    return std::find(dropped.begin(), dropped.end(), row) != dropped.end();
  });
  emitState(state().copyWith({.projects = std::move(rows), .checkedProjects = CheckedProjects{}}));
}

void ProjectTabBloc::onEvent(const ProjectTabEvent& event) {
  std::visit(
      veyrun::Overloaded{
          [this](const ProjectTabInitialize&) {
            auto current = repository.currentProject();
            if (!current) {
              qCWarning(projectTabLog).noquote() << "no current project:" << current.error().detail;
            }
            auto records = loadRecords();
            // When the current project cannot be read, the change holds nullopt inside a set
            // optional, so the field is cleared, and the list is still shown.
            emitState(state().copyWith(
                {.currentProject = current ? std::optional<RtkProject>(*current) : std::nullopt,
                 .projects = std::move(records)}));
          },
          [this](const ProjectSelected& e) {
            CheckedProjects marks = state().checkedProjects;
            const auto it = std::find_if(marks.begin(), marks.end(), [&](const auto& entry) {
              return entry.first == e.project;
            });
            if (it != marks.end()) {
              // An existing mark is reused in its place, so selecting a row twice leaves one
              // entry.
              it->second = true;
            } else {
              marks.emplace_back(e.project, true);
            }
            emitState(state().copyWith({.checkedProjects = std::move(marks)}));
          },
          [this](const ProjectUnSelected& e) {
            CheckedProjects marks = state().checkedProjects;
            std::erase_if(marks, [&](const auto& entry) { return entry.first == e.project; });
            emitState(state().copyWith({.checkedProjects = std::move(marks)}));
          },
          [this](const ProjectModifyEvent&) {
            auto records = loadRecords();
            emitState(state().copyWith(
                {.projects = std::move(records), .checkedProjects = CheckedProjects{}}));
          },
          [this](const ProjectDelete&) { deleteChecked(); },
          [this](const CurrentProjectChanged& e) {
            auto current = repository.currentProject();
            CheckedProjects marks = state().checkedProjects;
            // The project the repository now holds as current loses its mark, so a later delete
            // does not take it through that mark. The comparison is by id because the repository
            // returns a project, not a list record. If the read fails, the marks stay as they are.
            if (current) {
              std::erase_if(marks, [&](const auto& entry) {
                return entry.first->projectId == current->projectId;
              });
            }
            emitState(state().copyWith({.currentProject = std::optional<RtkProject>(e.project),
                                        .checkedProjects = std::move(marks)}));
          },
      },
      event);
}

}  // namespace kavo
