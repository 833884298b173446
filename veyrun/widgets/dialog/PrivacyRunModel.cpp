/*
 * Serves a fixed list of text runs, each marked as link or plain, to QML as a flat list model.
 */
#include "widgets/dialog/PrivacyRunModel.h"

namespace veyrun {

PrivacyRunModel::PrivacyRunModel(std::vector<PrivacyRun> runs, QObject* parent)
    : QAbstractListModel(parent), items(std::move(runs)) {}

int PrivacyRunModel::rowCount(const QModelIndex& parent) const {
  // A valid parent is itself a row, and rows of a flat list have no children.
  return parent.isValid() ? 0 : static_cast<int>(items.size());
}

QVariant PrivacyRunModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const PrivacyRun& run = items[static_cast<std::size_t>(index.row())];
  switch (role) {
    case TextRole:
    // Lets views that ask for the default role show the text too.
    case Qt::DisplayRole:
      return run.text;
    case IsLinkRole:
      return run.isLink;
    default:
      return {};
  }
}

QHash<int, QByteArray> PrivacyRunModel::roleNames() const {
  return {{TextRole, "text"}, {IsLinkRole, "isLink"}};
}

}  // namespace veyrun
