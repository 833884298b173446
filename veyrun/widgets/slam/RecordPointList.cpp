/*
 * Serves a flat list of record points to a view through roles and passes taps and deletes on to
 * two callbacks. The callbacks do not change the rows here; the owner supplies a new list through
 * updateRows(). Both actions find their point through firstOfRow(), which checks the row number.
 */
#include "widgets/slam/RecordPointList.h"

#include <algorithm>
#include <utility>

namespace veyrun {

RecordPointList::RecordPointList(std::vector<GcpParameter> recordPoints, bool editable,
                                 Action onSelected, Action onRemove, QObject* parent)
    : QAbstractListModel(parent),
      points(std::move(recordPoints)),
      canRemove(editable),
      onSelected(std::move(onSelected)),
      onRemove(std::move(onRemove)) {}

int RecordPointList::rowCount(const QModelIndex& parent) const {
  // A valid parent is a row, and rows have no children.
  return parent.isValid() ? 0 : static_cast<int>(points.size());
}

QVariant RecordPointList::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const SlamRecordPoint& point = points[static_cast<std::size_t>(index.row())].recordPoint;
  switch (role) {
    case IndexRole:
      return QString::number(point.index);
    case NameRole:
      return point.name;
    case TypeRole:
      return slamRecordPointTypeName(point.type);
    case TypeCodeRole:
      return slamRecordPointTypeCode(point.type);
    default:
      return {};
  }
}

QHash<int, QByteArray> RecordPointList::roleNames() const {
  return {{IndexRole, "pointIndex"},
          {NameRole, "pointName"},
          {TypeRole, "pointType"},
          {TypeCodeRole, "typeCode"}};
}

void RecordPointList::updateRows(std::vector<GcpParameter> next) {
  // Compared before the move replaces the old rows; the signal waits until the reset has ended, so
  // listeners read the new count.
  const bool counted = next.size() != points.size();
  beginResetModel();
  points = std::move(next);
  endResetModel();
  if (counted) emit countChanged();
}

// With indexes 5, 7, 5, row 2 gives the point of row 0. The search cannot fail, since the row
// itself matches, and the result is a copy that stays valid if a callback replaces the rows.
std::optional<GcpParameter> RecordPointList::firstOfRow(int row) const {
  if (row < 0 || row >= rowCount()) return std::nullopt;
  const qint64 index = points[static_cast<std::size_t>(row)].recordPoint.index;
  const auto first = std::find_if(points.begin(), points.end(), [index](const GcpParameter& p) {
    return p.recordPoint.index == index;
  });
  return *first;
}

void RecordPointList::select(int row) {
  const auto point = firstOfRow(row);
  if (point && onSelected) onSelected(*point);
}

void RecordPointList::remove(int row) {
  if (!canRemove) return;
  const auto point = firstOfRow(row);
  if (point && onRemove) onRemove(*point);
}

}  // namespace veyrun
