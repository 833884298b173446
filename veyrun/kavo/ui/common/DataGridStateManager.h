#pragma once

#include <vector>

#include <QtQml/qqmlregistration.h>
#include <QAbstractTableModel>
#include <QList>
#include <QString>
#include <QVariantMap>

namespace kavo {

// One read-only text column of the data grid; widths are layout units.
struct DataGridColumn {
  QString field;
  QString title;
  int width = 60;
  int minWidth = 60;
  bool frozen = false;            // kept at the start while the rest scrolls
  bool enableRowChecked = false;  // a check box in every row and a check-all in the title
};

// The rows of the module's data grid and what the grid reports: the QML grid shows this
// model and forwards taps, checks and keys to it; its users fill and read it. A row is a map
// from field to value; numbers are shown as their shortest text ("100.0"). UI thread only.
class DataGridStateManager : public QAbstractTableModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by the page that shows the grid")
  Q_PROPERTY(bool hasCheckedRow READ hasCheckedRow NOTIFY changed)
  Q_PROPERTY(bool allChecked READ allChecked NOTIFY changed)
  Q_PROPERTY(int currentRow READ currentRow NOTIFY changed)
  Q_PROPERTY(int rowCountValue READ rowCountValue NOTIFY changed)

 public:
  enum Role { TextRole = Qt::UserRole + 1, CheckedRole, CheckableRole, CurrentRole };
  Q_ENUM(Role)
  enum class SelectingMode { none, cell, row };

  explicit DataGridStateManager(std::vector<DataGridColumn> columns, QObject* parent = nullptr);

  [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
  [[nodiscard]] int columnCount(const QModelIndex& parent = {}) const override;
  [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
  [[nodiscard]] QVariant headerData(int section, Qt::Orientation orientation,
                                    int role) const override;
  [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

  [[nodiscard]] const std::vector<DataGridColumn>& columns() const { return cols; }
  Q_INVOKABLE [[nodiscard]] QString columnTitle(int column) const;
  Q_INVOKABLE [[nodiscard]] int columnWidth(int column) const;
  Q_INVOKABLE [[nodiscard]] bool columnHasCheckBox(int column) const;
  // How many columns at the start stay put.
  Q_INVOKABLE [[nodiscard]] int frozenCount() const;

  void removeAllRows();
  void appendRows(const QList<QVariantMap>& rows);
  // Rows by index, in grid order; indexes outside the grid are skipped.
  void removeRows(const QList<int>& indexes);
  [[nodiscard]] QList<QVariantMap> checkedRows() const;
  [[nodiscard]] QList<int> checkedIndexes() const;
  [[nodiscard]] QVariantMap row(int index) const;
  Q_INVOKABLE [[nodiscard]] QString cellText(int row, const QString& field) const;
  void clearCurrentCell();
  void setSelectingMode(SelectingMode mode);
  [[nodiscard]] SelectingMode selectingMode() const { return mode; }

  [[nodiscard]] bool hasCheckedRow() const;
  [[nodiscard]] bool allChecked() const;
  [[nodiscard]] int currentRow() const { return current; }
  [[nodiscard]] int rowCountValue() const { return static_cast<int>(rows.size()); }

  // What the grid forwards.
  Q_INVOKABLE void setRowChecked(int row, bool checked);
  Q_INVOKABLE void setAllChecked(bool checked);
  Q_INVOKABLE void tapCell(int row, int column);
  Q_INVOKABLE void pressKey(int key);

  // The text a value shows in a cell.
  [[nodiscard]] static QString textOf(const QVariant& value);

 signals:
  void changed();
  // After a check box of one row or the check-all box changed: whether any row is checked.
  void rowChecked(bool anyChecked);
  // One tap in a selecting mode: the row.
  void selected(int row);
  void keyPressed(int key);

 private:
  struct Row {
    QVariantMap cells;
    bool checked = false;
  };
  void checksChanged();

  std::vector<DataGridColumn> cols;
  std::vector<Row> rows;
  SelectingMode mode = SelectingMode::cell;
  int current = -1;
};

}  // namespace kavo
