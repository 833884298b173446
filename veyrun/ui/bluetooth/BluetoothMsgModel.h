#pragma once

#include <functional>
#include <vector>

#include <QtQml/qqmlregistration.h>
#include <QAbstractListModel>

#include "ui/bluetooth/BluetoothMsg.h"

namespace veyrun {

// The lines of one message box: every line is kept, and the rows are those that pass the
// filter. A new line is checked alone and appended as one row, so hours of streaming never
// redraw the whole list; only refilter() walks all lines (after a switch changed).
class BluetoothMsgModel : public QAbstractListModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by its page's controller")
  Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

 public:
  enum Role { TextRole = Qt::UserRole + 1, TypeRole };
  using Filter = std::function<bool(const QString&)>;

  explicit BluetoothMsgModel(QObject* parent = nullptr);

  // Without a filter every line is a row.
  void setFilter(Filter filter);
  void append(BluetoothMsg message);
  void refilter();

  [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
  [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
  [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

  [[nodiscard]] const std::vector<BluetoothMsg>& all() const { return lines; }
  // The texts of the rows, in order.
  [[nodiscard]] QStringList shownTexts() const;
  [[nodiscard]] const BluetoothMsg& shown(int row) const { return lines[rows[row]]; }

 signals:
  void countChanged();

 private:
  [[nodiscard]] bool passes(const QString& text) const { return !filter || filter(text); }

  Filter filter;
  std::vector<BluetoothMsg> lines;
  // Indexes into lines of the rows shown.
  std::vector<std::size_t> rows;
};

}  // namespace veyrun
