#pragma once

#include <functional>
#include <optional>
#include <vector>

#include <QAbstractListModel>

#include "slam/src/gcp/GcpData.h"

namespace veyrun {

// The point table of the point-list dialog: one row per record point in list order, with its
// index, name and type. Whether rows may be removed is fixed when the table is made. Rows
// change only through updateRows. A tap or a delete acts on the first point of the row's
// index. UI thread only.
class RecordPointList : public QAbstractListModel {
  Q_OBJECT
  Q_PROPERTY(bool editable READ editable CONSTANT)
  Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

 public:
  enum Role { IndexRole = Qt::UserRole + 1, NameRole, TypeRole, TypeCodeRole };
  using Action = std::function<void(const GcpParameter&)>;

  RecordPointList(std::vector<GcpParameter> recordPoints, bool editable, Action onSelected,
                  Action onRemove, QObject* parent = nullptr);

  [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
  [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
  [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

  [[nodiscard]] bool editable() const { return canRemove; }
  [[nodiscard]] const std::vector<GcpParameter>& recordPoints() const { return points; }
  // Replaces every row with the rows of `next`.
  void updateRows(std::vector<GcpParameter> next);

  // A tap on the row.
  Q_INVOKABLE void select(int row);
  // The row's delete button; nothing unless editable.
  Q_INVOKABLE void remove(int row);

 signals:
  void countChanged();

 private:
  [[nodiscard]] std::optional<GcpParameter> firstOfRow(int row) const;

  std::vector<GcpParameter> points;
  bool canRemove;
  Action onSelected;
  Action onRemove;
};

}  // namespace veyrun
