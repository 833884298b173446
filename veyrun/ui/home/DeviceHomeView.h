#pragma once

#include <functional>
#include <memory>

#include <QtQml/qqmlregistration.h>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QQmlListProperty>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <qcoro/qcorotask.h>

#include "slam/controllers/SlamDevice.h"
#include "ui/home/SlamItemController.h"
#include "utils/OwnedTask.h"

namespace veyrun {

class ControllerRegistry;
class MultiselectController;
class SlamDevicePageController;
class SlamDeviceStore;
class SlamFirmwareController;
class ToastService;

// What the device grid works with; all outlive the view.
struct DeviceHomeViewDeps {
  // Holds the list controller, the delete selection and the entries' controllers.
  ControllerRegistry& registry;
  SlamDeviceStore& store;
  ToastService& overlay;
  // Pushes a named route; false when no page opens.
  std::function<bool(const QString&)> pushRoute;
  std::function<void(bool visible)> showBottomBar;
  // How each entry's controller is made.
  std::function<SlamItemDeps()> itemDeps;
};

// The device grid's view of the home: the known scanners, the entries' controllers (registered
// under the device object's id while the entry is laid out), the delete selection with its bar
// and confirmation, and the top-right buttons. UI thread only.
class DeviceHomeView : public QObject, public TaskOwner {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by DeviceHomePages for each grid")
  // The known scanners, in the store's order.
  Q_PROPERTY(QQmlListProperty<veyrun::SlamDevice> devices READ deviceList NOTIFY devicesChanged)
  Q_PROPERTY(bool hasDevices READ hasDevices NOTIFY devicesChanged)
  Q_PROPERTY(bool isSelecting READ isSelecting NOTIFY stateChanged)
  Q_PROPERTY(QStringList selectedSns READ selectedSns NOTIFY stateChanged)
  Q_PROPERTY(QString selectCountText READ selectCountText NOTIFY stateChanged)
  Q_PROPERTY(bool canDelete READ canDelete NOTIFY stateChanged)
  Q_PROPERTY(bool deleteDialogOpen READ deleteDialogOpen NOTIFY stateChanged)
  Q_PROPERTY(QString deleteDialogText READ deleteDialogText NOTIFY stateChanged)
  Q_PROPERTY(bool firmwareNeeded READ firmwareNeeded NOTIFY stateChanged)
  Q_PROPERTY(QString deleteDialogTitle READ deleteDialogTitle CONSTANT)
  Q_PROPERTY(QString cancelText READ cancelText CONSTANT)
  Q_PROPERTY(QString confirmText READ confirmText CONSTANT)
  Q_PROPERTY(QString deleteText READ deleteText CONSTANT)
  Q_PROPERTY(QString firmwareTip READ firmwareTip CONSTANT)
  Q_PROPERTY(QString addDeviceTip READ addDeviceTip CONSTANT)
  Q_PROPERTY(QString addNowText READ addNowText CONSTANT)

 public:
  static constexpr const char* routeName = "/deviceHome";

  explicit DeviceHomeView(DeviceHomeViewDeps deps, QObject* parent = nullptr);
  ~DeviceHomeView() override;

  [[nodiscard]] QList<SlamDevice*> devices() const;
  [[nodiscard]] QQmlListProperty<SlamDevice> deviceList();
  [[nodiscard]] bool hasDevices() const { return !devices().isEmpty(); }
  [[nodiscard]] bool isSelecting() const;
  [[nodiscard]] QStringList selectedSns() const;
  [[nodiscard]] QString selectCountText() const;
  [[nodiscard]] bool canDelete() const { return !selectedSns().isEmpty(); }
  [[nodiscard]] bool deleteDialogOpen() const { return state.deleteDialogOpen; }
  [[nodiscard]] QString deleteDialogText() const;
  [[nodiscard]] bool firmwareNeeded() const;
  [[nodiscard]] static QString deleteDialogTitle();
  [[nodiscard]] static QString cancelText();
  [[nodiscard]] static QString confirmText();
  [[nodiscard]] static QString deleteText();
  [[nodiscard]] static QString firmwareTip();
  [[nodiscard]] static QString addDeviceTip();
  [[nodiscard]] static QString addNowText();

  // The entry's controller of a known device, made and registered on the entry's first
  // layout; null for a device the home does not list.
  Q_INVOKABLE veyrun::SlamItemController* itemFor(veyrun::SlamDevice* device);
  // The entry left the view: its controller is closed and removed.
  Q_INVOKABLE void releaseItem(const QString& deviceId);
  Q_INVOKABLE bool isChecked(const QString& sn) const;
  // A tap on a cell while selecting toggles its serial; otherwise the entry opens it.
  Q_INVOKABLE void tapCell(veyrun::SlamDevice* device);
  Q_INVOKABLE void enterDeleteDevicesMode();
  Q_INVOKABLE void cancelDeleteDevices();
  // The system back action; the page never leaves by it. True when it was used here.
  Q_INVOKABLE bool onBack();
  Q_INVOKABLE void showDeleteDevicesDialog();
  Q_INVOKABLE void closeDeleteDevicesDialog();
  Q_INVOKABLE void onDeleteDevicesTap();
  Q_INVOKABLE void openFirmware();
  Q_INVOKABLE void openAddDevice();

 signals:
  // Apart from the rest: a new list rebuilds the grid's entries.
  void devicesChanged();
  // The dialog, and the followed selection and firmware check.
  void stateChanged();

 private:
  struct State {
    bool deleteDialogOpen = false;
    bool operator==(const State&) const = default;
  };
  void setState(State next);
  [[nodiscard]] OwnedTask<> deleteSelected();
  [[nodiscard]] SlamDevicePageController* pageController() const;
  [[nodiscard]] MultiselectController* selection() const;
  void follow();

  DeviceHomeViewDeps deps;
  QPointer<SlamDevicePageController> followedPage;
  QPointer<MultiselectController> followedSelection;
  QPointer<SlamFirmwareController> followedFirmware;
  State state;
  bool deleting = false;
};

}  // namespace veyrun
