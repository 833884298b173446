#pragma once

#include <vector>

#include <QtQml/qqmlregistration.h>
#include <QAbstractListModel>
#include <QString>

#include "slam/firmware/SlamFirmwareType.h"

namespace veyrun {

// One line of the firmware list as the screen shows it.
struct FirmwareEntry {
  SlamFirmwareType family = SlamFirmwareType::pellar;
  QString title;
  QString versionText;  // the release's name, "--" without one
  bool hasRelease = false;
  bool isLoading = false;
  bool isDownloaded = false;

  bool operator==(const FirmwareEntry&) const = default;
};

// The firmware list's lines, in the order the screen shows them. The model owns its lines.
// UI thread only.
class FirmwareEntryModel : public QAbstractListModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("its controller's")

 public:
  enum Role {
    familyRole = Qt::UserRole + 1,
    titleRole,
    versionRole,
    hasReleaseRole,
    loadingRole,
    downloadedRole,
    showDoneRole,
    showDownloadRole
  };

  using QAbstractListModel::QAbstractListModel;

  [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
  [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
  [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

  // Replaces the lines; rows that keep their family are updated in place.
  void setEntries(std::vector<FirmwareEntry> next);
  [[nodiscard]] const std::vector<FirmwareEntry>& entries() const { return lines; }

 private:
  std::vector<FirmwareEntry> lines;
};

}  // namespace veyrun
