/*
 * Holds a grid's rows, check marks and current row as a flat table model for QML. Cells are looked
 * up by the column's field name, while the checked and current flags belong to the whole row.
 * Changes go out twice: as model signals that refresh the cells, and as changed, rowChecked or
 * selected for the code around the grid. Row changes must stay between the model's begin and end
 * calls, or attached views lose track of the rows.
 */
#include "kavo/ui/common/DataGridStateManager.h"

#include <algorithm>

#include "utils/NumberText.h"

namespace kavo {

DataGridStateManager::DataGridStateManager(std::vector<DataGridColumn> columns, QObject* parent)
    : QAbstractTableModel(parent), cols(std::move(columns)) {}

int DataGridStateManager::rowCount(const QModelIndex& parent) const {
  // The table has no tree below its cells, so a valid parent has no rows.
  return parent.isValid() ? 0 : static_cast<int>(rows.size());
}

int DataGridStateManager::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(cols.size());
}

QString DataGridStateManager::textOf(const QVariant& value) {
  if (!value.isValid() || value.isNull()) return {};
  // Floating-point values go through numberText, other types use Qt's own conversion.
  if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float) {
    return veyrun::numberText(value.toDouble());
  }
  return value.toString();
}

QVariant DataGridStateManager::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount()) return {};
  const Row& r = rows[static_cast<size_t>(index.row())];
  const DataGridColumn& c = cols[static_cast<size_t>(index.column())];
  switch (role) {
    case Qt::DisplayRole:
    case TextRole:
      // A field the row lacks gives an invalid value, shown as empty text.
      return textOf(r.cells.value(c.field));
    case CheckedRole:
      return r.checked;
    case CheckableRole:
      return c.enableRowChecked;
    case CurrentRole:
      return index.row() == current;
    default:
      return {};
  }
}

QVariant DataGridStateManager::headerData(int section, Qt::Orientation orientation,
                                          int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  return columnTitle(section);
}

QHash<int, QByteArray> DataGridStateManager::roleNames() const {
  return {{TextRole, "cellText"},
          {CheckedRole, "rowChecked"},
          {CheckableRole, "checkable"},
          {CurrentRole, "current"}};
}

QString DataGridStateManager::columnTitle(int column) const {
  return column >= 0 && column < columnCount() ? cols[static_cast<size_t>(column)].title
                                               : QString();
}

int DataGridStateManager::columnWidth(int column) const {
  if (column < 0 || column >= columnCount()) return 0;
  const auto& c = cols[static_cast<size_t>(column)];
  // The minimum wins over a smaller width: width 80 with minimum 100 gives 100.
  return std::max(c.width, c.minWidth);
}

bool DataGridStateManager::columnHasCheckBox(int column) const {
  return column >= 0 && column < columnCount() &&
         cols[static_cast<size_t>(column)].enableRowChecked;
}

int DataGridStateManager::frozenCount() const {
  // Counts only the unbroken run from the left: frozen, frozen, free, frozen gives 2.
  int count = 0;
  while (count < columnCount() && cols[static_cast<size_t>(count)].frozen) ++count;
  return count;
}

void DataGridStateManager::removeAllRows() {
  if (rows.empty()) return;
  // Read before the rows go, as rowChecked is only due when a check mark is lost.
  const bool hadChecks = hasCheckedRow();
  beginResetModel();
  rows.clear();
  current = -1;
  endResetModel();
  emit changed();
  if (hadChecks) emit rowChecked(false);
}

void DataGridStateManager::appendRows(const QList<QVariantMap>& added) {
  if (added.isEmpty()) return;
  const int first = rowCount();
  // The last index is inclusive: three rows added to five are announced as 5 to 7.
  beginInsertRows({}, first, first + static_cast<int>(added.size()) - 1);
  for (const QVariantMap& cells : added) rows.push_back(Row{cells, false});
  endInsertRows();
  emit changed();
}

