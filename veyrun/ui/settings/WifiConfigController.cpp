/*
 * Runs the Wi-Fi form as one State value holding what the scanner last reported or accepted beside
 * what the user has chosen. Each change copies the state, edits the copy and publishes it through
 * setState, so QML sees related fields change together. Loading fills both sides, picks alter only
 * the chosen one, and a successful write copies the written values to the saved one. Leaving the
 * page compares the two sides and may ask first.
 */
#include "ui/settings/WifiConfigController.h"

#include <QPointer>

#include "slam/controllers/ConnectionController.h"
#include "slam/controllers/SlamDevice.h"
#include "ui/settings/SettingsText.h"
#include "ui/settings/WifiCountryList.h"
#include "utils/log/LogUtils.h"
#include "widgets/dialog/OvDialog.h"
#include "widgets/overlay/ToastService.h"

namespace veyrun {
namespace {

const QString wifiFormTag = QStringLiteral("WifiConfig");

}  // namespace

WifiConfigController::WifiConfigController(WifiFormDeps deps, QObject* parent)
    : HeaderController(parent), deps(deps) {}

void WifiConfigController::setState(State next) {
  // An unchanged state emits nothing. The one signal serves all the changing properties, so each
  // emission makes QML read them all again.
  if (next == state) return;
  state = std::move(next);
  emit stateChanged();
}

void WifiConfigController::onInit() {
  load();
}

QStringList WifiConfigController::countryCodes() const {
  return WifiCountryList::codes();
}

OwnedTask<> WifiConfigController::load() {
  const bool onDeviceWifi = co_await deps.connection.isConnectingCurrentDevice(&deps.device);
  // Off the scanner's network the form keeps its empty values, which saveChanges later answers
  // with the request to connect.
  if (!onDeviceWifi) co_return;
  ToastService& overlay = deps.toasts;
  BusyHold hold = overlay.holdBusy(*this);
  const std::optional<WifiCountryReading> read = co_await readWifiCountry(deps.device);
  hold.release();
  // Copied after the waits, so it starts from the state as it stands now and not as it was before
  // the read.
  State next = state;
  next.savedCountry = next.chosenCountry = read ? read->country : QString();
  next.savedBand = next.chosenBand = read ? read->band : QString();
  next.read = true;
  // The lock may already change the chosen band here: a scanner reporting "JP" with "5G" gets
  // chosen "2.4G" against saved "5G", so updated() is true before the user touches anything.
  applyBandLock(next);
  setState(next);
}

// Must run after every change of the chosen country. A country without a restriction only lifts
// the lock and keeps the band: going from "JP" to "US" leaves "2.4G" chosen but free to change. An
// empty country counts as unrestricted.
void WifiConfigController::applyBandLock(State& next) {
  if (WifiCountryList::isOnly24G(next.chosenCountry)) {
    next.chosenBand = QString::fromLatin1(WifiCountryList::band24);
    next.locked = true;
  } else if (WifiCountryList::isOnly5G(next.chosenCountry)) {
    next.chosenBand = QString::fromLatin1(WifiCountryList::band5);
    next.locked = true;
  } else {
    next.locked = false;
  }
}

bool WifiConfigController::updated() const {
  return state.chosenCountry != state.savedCountry || state.chosenBand != state.savedBand;
}

QString WifiConfigController::hintText() const {
  // Formatted in the catalogue: the word goes in as its argument.
  const QString word = QStringLiteral("SLAM");
  QString hint = Messages::text(QStringLiteral("settingsPageWifiPleaseSetWifi"),
                                QStringLiteral("Please select the country code and Wi-Fi frequency "
                                               "band of your current %1 device.")
                                    .arg(word),
                                {word});
  // The advice appears only once something differs from the saved values, and not where 5G is
  // ruled out: a change to "DE" adds it, a change to "JP" does not.
  if (updated() && !WifiCountryList::isOnly24G(state.chosenCountry)) {
    hint += settingsText("settingsPageWifiRecommend5G", "5G Wi-Fi frequency band is recommended.");
  }
  return hint;
}

bool WifiConfigController::bandPickerStartsOn24G() const {
  return state.chosenBand == QLatin1String(WifiCountryList::band24);
}

// The order matters, as bandPickerStart picks by index: 0 for 2.4G, 1 for 5G, the latter also when
// no band is known.
QStringList WifiConfigController::bandOptions() {
  return {QString::fromLatin1(WifiCountryList::band24),
          QString::fromLatin1(WifiCountryList::band5) + QLatin1Char('(') +
              settingsText("recommended", "Recommended") + QLatin1Char(')')};
}

QString WifiConfigController::bandPickerStart() const {
  return bandOptions().value(bandPickerStartsOn24G() ? 0 : 1);
}

void WifiConfigController::pickCountry(const QString& code) {
  LogUtils::i(wifiFormTag, QStringLiteral("showCountrySelectorDialog"),
              code.isEmpty() ? QStringLiteral("null") : code);
  State next = state;
  if (!code.isEmpty()) next.chosenCountry = code;
  applyBandLock(next);
  setState(next);
}

void WifiConfigController::chooseBand(bool is24G) {
  if (state.locked) return;
  State next = state;
  next.chosenBand = QString::fromLatin1(is24G ? WifiCountryList::band24 : WifiCountryList::band5);
  setState(next);
}

void WifiConfigController::chooseBandOption(const QString& option) {
  // Compared with the 2.4G text because that option is shown bare, while the other carries a
  // translated suffix, as in "5G(Recommended)", and would not equal the plain band text.
  chooseBand(option == QLatin1String(WifiCountryList::band24));
}

void WifiConfigController::save() {
  saveChanges({});
}

// `onSuccess` runs only after the scanner has accepted the write, so a missing value, an
// unconfirmed warning or a failed write leaves it uncalled.
OwnedTask<> WifiConfigController::saveChanges(std::function<void()> onSuccess) {
  if (state.chosenBand.isEmpty() || state.chosenCountry.isEmpty()) {
    const QString word = QStringLiteral("SLAM");
    deps.toasts.showToast(Messages::text(QStringLiteral("connectPellar"),
                                         QStringLiteral("Please connect to %1's Wi-Fi").arg(word),
                                         {word}));
    co_return;
  }
  // Only a band change needs the warning. From saved "US" and "5G", choosing "DE" writes straight
  // away, while choosing "2.4G" asks first.
  if (state.chosenBand == state.savedBand) {
    co_await setWifi(std::move(onSuccess));
    co_return;
  }
  static_cast<void>(deps.dialogs.showSimpleDialog(
      DialogType::setWifiWarn,
      SimpleDialogOptions{
          .title = settingsText("settingsPageWifiSettings", "Wi-Fi Settings"),
          .content = settingsText(
              "settingsPageWifiSettingsBandWarn",
              "After changing the frequency band, you need to wait for the device to switch the "
              "frequency band, which may take several minutes. You can also manually reboot the "
              "device to switch. Do you want to confirm the modification?"),
          .cancelText = std::nullopt,
          .confirmText = std::nullopt,
          .onCancel = {},
          .onConfirm = bound([this, onSuccess](BaseDialog&) { setWifi(onSuccess); }),
      }));
}

OwnedTask<> WifiConfigController::setWifi(std::function<void()> onSuccess) {
  // Taken before the wait, so that what gets recorded as saved is what was sent, even if the user
  // picks something else meanwhile; updated() then stays true for the newer choice.
  const QString country = state.chosenCountry;
  const QString band = state.chosenBand;
  ToastService& overlay = deps.toasts;
  BusyHold hold = overlay.holdBusy(*this);
  const bool taken =
      co_await deps.device.setWifiCountryMode(country, WifiCountryList::modeOf(band));
  hold.release();
  if (taken) {
    State next = state;
    next.savedCountry = country;
    next.savedBand = band;
    setState(next);
    deps.toasts.showToast(settingsText("operationSucceeded", "Succeed!"));
    // Called after the saved values are published, so a callback that copies the state, as the one
    // from unsavedSave does, keeps them.
    if (onSuccess) onSuccess();
    LogUtils::i(wifiFormTag, QStringLiteral("saveChanges"),
                QStringLiteral("Wifi设置成功, %1,%2 ").arg(band, country));
  } else {
    deps.toasts.showToast(settingsText("operationFailed", "Operation failed!"));
    LogUtils::e(wifiFormTag, QStringLiteral("saveChanges"),
                QStringLiteral("Wifi设置失败, %1,%2 ").arg(state.savedBand, state.savedCountry));
  }
}

void WifiConfigController::back() {
  runBack();
}

OwnedTask<> WifiConfigController::runBack() {
  const bool onDeviceWifi = co_await deps.connection.isConnectingCurrentDevice(&deps.device);
  // updated() is read after the wait and so counts the latest choices. Off the scanner's network
  // the page closes without asking, even with changes.
  if (onDeviceWifi && updated()) {
    co_await showUnsaved();
    co_return;
  }
  emit closeRequested();
}

OwnedTask<> WifiConfigController::showUnsaved() {
  // Asked again because the network may have changed since runBack looked; the ignore choice is
  // offered only if the computer is still on the scanner's network.
  const bool onDeviceWifi = co_await deps.connection.isConnectingCurrentDevice(&deps.device);
  State next = state;
  next.unsaved = true;
  next.unsavedIgnoreShown = onDeviceWifi;
  setState(next);
}

void WifiConfigController::unsavedSave() {
  if (!state.unsaved) return;
  // The dialog stays while the save fails or waits on the band warning.
  saveChanges(bound([this] {
    State next = state;
    next.unsaved = false;
    setState(next);
    emit closeRequested();
  }));
}

void WifiConfigController::unsavedIgnore() {
  // Does nothing unless the question is open and ignoring was offered. The chosen values are not
  // reset, as the page is about to close.
  if (!state.unsaved || !state.unsavedIgnoreShown) return;
  State next = state;
  next.unsaved = false;
  setState(next);
  emit closeRequested();
}

}  // namespace veyrun
