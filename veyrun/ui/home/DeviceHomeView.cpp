/*
 * Serves the device grid: it passes on the page controller's devices, the multiselect state and
 * the firmware state, and makes one item controller per device. The constructor finds the three
 * controllers in the registry and forwards their signals, and the getters then read them on
 * demand. Item controllers live in the registry under a name built from the device id, made by
 * itemFor() and retired by releaseItem(). Deletion runs from enterDeleteDevicesMode() through
 * tapCell() and the dialog to deleteSelected(), which ends the selection again. The dialog flag
 * and `deleting` keep these steps from overlapping.
 */
#include "ui/home/DeviceHomeView.h"

#include <QQmlEngine>
#include <QTimer>

#include "app/Messages.h"
#include "route/ControllerRegistry.h"
#include "slam/controllers/SlamDevice.h"
#include "slam/controllers/SlamDeviceStore.h"
#include "ui/dev_upgrade/SlamFirmwareController.h"
#include "ui/home/MultiselectController.h"
#include "ui/home/SlamDevicePageController.h"
#include "utils/Detached.h"
#include "utils/log/LogUtils.h"
#include "widgets/overlay/ToastService.h"

namespace veyrun {
namespace {

const QString gridTag = QStringLiteral("MyHomePage");

QString homeText(const char* key, const char* english) {
  return Messages::text(QString::fromLatin1(key), QString::fromUtf8(english));
}

// itemFor() and releaseItem() must build the same key, or an entry would not be found again: the
// id "A1" gives "SlamItemController:A1".
QString itemRegistryName(const QString& deviceId) {
  return QStringLiteral("SlamItemController:") + deviceId;
}

}  // namespace

DeviceHomeView::DeviceHomeView(DeviceHomeViewDeps deps, QObject* parent)
    : QObject(parent), deps(std::move(deps)) {
  follow();
}

DeviceHomeView::~DeviceHomeView() = default;

// Called by the constructor, so the controllers should be registered before the view is made. One
// that is not found stays null, and the getters then answer as for an empty list, no selection or
// no needed firmware.
void DeviceHomeView::follow() {
  followedPage = pageController();
  if (followedPage) {
    connect(followedPage, &SlamDevicePageController::devicesChanged, this,
            &DeviceHomeView::devicesChanged);
  }
  followedSelection = selection();
  if (followedSelection) {
    connect(followedSelection, &MultiselectController::stateChanged, this,
            &DeviceHomeView::stateChanged);
  }
  followedFirmware = qobject_cast<SlamFirmwareController*>(
      deps.registry.find(QString::fromLatin1(SlamFirmwareController::registryName)));
  if (followedFirmware) {
    connect(followedFirmware, &SlamFirmwareController::stateChanged, this,
            &DeviceHomeView::stateChanged);
  }
}

SlamDevicePageController* DeviceHomeView::pageController() const {
  return qobject_cast<SlamDevicePageController*>(
      deps.registry.find(QString::fromLatin1(SlamDevicePageController::registryName)));
}

MultiselectController* DeviceHomeView::selection() const {
  return qobject_cast<MultiselectController*>(
      deps.registry.find(QString::fromLatin1(MultiselectController::registryName)));
}

// The pointers are borrowed from the page controller's shared ones, so the list should not be kept
// beyond the next change of devices.
QList<SlamDevice*> DeviceHomeView::devices() const {
  QList<SlamDevice*> shown;
  if (!followedPage) return shown;
  for (const auto& device : followedPage->devices()) shown.append(device.get());
  return shown;
}

QQmlListProperty<SlamDevice> DeviceHomeView::deviceList() {
  // Reads the followed list on each access; a new list notifies devicesChanged.
  return {this, nullptr,
          [](QQmlListProperty<SlamDevice>* list) -> qsizetype {
            const auto* view = static_cast<DeviceHomeView*>(list->object);
            return view->followedPage ? view->followedPage->devices().size() : 0;
          },
          [](QQmlListProperty<SlamDevice>* list, qsizetype index) -> SlamDevice* {
            const auto* view = static_cast<DeviceHomeView*>(list->object);
            if (!view->followedPage) return nullptr;
            const auto& known = view->followedPage->devices();
            // The list is read live and may have become shorter since QML asked for its size, so
            // an index past the end gives null.
            return index < known.size() ? known[index].get() : nullptr;
          }};
}

bool DeviceHomeView::isSelecting() const {
  return followedSelection && followedSelection->isSelecting();
}

QStringList DeviceHomeView::selectedSns() const {
  return followedSelection ? followedSelection->selectedSns() : QStringList();
}

// The count goes in twice, once inside the English text and once as the message's argument: three
// chosen devices give "3 selected" and the argument "3".
QString DeviceHomeView::selectCountText() const {
  const QString count = QString::number(selectedSns().size());
  return Messages::text(QStringLiteral("homePageDeleteSelectCount"),
                        count + QStringLiteral(" selected"), {count});
}

QString DeviceHomeView::deleteDialogText() const {
  const QString count = QString::number(selectedSns().size());
  return Messages::text(QStringLiteral("homePageDeleteDeviceConfirm"),
                        QStringLiteral("Are you sure to remove ") + count +
                            QStringLiteral(" device(s) from the App?"),
                        {count});
}

// True for prepareNeeded alone; every other prepare state, and a missing firmware controller,
// count as not needed.
bool DeviceHomeView::firmwareNeeded() const {
  return followedFirmware &&
         followedFirmware->prepareState() == FirmwarePrepareState::prepareNeeded;
}

QString DeviceHomeView::deleteDialogTitle() {
  return homeText("homePageDeleteDevice", "Remove History Device");
}
QString DeviceHomeView::cancelText() {
  return homeText("cancel", "Cancel");
}
QString DeviceHomeView::confirmText() {
  return homeText("confirm", "Confirm");
}
QString DeviceHomeView::deleteText() {
  return homeText("delete", "Delete");
}
QString DeviceHomeView::firmwareTip() {
  return homeText("firmwareUpgradeTitle", "Firmware");
}
QString DeviceHomeView::addDeviceTip() {
  return homeText("addDevicePage", "Add Device Guide");
}
QString DeviceHomeView::addNowText() {
  return homeText("addDevice", "Add Now");
}

// Returns the device's live item controller, or makes, registers and starts a new one. A device
// that is no longer in the followed list gets null, even if QML still holds its pointer.
SlamItemController* DeviceHomeView::itemFor(SlamDevice* device) {
  if (!followedPage || !device || !deps.itemDeps) return nullptr;
  std::shared_ptr<SlamDevice> found;
  for (const auto& known : followedPage->devices()) {
    // QML passes a raw pointer, but the item controller takes a shared one, so the owning pointer
    // is looked up by address.
    if (known.get() == device) found = known;
  }
  if (!found) return nullptr;
  const QString name = itemRegistryName(found->id());
  auto* known = qobject_cast<SlamItemController*>(deps.registry.find(name));
  // The registry owns it; without this QML would take an unparented result for its own.
  if (known && !known->isClosed()) {
    QQmlEngine::setObjectOwnership(known, QQmlEngine::CppOwnership);
    return known;
  }
  // A new entry of the same device starts afresh.
  if (known) deps.registry.remove(name);
  // The item is made here, while the registry wants a factory. A lambda holding the unique_ptr
  // directly could not be copied, so it sits behind a shared_ptr; the factory gives the item away
  // on its first call and has nothing left after that.
  auto item = std::make_shared<std::unique_ptr<QObject>>(
      std::make_unique<SlamItemController>(deps.itemDeps(), found));
  deps.registry.registerFactory(name, [item] { return std::move(*item); });
  auto* made = qobject_cast<SlamItemController*>(deps.registry.findOrCreate(name));
  if (!made) return nullptr;
  QQmlEngine::setObjectOwnership(made, QQmlEngine::CppOwnership);
  // Only a newly made item gets here, as a reused one returned above, so onInit() is not repeated
  // on a running controller.
  made->onInit();
  return made;
}

void DeviceHomeView::releaseItem(const QString& deviceId) {
  if (deviceId.isEmpty()) return;
  const QString name = itemRegistryName(deviceId);
  auto* item = qobject_cast<SlamItemController*>(deps.registry.find(name));
  if (!item) return;
  // Closing happens at once and only the removal waits: if itemFor() is asked for this device in
  // between, it passes over a closed item and registers a new one.
  item->onClose();
  // The entry's bindings still read it while they go: it is removed on the next turn.
  QTimer::singleShot(0, this, [this, name, gone = QPointer<SlamItemController>(item)] {
    // Removes the name only while it still leads to the item released here. If itemFor() has put a
    // new item under it since, the two pointers differ and the new one stays. The view is the
    // timer's context, so the call is dropped if the view goes first.
    if (gone && deps.registry.find(name) == gone) deps.registry.remove(name);
  });
}

bool DeviceHomeView::isChecked(const QString& sn) const {
  return followedSelection && followedSelection->isChecked(sn);
}

// Outside the selection mode a tap changes nothing here.
void DeviceHomeView::tapCell(SlamDevice* slam) {
  if (!slam || !followedSelection || !followedSelection->isSelecting()) return;
  const QString sn = slam->sn.value_or(QString());
  followedSelection->toggle(sn);
  // Count and prefix are read after the toggle, so they describe the new state: with two devices
  // chosen, tapping one of them logs the prefix for deselecting and a count of 1.
  const QString selected = QString::number(followedSelection->selectedSns().size());
  const QString prefix = followedSelection->isChecked(sn) ? QString() : QStringLiteral("取消");
  LogUtils::i(
      gridTag, QStringLiteral("onTapDevice"),
      prefix + QStringLiteral("选中设备，sn：") + sn + QStringLiteral(", 已选择") + selected);
}

// Does nothing while already selecting, so a repeated long press does not enter the mode a second
// time.
void DeviceHomeView::enterDeleteDevicesMode() {
  if (!followedSelection || followedSelection->isSelecting()) return;
  if (deps.showBottomBar) deps.showBottomBar(false);
  LogUtils::i(gridTag, QStringLiteral("SlamItemLongPress"), QStringLiteral("进入删除操作多选状态"));
  followedSelection->enter();
}

void DeviceHomeView::cancelDeleteDevices() {
  if (deps.showBottomBar) deps.showBottomBar(true);
  LogUtils::i(gridTag, QStringLiteral("cancel"), QStringLiteral("取消删除操作，显示多选框"));
  if (followedSelection) followedSelection->exit();
}

// True tells the caller that the back action was used up by leaving the selection; false leaves it
// to the caller.
bool DeviceHomeView::onBack() {
  if (!isSelecting()) return false;
  cancelDeleteDevices();
  return true;
}

// Notifies only on a real change, so bindings are not evaluated again for an equal state.
void DeviceHomeView::setState(State next) {
  if (next == state) return;
  state = next;
  emit stateChanged();
}

void DeviceHomeView::showDeleteDevicesDialog() {
  if (!canDelete() || state.deleteDialogOpen) return;
  setState({.deleteDialogOpen = true});
}

void DeviceHomeView::closeDeleteDevicesDialog() {
  // While a deletion runs the dialog cannot be dismissed; deleteSelected() closes it at the end.
  if (!state.deleteDialogOpen || deleting) return;
  setState({.deleteDialogOpen = false});
}

void DeviceHomeView::onDeleteDevicesTap() {
  if (!state.deleteDialogOpen || deleting || !followedSelection) return;
  // Set before the task starts, so a second tap during the deletion returns early above.
  deleting = true;
  detach(deleteSelected());
}

OwnedTask<> DeviceHomeView::deleteSelected() {
  // A guarded pointer, because the controller may be destroyed while the deletion is awaited; it
  // is checked again before exit().
  QPointer<MultiselectController> chosen = followedSelection;
  ToastService& overlay = deps.overlay;
  // Held across the await and released by hand below, before the bottom bar returns and the
  // selection ends.
  BusyHold hold = overlay.holdBusy(*this);
  const DeviceStoreResult<void> deleted = co_await chosen->deleteDevices(deps.store);
  if (deleted) {
    overlay.showToast(homeText("settingsPageDeleteSuccess", "The device has been removed!"));
    LogUtils::i(gridTag, QStringLiteral("deleteDevices"), QStringLiteral("删除成功!"));
  } else {
    LogUtils::e(gridTag, QStringLiteral("deleteDevices"), deleted.error().detail);
    overlay.showToast(homeText("operationFailed", "Operation failed!"));
  }
  hold.release();
  // From here on success and failure take the same path: the bar comes back, the selection ends
  // and the dialog closes, so another try starts with a new selection.
  if (deps.showBottomBar) deps.showBottomBar(true);
  if (chosen) chosen->exit();
  // Cleared before the state change, so a listener to stateChanged already finds the deletion
  // finished.
  deleting = false;
  setState({.deleteDialogOpen = false});
}

void DeviceHomeView::openFirmware() {
  if (deps.pushRoute) deps.pushRoute(QStringLiteral("/slamFirmware"));
}

void DeviceHomeView::openAddDevice() {
  if (deps.pushRoute) deps.pushRoute(QStringLiteral("/addDevice"));
}

}  // namespace veyrun
