#include "ui/settings/AreaCodeController.h"

#include <QPointer>

#include "slam/controllers/SlamDevice.h"
#include "ui/settings/SettingsText.h"
#include "ui/settings/WifiCountryList.h"
#include "utils/log/LogUtils.h"
#include "widgets/PageHeaderController.h"
#include "widgets/overlay/ToastService.h"

namespace veyrun {
namespace {

const QString areaFormTag = QStringLiteral("WifiConfig");

}  // namespace

AreaCodeController::AreaCodeController(WifiFormDeps deps, QObject* parent)
    : QObject(parent), deps(deps) {}

void AreaCodeController::onInit() {
  load();
}

QStringList AreaCodeController::countryCodes() const {
  return WifiCountryList::codes();
}

QString AreaCodeController::backTip() {
  return PageHeaderController::backTip();
}

OwnedTask<> AreaCodeController::load() {
  ToastService& overlay = deps.toasts;
  BusyHold hold = overlay.holdBusy(*this);
  const std::optional<WifiCountryReading> read = co_await readWifiCountry(deps.device);
  hold.release();
  savedCountry = chosenCountry = read ? read->country : QString();
  bandText = read ? read->band : QString();
  emit stateChanged();
}

void AreaCodeController::pickCountry(const QString& code) {
  LogUtils::i(areaFormTag, QStringLiteral("showCountrySelectorDialog"),
              code.isEmpty() ? QStringLiteral("null") : code);
  if (!code.isEmpty()) chosenCountry = code;
  emit stateChanged();
}

void AreaCodeController::save() {
  if (updated()) setWifi({});
}

OwnedTask<> AreaCodeController::setWifi(std::function<void()> onSuccess) {
  const QString country = chosenCountry;
  const QString band = bandText;
  ToastService& overlay = deps.toasts;
  BusyHold hold = overlay.holdBusy(*this);
  // No band read counts as 5 GHz, as the scanner's own default.
  const bool taken =
      co_await deps.device.setWifiCountryMode(country, WifiCountryList::modeOf(band));
  hold.release();
  if (taken) {
    savedCountry = country;
    deps.toasts.showToast(settingsText("operationSucceeded", "Succeed!"));
    if (onSuccess) onSuccess();
    LogUtils::i(areaFormTag, QStringLiteral("saveChanges"),
                QStringLiteral("Wifi设置成功, %1,%2 ").arg(band, country));
  } else {
    deps.toasts.showToast(settingsText("operationFailed", "Operation failed!"));
    LogUtils::e(areaFormTag, QStringLiteral("saveChanges"),
                QStringLiteral("Wifi设置失败, %1,%2 ").arg(band, savedCountry));
  }
  emit stateChanged();
}

bool AreaCodeController::deviceConnected() const {
  return deps.device.connectState() == SlamConnectErrorState::connected;
}

void AreaCodeController::back() {
  if (deviceConnected() && updated()) {
    unsaved = true;
    unsavedIgnoreShown = deviceConnected();
    emit stateChanged();
    return;
  }
  emit closeRequested();
}

void AreaCodeController::unsavedSave() {
  if (!unsaved) return;
  setWifi(bound([this] {
    unsaved = false;
    emit stateChanged();
    emit closeRequested();
  }));
}

void AreaCodeController::unsavedIgnore() {
  if (!unsaved || !unsavedIgnoreShown) return;
  unsaved = false;
  emit stateChanged();
  emit closeRequested();
}

}  // namespace veyrun