void DataGridStateManager::removeRows(const QList<int>& indexes) {
  QList<int> sorted = indexes;
  // Removal runs from the highest index down, so it does not shift the rows still to be removed.
  // With 1, 3, 3 the list becomes 3, 1; a repeated 3 would take the row that had moved up into its
  // place. The sort also puts equal indexes side by side, which unique needs.
  std::sort(sorted.begin(), sorted.end(), std::greater<>());
  sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
  const bool hadChecks = hasCheckedRow();
  bool removed = false;
  for (int index : sorted) {
    if (index < 0 || index >= rowCount()) continue;
    beginRemoveRows({}, index, index);
    rows.erase(rows.begin() + index);
    endRemoveRows();
    removed = true;
  }
  if (!removed) return;
  // The remaining rows may have moved, so the old index could mean another row.
  current = -1;
  emit changed();
  // Sent only when the answer flips: removing one of two checked rows leaves it true and sends
  // nothing.
  if (hadChecks != hasCheckedRow()) emit rowChecked(hasCheckedRow());
}

QList<int> DataGridStateManager::checkedIndexes() const {
  QList<int> out;
  for (size_t i = 0; i < rows.size(); ++i) {
    if (rows[i].checked) out.append(static_cast<int>(i));
  }
  return out;
}

QList<QVariantMap> DataGridStateManager::checkedRows() const {
  QList<QVariantMap> out;
  for (const Row& r : rows) {
    if (r.checked) out.append(r.cells);
  }
  return out;
}

QVariantMap DataGridStateManager::row(int index) const {
  // An index out of range gives an empty map, which cellText turns into empty text.
  return index >= 0 && index < rowCount() ? rows[static_cast<size_t>(index)].cells : QVariantMap();
}

QString DataGridStateManager::cellText(int rowIndex, const QString& field) const {
  return textOf(row(rowIndex).value(field));
}

void DataGridStateManager::clearCurrentCell() {
  if (current < 0) return;
  const int was = current;
  // Cleared before the signal, so views that read the role again already get false.
  current = -1;
  emit dataChanged(index(was, 0), index(was, columnCount() - 1), {CurrentRole});
  emit changed();
}

void DataGridStateManager::setSelectingMode(SelectingMode next) {
  mode = next;
  // Without selection no row may stay current; other modes keep the one there is.
  if (mode == SelectingMode::none) clearCurrentCell();
}

bool DataGridStateManager::hasCheckedRow() const {
  return std::any_of(rows.begin(), rows.end(), [](const Row& r) { return r.checked; });
}

bool DataGridStateManager::allChecked() const {
  // An empty grid does not count as fully checked, though all_of alone would say so.
  return !rows.empty() &&
         std::all_of(rows.begin(), rows.end(), [](const Row& r) { return r.checked; });
}

void DataGridStateManager::setRowChecked(int rowIndex, bool checked) {
  if (rowIndex < 0 || rowIndex >= rowCount()) return;
  Row& r = rows[static_cast<size_t>(rowIndex)];
  // Setting the same value again sends no signals, so a check box bound both ways cannot loop.
  if (r.checked == checked) return;
  r.checked = checked;
  emit dataChanged(index(rowIndex, 0), index(rowIndex, columnCount() - 1), {CheckedRole});
  checksChanged();
}

void DataGridStateManager::setAllChecked(bool checked) {
  if (rows.empty()) return;
  for (Row& r : rows) r.checked = checked;
  // One range covers the whole grid, sent even if no row changed its mark.
  emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {CheckedRole});
  checksChanged();
}

void DataGridStateManager::checksChanged() {
  emit changed();
  // Tells whether at least one row is checked now, not the state of the row that changed.
  emit rowChecked(hasCheckedRow());
}

void DataGridStateManager::tapCell(int rowIndex, int column) {
  if (rowIndex < 0 || rowIndex >= rowCount() || column < 0 || column >= columnCount()) return;
  // A tap always reports the row, also the row that is current already.
  if (mode != SelectingMode::none) {
    current = rowIndex;
    emit dataChanged(index(rowIndex, 0), index(rowIndex, columnCount() - 1), {CurrentRole});
    emit changed();
  }
  // Sent in the none mode too, where the tap makes no row current.
  emit selected(rowIndex);
}

void DataGridStateManager::pressKey(int key) {
  emit keyPressed(key);
}

}  // namespace kavo
