/*
 * Presents the network's scanners as a flat, read-only list model, keeping those whose serial the
 * model table supports. onInit takes the source's current list and then its changes, and both go
 * through fill, the one place where rows are replaced. Views read the rows through the roles in
 * data and roleNames.
 */
#include "ui/home/DevicesController.h"

#include "slam/models/SlamSettingRepo.h"
#include "slam/service/SlamDeviceManager.h"
#include "ui/home/SlamHeaderPicture.h"

namespace veyrun {

NetworkDeviceSource NetworkDeviceSource::of(SlamDeviceManager& manager) {
  return {[&manager] { return manager.slamDevices(); },
          [&manager](std::function<void(const QList<SlamNetworkDevice>&)> listener) {
            return manager.onSlamChanged(std::move(listener));
          }};
}

DevicesController::DevicesController(NetworkDeviceSource source, const SlamSettingRepo& models,
                                     QObject* parent)
    : QAbstractListModel(parent), source(std::move(source)), models(models) {}

void DevicesController::onInit() {
  // Either function of the source may be unset, and calling an empty std::function throws, so each
  // is tested first.
  if (source.current) fill(source.current());
  if (source.watch) {
    subscription = source.watch([this](const QList<SlamNetworkDevice>& devices) { fill(devices); });
  }
}

void DevicesController::onClose() {
  subscription = Subscription();
}

void DevicesController::fill(const QList<SlamNetworkDevice>& devices) {
  QList<SlamNetworkDevice> supported;
  for (const SlamNetworkDevice& device : devices) {
    if (models.isSupport(device.serial)) supported.append(device);
  }
  // The filtered lists are compared, so a change that concerns unsupported devices alone causes no
  // reset. A reset makes attached views rebuild their entries.
  if (supported == shown) return;
  const bool wasEmpty = shown.isEmpty();
  beginResetModel();
  shown = std::move(supported);
  endResetModel();
  // Sent after the reset has ended, so a handler sees the new rows, and just when emptiness flips:
  // 0 to 2 rows signals, 2 to 3 does not.
  if (wasEmpty != shown.isEmpty()) Q_EMIT emptyChanged();
}

int DevicesController::rowCount(const QModelIndex& parent) const {
  // A valid parent is a row of this flat list, and rows have no children.
  return parent.isValid() ? 0 : static_cast<int>(shown.size());
}

QVariant DevicesController::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= shown.size()) return {};
  const SlamNetworkDevice& device = shown.at(index.row());
  switch (role) {
    case SerialRole:
      return device.serial;
    case HostRole:
      return device.host;
    case IdTextRole:
      return QStringLiteral("ID: ") + device.serial;
    case PictureRole:
      return SlamHeaderPicture::pictureOf(device.serial).value_or(QString());
    case HasPictureRole:
      return SlamHeaderPicture::pictureOf(device.serial).has_value();
    default:
      return {};
  }
}

QHash<int, QByteArray> DevicesController::roleNames() const {
  return {{SerialRole, "serial"},
          {HostRole, "host"},
          {IdTextRole, "idText"},
          {PictureRole, "picture"},
          {HasPictureRole, "hasPicture"}};
}

}  // namespace veyrun
