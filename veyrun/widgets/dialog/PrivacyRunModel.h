#pragma once

#include <vector>

#include <QAbstractListModel>

#include "widgets/dialog/PrivacyView.h"

namespace veyrun {

// The runs of a consent summary for QML: roles "text" and "isLink". Fixed at
// construction.
class PrivacyRunModel : public QAbstractListModel {
  Q_OBJECT

 public:
  enum Role { TextRole = Qt::UserRole + 1, IsLinkRole };

  explicit PrivacyRunModel(std::vector<PrivacyRun> runs, QObject* parent = nullptr);

  [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
  [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
  [[nodiscard]] QHash<int, QByteArray> roleNames() const override;
  [[nodiscard]] const std::vector<PrivacyRun>& runs() const { return items; }

 private:
  std::vector<PrivacyRun> items;
};

}  // namespace veyrun
