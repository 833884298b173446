/*
 * Presents the warnings to views as a flat list that each setWarings replaces as a whole. Texts
 * are not cached here: data runs the warning's callbacks, so a view gets the value of the moment
 * it asks.
 */
#include "ui/slam/waring/WaringListModel.h"

namespace veyrun {

void WaringListModel::setWarings(WaringList next) {
  beginResetModel();
  rows = std::move(next);
  endResetModel();
}

int WaringListModel::rowCount(const QModelIndex& parent) const {
  // Rows have no children, so a valid parent has zero rows.
  return parent.isValid() ? 0 : static_cast<int>(rows.size());
}

QVariant WaringListModel::data(const QModelIndex& index, int role) const {
  // A valid index never has a negative row, so checking the upper bound is enough before the cast.
  if (!index.isValid() || index.row() >= static_cast<int>(rows.size())) return {};
  const WaringInfo& waring = *rows[static_cast<std::size_t>(index.row())];
  switch (role) {
    case titleRole:
      return waring.titleText();
    case titleRichRole:
      return waring.isTitleRich();
    case contentRole:
      return waring.contentText();
    case contentRichRole:
      return waring.isContentRich();
    case colorRole:
      return waringLevelColor(waring.level());
    default:
      return {};
  }
}

QHash<int, QByteArray> WaringListModel::roleNames() const {
  return {{titleRole, "title"},
          {titleRichRole, "titleRich"},
          {contentRole, "content"},
          {contentRichRole, "contentRich"},
          {colorRole, "levelColor"}};
}

}  // namespace veyrun
