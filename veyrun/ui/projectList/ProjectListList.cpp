/*
 * Presents a list of project records to a QML view as a flat model and turns taps on its cards
 * into callbacks or selection changes. The owner pushes whole lists in through setProjects, while
 * the checked state stays in the shared selection object and is read on demand. That object's
 * stateChanged signal drives selectionChanged, which tells the view to read the marks again. Card
 * actions take a row number, look it up through at, and do nothing if the row is gone.
 */
#include "ui/projectList/ProjectListList.h"

#include "ui/projectList/MultiProjectSelectController.h"
#include "ui/projectList/ProjectTexts.h"
#include "utils/log/LogUtils.h"

namespace veyrun {

ProjectListList::ProjectListList(MultiProjectSelectController& select,
                                 ProjectListCallbacks callbacks, QObject* parent)
    : QAbstractListModel(parent), select(select), callbacks(std::move(callbacks)) {
  connect(&select, &MultiProjectSelectController::stateChanged, this,
          &ProjectListList::selectionChanged);
  // Starting value for selectionChanged, so deleteModeChanged fires on a real switch and not on
  // the first selection signal.
  wasDeleteMode = select.isSelecting();
}

int ProjectListList::rowCount(const QModelIndex& parent) const {
  // A valid parent is a card, and cards have no children.
  return parent.isValid() ? 0 : int(shown.size());
}

QHash<int, QByteArray> ProjectListList::roleNames() const {
  return {{projectIdRole, "projectId"}, {titleRole, "title"},          {sizeTextRole, "sizeText"},
          {sortieIdRole, "sortieId"},   {timeTextRole, "timeText"},    {deviceSnRole, "deviceSn"},
          {canModifyRole, "canModify"}, {isSelectedRole, "isSelected"}};
}

QVariant ProjectListList::data(const QModelIndex& index, int role) const {
  const Project* project = at(index.row());
  if (!project) return {};
  switch (role) {
    case projectIdRole:
      return project->projectId();
    case titleRole:
      return projectTexts::cardTitle(project->projectId(), project->name());
    case sizeTextRole:
      return projectTexts::sizeText(project->size());
    case sortieIdRole:
      return project->sortieId();
    case timeTextRole:
      return projectTexts::cardTimeText(project->projectCreatedAt());
    case deviceSnRole:
      return project->deviceSn();
    case canModifyRole:
      return isConnectingCurrentDevice(*project);
    case isSelectedRole:
      return select.isChecked(project->projectId());
    default:
      return {};
  }
}

void ProjectListList::setProjects(std::vector<Project> next) {
  beginResetModel();
  // Compared before the move replaces the old rows. Swapping 3 projects for 3 others resets the
  // model but emits no countChanged.
  const bool countChanges = next.size() != shown.size();
  shown = std::move(next);
  endResetModel();
  if (countChanges) emit countChanged();
}

bool ProjectListList::isDeleteMode() const {
  return select.isSelecting();
}

QString ProjectListList::emptyText() const {
  return projectTexts::text("projectListNoneProjects", QStringLiteral("None Available"));
}

QString ProjectListList::deleteText() const {
  return projectTexts::text("projectListProjectDelete", QStringLiteral("Delete"));
}

QString ProjectListList::modifyText() const {
  return projectTexts::text("projectListProjectUpdateName", QStringLiteral("Modify"));
}

bool ProjectListList::isConnectingCurrentDevice(const Project& project) const {
  const std::optional<QString> sn = callbacks.currentSn ? callbacks.currentSn() : std::nullopt;
  // Without a current serial nothing matches, not even a project whose own serial is empty.
  return sn && *sn == project.deviceSn();
}

const Project* ProjectListList::at(int row) const {
  return row >= 0 && row < int(shown.size()) ? &shown[std::size_t(row)] : nullptr;
}

void ProjectListList::selectionChanged() {
  // stateChanged also arrives when the mode stays the same, so the last known mode is compared
  // first.
  if (wasDeleteMode != select.isSelecting()) {
    wasDeleteMode = select.isSelecting();
    emit deleteModeChanged();
  }
  // The signal names no row, so the full range is reported: 5 rows give 0 to 4. An empty list has
  // no last row to point at.
  if (!shown.empty()) emit dataChanged(index(0), index(int(shown.size()) - 1), {isSelectedRole});
}

void ProjectListList::tapCard(int row) {
  const Project* project = at(row);
  if (!project) return;
  if (!select.isSelecting()) {
    if (callbacks.onOpen) callbacks.onOpen(*project);
    return;
  }
  const QString id = project->projectId();
  select.toggle(id);
  const QString line = QStringLiteral("选中工程，id：") + id + QStringLiteral(", 已选择") +
                       QString::number(select.selectedCount());
  // Read after the toggle, so the count and the "取消" prefix describe the new state.
  LogUtils::i(QStringLiteral("ProjectListList"), QStringLiteral("onTapProject"),
              select.isChecked(id) ? line : QStringLiteral("取消") + line);
}

void ProjectListList::longPressCard(int row) {
  if (at(row) && callbacks.onLongPress) callbacks.onLongPress();
}

void ProjectListList::deleteCard(int row) {
  const Project* project = at(row);
  if (project && !select.isSelecting() && callbacks.onDelete) callbacks.onDelete(*project);
}

void ProjectListList::modifyCard(int row) {
  const Project* project = at(row);
  if (!project || select.isSelecting()) return;
  // Checked again at the tap, since the current serial may differ from when the view read
  // canModify.
  if (!isConnectingCurrentDevice(*project)) {
    if (callbacks.onNotConnected) callbacks.onNotConnected();
    return;
  }
  if (callbacks.onEdit) callbacks.onEdit(*project);
}

}  // namespace veyrun
