/*
 * Stores each message once in a growing log and keeps the visible rows as ascending positions into
 * that log. Adding or hiding lines therefore changes only the positions, and the message texts are
 * never copied or dropped.
 */
#include "ui/bluetooth/BluetoothMsgModel.h"

namespace veyrun {

BluetoothMsgModel::BluetoothMsgModel(QObject* parent) : QAbstractListModel(parent) {}

void BluetoothMsgModel::setFilter(Filter next) {
  filter = std::move(next);
  refilter();
}

void BluetoothMsgModel::append(BluetoothMsg message) {
  lines.push_back(std::move(message));
  // The line is stored before this check, so one hidden now can still turn up after a later
  // refilter().
  if (!passes(lines.back().text)) return;
  // The new row is announced before rows grows: with 3 rows shown, row 3 is inserted.
  const int row = static_cast<int>(rows.size());
  beginInsertRows({}, row, row);
  rows.push_back(lines.size() - 1);
  endInsertRows();
  emit countChanged();
}

void BluetoothMsgModel::refilter() {
  beginResetModel();
  rows.clear();
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (passes(lines[i].text)) rows.push_back(i);
  }
  endResetModel();
  emit countChanged();
}

int BluetoothMsgModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows.size());
}

QVariant BluetoothMsgModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() < 0 || index.row() >= rowCount()) return {};
  const BluetoothMsg& line = shown(index.row());
  switch (role) {
    case TextRole:
      return line.text;
    case TypeRole:
      return static_cast<int>(line.type);
    default:
      return {};
  }
}

QHash<int, QByteArray> BluetoothMsgModel::roleNames() const {
  return {{TextRole, "text"}, {TypeRole, "kind"}};
}

QStringList BluetoothMsgModel::shownTexts() const {
  QStringList texts;
  for (std::size_t row : rows) texts.append(lines[row].text);
  return texts;
}

}  // namespace veyrun
