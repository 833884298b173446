#pragma once

#include <vector>

#include <QtQml/qqmlregistration.h>
#include <QAbstractListModel>
#include <QJsonArray>
#include <QString>

namespace veyrun {

// The tiles of a project's file tree as one flat list: a folder's entries follow it, one level
// deeper, while it is open. Folders start closed. Owns its entries; UI thread only.
class ProjectFileTiles : public QAbstractListModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("its controller's")

 public:
  enum Role { titleRole = Qt::UserRole + 1, subtitleRole, isDirectoryRole, depthRole, isOpenRole };

  explicit ProjectFileTiles(QObject* parent = nullptr);

  // The top-level entries, as ProjectFile maps of either key form; all folders close.
  void setEntries(const QJsonArray& entries);

  [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
  [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
  [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

  // Opens a closed folder tile and closes an open one; other rows are left alone.
  Q_INVOKABLE void toggle(int row);

  // "Directory - Size: " or "File - Size: " and the size at one decimal; "-" for a size text
  // that is no decimal integer.
  [[nodiscard]] static QString subtitleOf(bool isDirectory, const QString& sizeText);

 private:
  struct Tile {
    QString title;
    QString subtitle;
    bool isDirectory = false;
    int depth = 0;
    bool isOpen = false;
    QJsonArray children;
  };
  [[nodiscard]] static std::vector<Tile> tilesOf(const QJsonArray& entries, int depth);
  // Rows below `row` that belong to it (its open descendants).
  [[nodiscard]] int descendantsOf(int row) const;

  std::vector<Tile> tiles;
};

}  // namespace veyrun
