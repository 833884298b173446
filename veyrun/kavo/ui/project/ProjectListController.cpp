/*
 * Shows the project list to QML as a flat model and turns row taps into bloc events, navigation or
 * a delete dialog. Each bloc state is copied whole into the model before the controller signals a
 * change, so the rows and the totals agree when QML reads them. Row numbers from QML are resolved
 * against the bloc's state.
 */
#include "kavo/ui/project/ProjectListController.h"

#include "kavo/generated/l10n/S.h"
#include "kavo/ui/common/ModalLayer.h"
#include "route/Navigator.h"

namespace kavo {

void ProjectListModel::setState(const ProjectTabState& state) {
  // The old rows must stay in place until the reset has begun, so the assignment sits between the
  // two calls.
  beginResetModel();
  shown = state;
  endResetModel();
}

int ProjectListModel::rowCount(const QModelIndex& parent) const {
  // A valid parent is a row, and rows have no children in a flat list.
  return parent.isValid() ? 0 : int(shown.projects.size());
}

QVariant ProjectListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const ProjectRecord& record = shown.projects[size_t(index.row())];
  switch (role) {
    case nameRole:
      return record->name;
    case pointTextRole:
      return l10n::S::current().pointTotal() + QLatin1Char(' ') +
             QString::number(record->pointCount);
    case timeTextRole:
      return record->createdAt.toString(QStringLiteral("yyyy.MM.dd HH:mm"));
    case currentRole:
      return shown.isCurrent(record);
    case checkedRole:
      return shown.isChecked(record);
    default:
      return {};
  }
}

QHash<int, QByteArray> ProjectListModel::roleNames() const {
  return {{nameRole, "name"},
          {pointTextRole, "pointText"},
          {timeTextRole, "timeText"},
          {currentRole, "isCurrent"},
          {checkedRole, "isChecked"}};
}

ProjectListController::ProjectListController(ProjectRepository& repository, ModalLayer& modal,
                                             veyrun::Navigator& navigator, QObject* parent)
    : QObject(parent), bloc(repository), modal(modal), navigator(navigator), model(this) {
  // The listener covers later states, so the one the bloc already holds is copied here.
  model.setState(bloc.state());
  listening = bloc.listenState([this](const ProjectTabState& state) {
    model.setState(state);
    emit changed();
  });
}

ProjectListController::~ProjectListController() {
  bloc.close();
}

ProjectRecord ProjectListController::at(int row) const {
  const auto& projects = bloc.state().projects;
  // The sign is tested before the cast, since -1 as size_t would be huge. With three projects,
  // rows 0 to 2 give a record and -1 or 3 gives null.
  return row >= 0 && size_t(row) < projects.size() ? projects[size_t(row)] : nullptr;
}

void ProjectListController::toggleCheck(int row) {
  const ProjectRecord record = at(row);
  // The current project cannot be ticked here, which keeps a tap from marking it for deletion.
  if (!record || bloc.state().isCurrent(record)) return;
  if (bloc.state().isChecked(record)) {
    bloc.add(ProjectUnSelected{record});
  } else {
    bloc.add(ProjectSelected{record});
  }
}

void ProjectListController::open(int row) {
  if (const ProjectRecord record = at(row)) {
    navigator.pushNamed(QStringLiteral("/ProjectDetailPage"),
                        QVariantMap{{QStringLiteral("projectId"), record->projectId}});
  }
}

void ProjectListController::askDelete() {
  if (!hasChecked()) return;
  // The delete event carries no rows, so what goes is whatever is checked on confirming, not on
  // asking.
  showMessageDialog(modal, l10n::S::current().deleteProject(),
                    [this, life = QPointer<ProjectListController>(this)] {
                      if (life) bloc.add(ProjectDelete{});
                      modal.close();
                    });
}

}  // namespace kavo
