#pragma once

#include <functional>

#include <QtQml/qqmlregistration.h>
#include <QAbstractListModel>
#include <QList>

#include "slam/service/SlamNetworkDevice.h"
#include "utils/Observable.h"

namespace veyrun {

class SlamDeviceManager;
class SlamSettingRepo;

// Where the device box takes the scanners found on the network from.
struct NetworkDeviceSource {
  std::function<QList<SlamNetworkDevice>()> current;
  std::function<Subscription(std::function<void(const QList<SlamNetworkDevice>&)>)> watch;

  // The device manager's list and its changes; `manager` outlives the source.
  [[nodiscard]] static NetworkDeviceSource of(SlamDeviceManager& manager);
};

// The LAN panel's device box: the network devices whose serial the flavour's
// model table supports, in the source's order, with each card's texts and
// picture as roles. Owns its rows. UI thread only.
class DevicesController : public QAbstractListModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by the home page's state")
  Q_PROPERTY(bool empty READ empty NOTIFY emptyChanged)

 public:
  enum Role {
    SerialRole = Qt::UserRole + 1,
    HostRole,
    IdTextRole,   // "ID: " + serial
    PictureRole,  // the model picture's path; empty when the model has none
    HasPictureRole,
  };

  // `models` outlives the controller.
  DevicesController(NetworkDeviceSource source, const SlamSettingRepo& models,
                    QObject* parent = nullptr);

  // Fills the list and follows the source's changes.
  void onInit();
  // Stops following the source.
  void onClose();

  [[nodiscard]] bool empty() const { return shown.isEmpty(); }
  [[nodiscard]] const QList<SlamNetworkDevice>& devices() const { return shown; }

  [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
  [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
  [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

 Q_SIGNALS:
  void emptyChanged();

 private:
  void fill(const QList<SlamNetworkDevice>& devices);

  NetworkDeviceSource source;
  const SlamSettingRepo& models;
  QList<SlamNetworkDevice> shown;
  Subscription subscription;
};

}  // namespace veyrun
