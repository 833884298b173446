/*
 * Turns a nested JSON file tree into a flat row list that a QML view can show with indentation.
 * setEntries builds the top level; toggle then inserts a folder's entries behind its row or
 * removes the whole open subtree. The nesting lives in each tile's depth alone, so rows must stay
 * in tree order.
 */
#include "ui/projectDetail/ProjectFileTiles.h"

#include <QJsonObject>

#include "model/project/ProjectFile.h"
#include "utils/FormatterUtil.h"

namespace veyrun {

ProjectFileTiles::ProjectFileTiles(QObject* parent) : QAbstractListModel(parent) {}

void ProjectFileTiles::setEntries(const QJsonArray& entries) {
  beginResetModel();
  tiles = tilesOf(entries, 0);
  endResetModel();
}

QString ProjectFileTiles::subtitleOf(bool isDirectory, const QString& sizeText) {
  bool isNumber = false;
  // Text such as "12.5", an empty text and a negative number all end as "-".
  const qint64 size = sizeText.toLongLong(&isNumber);
  const QString shown =
      isNumber && size >= 0 ? FormatterUtil::formatBytes(double(size), 1) : QStringLiteral("-");
  return (isDirectory ? QStringLiteral("Directory - Size: ") : QStringLiteral("File - Size: ")) +
         shown;
}

std::vector<ProjectFileTiles::Tile> ProjectFileTiles::tilesOf(const QJsonArray& entries,
                                                              int depth) {
  std::vector<Tile> made;
  for (const QJsonValue& entry : entries) {
    const auto file = ProjectFile::fromJson(entry.toObject());
    if (!file) continue;  // the tree was checked when it was stored; a stray entry shows nothing
    // Children stay as JSON until the folder is opened, so a large tree costs no rows for closed
    // folders.
    made.push_back({.title = file->fileName,
                    .subtitle = subtitleOf(file->isDirectory, file->fileSize),
                    .isDirectory = file->isDirectory,
                    .depth = depth,
                    .isOpen = false,
                    .children = file->fileList.value_or(QJsonArray())});
  }
  return made;
}

int ProjectFileTiles::descendantsOf(int row) const {
  // For depths 0, 1, 2, 1, 0 and row 0, `end` stops at 4 and the result is 3.
  int end = row + 1;
  while (end < int(tiles.size()) && tiles[size_t(end)].depth > tiles[size_t(row)].depth) ++end;
  return end - row - 1;
}

void ProjectFileTiles::toggle(int row) {
  if (row < 0 || row >= int(tiles.size()) || !tiles[size_t(row)].isDirectory) return;
  Tile& tile = tiles[size_t(row)];
  if (tile.isOpen) {
    const int below = descendantsOf(row);
    if (below > 0) {
      beginRemoveRows({}, row + 1, row + below);
      // Inner folders lose their open state with their tiles; opening this one again builds them
      // closed.
      tiles.erase(tiles.begin() + row + 1, tiles.begin() + row + 1 + below);
      endRemoveRows();
    }
    tiles[size_t(row)].isOpen = false;
  } else {
    // `tile` is read and marked before the insert, because growing the vector can move its
    // elements and leave the reference dangling.
    std::vector<Tile> inner = tilesOf(tile.children, tile.depth + 1);
    tile.isOpen = true;
    if (!inner.empty()) {
      // The last row is inclusive: 3 entries below row 2 take rows 3 to 5.
      beginInsertRows({}, row + 1, row + int(inner.size()));
      tiles.insert(tiles.begin() + row + 1, inner.begin(), inner.end());
      endInsertRows();
    }
  }
  emit dataChanged(index(row), index(row), {isOpenRole});
}

int ProjectFileTiles::rowCount(const QModelIndex& parent) const {
  // A flat list has children under the invalid root index only.
  return parent.isValid() ? 0 : int(tiles.size());
}

QVariant ProjectFileTiles::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= int(tiles.size())) return {};
  const Tile& tile = tiles[size_t(index.row())];
  switch (role) {
    case titleRole:
      return tile.title;
    case subtitleRole:
      return tile.subtitle;
    case isDirectoryRole:
      return tile.isDirectory;
    case depthRole:
      return tile.depth;
    case isOpenRole:
      return tile.isOpen;
    default:
      return {};
  }
}

QHash<int, QByteArray> ProjectFileTiles::roleNames() const {
  return {{titleRole, "title"},
          {subtitleRole, "subtitle"},
          {isDirectoryRole, "isDirectory"},
          {depthRole, "depth"},
          {isOpenRole, "isOpen"}};
}

}  // namespace veyrun
