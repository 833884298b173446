/*
 * Offers shortcuts that feed a sample scanner to the repository or open pages for the first
 * scanner in its store. The work-page shortcuts set the device object's state or connect state
 * first and then push the route, so the page opens on the prepared values. The floating status,
 * RTK page and job configuration are optional hooks, tested before each call.
 */
#include "ui/debug/slam_debug/SlamManageController.h"

#include <QDebug>

#include "route/Navigator.h"
#include "slam/controllers/SlamRepository.h"
#include "ui/debug/DiagnosticsSettings.h"
#include "widgets/overlay/ToastService.h"

namespace veyrun {

SlamManageController::SlamManageController(SlamManageDeps deps, QObject* parent)
    : QObject(parent), deps(std::move(deps)) {}

// Five fields joined by semicolons, the stored password second:
// "pellar_00089;<password>;wpa2;PELLAR220400089;0".
QString SlamManageController::sampleText() const {
  return QStringList{QStringLiteral("pellar_00089"),
                     scannerApPasswordPreference.read(deps.preferences), QStringLiteral("wpa2"),
                     QStringLiteral("PELLAR220400089"), QStringLiteral("0")}
      .join(u';');
}

// The empty check must come first, since first() requires a non-empty list.
SlamDevicePtr SlamManageController::firstKnown() const {
  const SlamDeviceList& known = deps.repository.deviceStore().deviceList();
  return known.isEmpty() ? nullptr : known.first();
}

QCoro::Task<> SlamManageController::addSampleDevice() {
  if (deps.showFloatingStatus) deps.showFloatingStatus();
  co_await deps.repository.processNfcMsg(sampleText());
}

void SlamManageController::connectDirect(const SlamDevicePtr& device) {
  // The route argument is a bare pointer that owns nothing, so the device must be kept alive
  // elsewhere while the page uses it.
  deps.navigator.pushNamed(QStringLiteral("/slam"), QVariant::fromValue<QObject*>(device.get()));
}

void SlamManageController::standBy() {
  const SlamDevicePtr device = firstKnown();
  if (!device) return;
  device->state = DeviceState::StandBy;
  connectDirect(device);
}

void SlamManageController::directWork() {
  const SlamDevicePtr device = firstKnown();
  // This shortcut tells the user to add a device first; the others return silently without one.
  if (!device) {
    deps.toasts.showToast(QStringLiteral("请先添加设备"));
    return;
  }
  device->state = DeviceState::Working;
  device->setConnectState(SlamConnectErrorState::connected);
  connectDirect(device);
  // Of the shortcuts, only this one also makes the scanner the repository's current device.
  deps.repository.setCurrentDevice(device);
}

void SlamManageController::connectOnly() {
  const SlamDevicePtr device = firstKnown();
  if (!device) return;
  device->setConnectState(SlamConnectErrorState::connected);
  connectDirect(device);
}

void SlamManageController::rtkData() {
  const SlamDevicePtr device = firstKnown();
  if (!device) return;
  if (deps.openRtkData) {
    deps.openRtkData(device);
  } else {
    qInfo().noquote() << "SlamRtkDataPage: no such page in this build";
  }
}

void SlamManageController::jobConfig() {
  const SlamDevicePtr device = firstKnown();
  if (!device) return;
  if (deps.openJobConfig) {
    deps.openJobConfig(device);
  } else {
    qInfo().noquote() << "SlamJobConfigDialog: not reachable from this page in this build";
  }
}

}  // namespace veyrun
