/*
 * Holds the select dialog's project rows and the marked index. One event loads the rows from the
 * repository, the other records a tap, and each produces a new state by copying the last.
 */
#include "kavo/ui/project/ProjectSelectBloc.h"

#include <algorithm>

#include <QLoggingCategory>

#include "kavo/data/ProjectRepository.h"

namespace kavo {
namespace {

Q_LOGGING_CATEGORY(projectSelectLog, "veyrun.kavo.projects")

}  // namespace

ProjectSelectState ProjectSelectState::copyWith(Changes changes) const {
  ProjectSelectState next = *this;
  if (changes.projects) next.projects = std::move(*changes.projects);
  // Tests presence, not the number, so row 0 counts as a selection. No value keeps the old mark,
  // so a copy cannot clear it.
  if (changes.selected) next.selected = changes.selected;
  return next;
}

bool ProjectSelectState::operator==(const ProjectSelectState& other) const {
  return selected == other.selected &&
         std::equal(projects.begin(), projects.end(), other.projects.begin(), other.projects.end(),
                    [](const RtkProject& a, const RtkProject& b) {
                      return a.projectId == b.projectId && a.name == b.name;
                    });
}

void ProjectSelectBloc::onEvent(const ProjectSelectEvent& event) {
  if (std::holds_alternative<select_event::Initialize>(event)) {
    auto all = repository.allProjects();
    if (!all) {
      qCWarning(projectSelectLog).noquote() << "cannot list the projects:" << all.error().detail;
      // A failed read leaves the rows already held in place.
      return;
    }
    emitState(state().copyWith({.projects = std::move(*all)}));
  } else if (const auto* tapped = std::get_if<select_event::SelectedPointChanged>(&event)) {
    emitState(state().copyWith({.selected = tapped->index}));
  }
}

}  // namespace kavo
