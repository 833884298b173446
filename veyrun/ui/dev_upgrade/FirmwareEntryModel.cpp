/*
 * Serves the firmware list to QML row by row. Its controller hands over a complete new list each
 * time, and setEntries works out whether the view must be rebuilt or just some rows repainted.
 */
#include "ui/dev_upgrade/FirmwareEntryModel.h"

#include <algorithm>

namespace veyrun {

int FirmwareEntryModel::rowCount(const QModelIndex& parent) const {
  // The list is flat: a valid parent is a row, and rows have no children.
  return parent.isValid() ? 0 : static_cast<int>(lines.size());
}

QVariant FirmwareEntryModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const FirmwareEntry& entry = lines[static_cast<std::size_t>(index.row())];
  switch (role) {
    case familyRole:
      return static_cast<int>(entry.family);
    case titleRole:
      return entry.title;
    case versionRole:
      return entry.versionText;
    case hasReleaseRole:
      return entry.hasRelease;
    case loadingRole:
      return entry.isLoading;
    case downloadedRole:
      return entry.isDownloaded;
    // Without a release name there is nothing to download or to mark.
    case showDoneRole:
      return entry.hasRelease && entry.isDownloaded;
    case showDownloadRole:
      return entry.hasRelease && !entry.isDownloaded;
    default:
      return {};
  }
}

QHash<int, QByteArray> FirmwareEntryModel::roleNames() const {
  return {{familyRole, "family"},       {titleRole, "title"},
          {versionRole, "versionText"}, {hasReleaseRole, "hasRelease"},
          {loadingRole, "isLoading"},   {downloadedRole, "isDownloaded"},
          {showDoneRole, "showDone"},   {showDownloadRole, "showDownload"}};
}

void FirmwareEntryModel::setEntries(std::vector<FirmwareEntry> next) {
  // Rows are matched by title, not family, because two rows can share a family, as WDN47P and
  // PELLAR do.
  const bool sameRows = next.size() == lines.size() &&
                        std::equal(next.begin(), next.end(), lines.begin(),
                                   [](const auto& a, const auto& b) { return a.title == b.title; });
  if (!sameRows) {
    // A changed set or order of rows resets the whole model; the swap must sit between begin and
    // end.
    beginResetModel();
    lines = std::move(next);
    endResetModel();
    return;
  }
  for (std::size_t row = 0; row < next.size(); ++row) {
    // Equal rows stay silent, so when one of five rows starts loading, one signal goes out.
    if (next[row] == lines[row]) continue;
    lines[row] = next[row];
    const QModelIndex changed = index(static_cast<int>(row));
    emit dataChanged(changed, changed);
  }
}

}  // namespace veyrun
