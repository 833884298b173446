/*
 * Keeps the selection and its flags in one State that each change replaces as a whole, so
 * listeners get one signal with all values in agreement. The total lies outside that state:
 * setTotal sends no signal and has to run before toggle can judge whether everything is selected.
 */
#include "ui/projectList/MultiProjectSelectController.h"

namespace veyrun {

MultiProjectSelectController::MultiProjectSelectController(QObject* parent) : QObject(parent) {}

void MultiProjectSelectController::setState(State next) {
  if (next == state) return;
  state = std::move(next);
  emit stateChanged();
}

void MultiProjectSelectController::enter() {
  setState({.selectedIds = {}, .isSelecting = true, .isAllSelected = false});
}

void MultiProjectSelectController::exit() {
  setState({.selectedIds = {}, .isSelecting = false, .isAllSelected = false});
}

void MultiProjectSelectController::toggle(const QString& projectId) {
  State next = state;
  if (!next.selectedIds.removeOne(projectId)) next.selectedIds.append(projectId);
  // With a total of 3, ticking the third id turns this on and unticking one turns it off.
  next.isAllSelected = totalCount == next.selectedIds.size();
  setState(std::move(next));
}

void MultiProjectSelectController::toggleSelectAll(const QStringList& projectIds) {
  State next = state;
  next.isAllSelected = !next.isAllSelected;
  next.selectedIds = next.isAllSelected ? projectIds : QStringList();
  setState(std::move(next));
}

bool MultiProjectSelectController::isChecked(const QString& projectId) const {
  return state.selectedIds.contains(projectId);
}

}  // namespace veyrun
