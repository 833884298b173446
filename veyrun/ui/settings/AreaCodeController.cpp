/*
 * Edits the country code of a scanner's access point. load() fills the saved and the chosen
 * country with the same reading; the form counts as changed while they differ, and setWifi()
 * closes the gap once the scanner accepts the choice. Leaving with a change while connected raises
 * a prompt instead of closing, and unsavedSave() or unsavedIgnore() can then end it.
 */
#include "ui/settings/AreaCodeController.h"

#include <QPointer>

#include "slam/controllers/SlamDevice.h"
#include "ui/settings/SettingsText.h"
#include "ui/settings/WifiCountryList.h"
#include "utils/log/LogUtils.h"
#include "widgets/overlay/ToastService.h"

namespace veyrun {
namespace {

const QString areaFormTag = QStringLiteral("WifiConfig");

}  // namespace

AreaCodeController::AreaCodeController(WifiFormDeps deps, QObject* parent)
    : HeaderController(parent), deps(deps) {}

void AreaCodeController::setState(State next) {
  if (next == state) return;
  state = std::move(next);
  emit stateChanged();
}

void AreaCodeController::onInit() {
  load();
}

QStringList AreaCodeController::countryCodes() const {
  return WifiCountryList::codes();
}

OwnedTask<> AreaCodeController::load() {
  ToastService& overlay = deps.toasts;
  BusyHold hold = overlay.holdBusy(*this);
  const std::optional<WifiCountryReading> read = co_await readWifiCountry(deps.device);
  hold.release();
  State next = state;
  // A failed read leaves both countries empty, so they are equal and the form is unchanged until a
  // country is picked.
  next.savedCountry = next.chosenCountry = read ? read->country : QString();
  next.band = read ? read->band : QString();
  next.read = true;
  setState(next);
}

void AreaCodeController::pickCountry(const QString& code) {
  LogUtils::i(areaFormTag, QStringLiteral("showCountrySelectorDialog"),
              code.isEmpty() ? QStringLiteral("null") : code);
  // An empty code means that nothing was chosen; the earlier choice stays.
  if (code.isEmpty()) return;
  State next = state;
  next.chosenCountry = code;
  setState(next);
}

void AreaCodeController::save() {
  if (updated()) setWifi({});
}

OwnedTask<> AreaCodeController::setWifi(std::function<void()> onSuccess) {
  // Copied because the choice can change during the wait. If "DE" is sent and "FR" is picked
  // meanwhile, "DE" becomes the saved country and the form still counts as changed.
  const QString country = state.chosenCountry;
  const QString band = state.band;
  ToastService& overlay = deps.toasts;
  BusyHold hold = overlay.holdBusy(*this);
  // No band read counts as 5 GHz, as the scanner's own default.
  const bool taken =
      co_await deps.device.setWifiCountryMode(country, WifiCountryList::modeOf(band));
  hold.release();
  if (taken) {
    State next = state;
    next.savedCountry = country;
    setState(next);
    deps.toasts.showToast(settingsText("operationSucceeded", "Succeed!"));
    if (onSuccess) onSuccess();
    LogUtils::i(areaFormTag, QStringLiteral("saveChanges"),
                QStringLiteral("Wifi设置成功, %1,%2 ").arg(band, country));
  } else {
    // savedCountry stays as it was, so a changed form still counts as changed and Save can be
    // tried again; onSuccess is not run, which leaves an open prompt in place.
    deps.toasts.showToast(settingsText("operationFailed", "Operation failed!"));
    LogUtils::e(areaFormTag, QStringLiteral("saveChanges"),
                QStringLiteral("Wifi设置失败, %1,%2 ").arg(band, state.savedCountry));
  }
}

bool AreaCodeController::deviceConnected() const {
  return deps.device.connectState() == SlamConnectErrorState::connected;
}

void AreaCodeController::back() {
  // Without a connection the change could not be written, so the page closes and drops it.
  if (deviceConnected() && updated()) {
    State next = state;
    next.unsaved = true;
    next.unsavedIgnoreShown = deviceConnected();
    setState(next);
    return;
  }
  emit closeRequested();
}

void AreaCodeController::unsavedSave() {
  if (!state.unsaved) return;
  // The prompt goes and the page closes only after the scanner took the values.
  setWifi(bound([this] {
    State next = state;
    next.unsaved = false;
    setState(next);
    emit closeRequested();
  }));
}

void AreaCodeController::unsavedIgnore() {
  if (!state.unsaved || !state.unsavedIgnoreShown) return;
  State next = state;
  next.unsaved = false;
  setState(next);
  emit closeRequested();
}

}  // namespace veyrun
