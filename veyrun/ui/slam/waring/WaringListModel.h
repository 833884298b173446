#pragma once

#include <QAbstractListModel>

#include "ui/slam/waring/WaringInfo.h"

namespace veyrun {

// The current warnings for the note page, one row each; the rows hold their warnings.
class WaringListModel final : public QAbstractListModel {
  Q_OBJECT

 public:
  enum Role {
    titleRole = Qt::UserRole + 1,
    titleRichRole,
    contentRole,
    contentRichRole,
    colorRole
  };

  using QAbstractListModel::QAbstractListModel;

  void setWarings(WaringList next);
  [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
  [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
  [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

 private:
  WaringList rows;
};

}  // namespace veyrun
