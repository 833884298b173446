/*
 * Registers the add-device page and supplies the state behind its guide and its Bluetooth tab. The
 * composing function hands AddDevicePages a factory that borrows one shared services object, and
 * each opened tab gets a new scan controller wired to those services. Guide and controller belong
 * to the page that asked for them, or to AddDevicePages when no owner is given.
 */
#include "ui/addDevice/AddDevicePage.h"

#include <optional>

#include <QQmlContext>
#include <QUrl>

#include "flavors/FlavorExt.h"
#include "route/Routes.h"
#include "slam/controllers/ServiceToastLayer.h"
#include "slam/controllers/SlamRepository.h"
#include "slam/service/SlamBtManager.h"
#include "slam/service/SlamHttp.h"
#include "slam/src/protocol/gatt/QtBleScanSource.h"
#include "ui/addDevice/BtScanController.h"
#include "utils/BluetoothHelper.h"
#include "utils/QtBluetoothAdapterSource.h"
#include "widgets/overlay/ToastService.h"

namespace veyrun {
namespace {

// What the Bluetooth tab uses for the run; made on the first opening of the tab.
class AddDeviceServices : public QObject {
 public:
  AddDeviceServices(TimerSource& timers, CurrentWifiName currentWifiName, QObject* parent)
      : QObject(parent), timers(timers), currentWifiName(std::move(currentWifiName)) {}

  std::unique_ptr<BtScanController> makeBtScan() {
    // The adapter and the toast layer wait for the first controller and are then reused by later
    // ones.
    if (!adapter) adapter = std::make_unique<QtBluetoothAdapterSource>();
    if (!toasts) toasts.emplace(ToastService::instance());
    return std::make_unique<BtScanController>(BtScanDeps{
        .adapter = *adapter,
        .scanner = scanner,
        .timers = timers,
        .http = SlamHttp::instance(),
        .knownDevices = registrar,
        .toasts = *toasts,
        .currentWifiName = currentWifiName,
        .makeLink =
            [](const QBluetoothDeviceInfo& device) {
              return SlamBtManager::instance().warp(device);
            },
        .requestPermission = [] { return BluetoothHelper::instance().requestPermission(); },
    });
  }

 private:
  std::unique_ptr<QtBluetoothAdapterSource> adapter;
  QtBleScanSource scanner;
  TimerSource& timers;
  CurrentWifiName currentWifiName;
  // Looks the repository up on each call instead of holding on to it.
  RepositoryRegistrar registrar{[] { return &SlamRepository::instance(); }};
  std::optional<ServiceToastLayer> toasts;
};

}  // namespace

RepositoryRegistrar::RepositoryRegistrar(std::function<SlamRepository*()> repository)
    : repository(std::move(repository)) {}

void RepositoryRegistrar::addDeviceByIP(const QString& address, const QString& name) {
  // With no lookup function or no repository the device is dropped silently.
  SlamRepository* into = repository ? repository() : nullptr;
  if (!into) return;
  static_cast<void>(into->addDeviceByIP(address, name));
}

AddDeviceGuide::AddDeviceGuide(QObject* parent)
    : QObject(parent),
      names{SlamSettingRepoExt::pellar().name, SlamSettingRepoExt::sorvik().name} {}

QString AddDeviceGuide::exampleName() const {
  // For the selected name this gives that name followed by "_12345"; `value` yields an empty
  // string for a row out of range.
  return names.value(state.selected) + QStringLiteral("_12345");
}

void AddDeviceGuide::setState(State next) {
  // An unchanged state emits nothing, so selecting the same row again causes no QML updates.
  if (next == state) return;
  state = next;
  emit stateChanged();
}

void AddDeviceGuide::select(int row) {
  // With the two names above, only rows 0 and 1 are accepted; others leave the selection as it
  // was.
  if (row < 0 || row >= names.size()) return;
  setState({.selected = row});
}

AddDevicePages::AddDevicePages(BtScanFactory makeBtScan, QObject* parent)
    : QObject(parent), makeBtScan(std::move(makeBtScan)) {}

AddDeviceGuide* AddDevicePages::guide(QObject* owner) {
  return new AddDeviceGuide(owner ? owner : this);
}

BtScanController* AddDevicePages::btScan(QObject* owner) {
  std::unique_ptr<BtScanController> made = makeBtScan();
  if (!made) return nullptr;
  // Parented to the page, so closing the page closes the controller, its search and link.
  made->setParent(owner ? owner : this);
  BtScanController* controller = made.release();
  // Initialised before the search starts, and only once the parent is set, so the controller
  // already has its owner when it begins to work.
  controller->onInit();
  controller->scan();
  return controller;
}

void composeAddDevicePage(QQmlContext& context, TimerSource& timers,
                          CurrentWifiName currentWifiName) {
  Routes::registerPage(QStringLiteral("/addDevice"),
                       PageSpec{QUrl(QStringLiteral("qrc:/ui/addDevice/AddDevicePage.qml")), {}});
  // The context deletes the services object; the factory below only borrows the pointer.
  auto* services = new AddDeviceServices(timers, std::move(currentWifiName), &context);
  AddDevicePages::provide(
      *context.engine(),
      *new AddDevicePages([services] { return services->makeBtScan(); }, &context));
}

}  // namespace veyrun
