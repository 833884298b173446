#pragma once

#include <functional>

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>
#include "utils/OwnedTask.h"
#include "widgets/HeaderController.h"

namespace veyrun {

class ConnectionController;
class OvDialog;
class SlamDevice;
class ToastService;

// What the Wi-Fi and country-code forms work with; every reference outlives the form.
struct WifiFormDeps {
  SlamDevice& device;
  // Tells whether the computer is on the scanner's access point.
  ConnectionController& connection;
  OvDialog& dialogs;
  // The toasts and the loading overlay.
  ToastService& toasts;
};

// The Wi-Fi form of a pellar or sorvik: the access point's country and band, read only while
// the computer is on that access point, a band fixed by countries that allow one, a warning
// before a band change, and both written in one operation. UI thread only; work it started
// does nothing once it is gone.
class WifiConfigController final : public veyrun::HeaderController, public TaskOwner {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by SettingsPages for its Wi-Fi page")
  Q_PROPERTY(QString countryText READ countryText NOTIFY stateChanged)
  Q_PROPERTY(QString bandText READ bandText NOTIFY stateChanged)
  Q_PROPERTY(bool bandLocked READ bandLocked NOTIFY stateChanged)
  Q_PROPERTY(bool updated READ updated NOTIFY stateChanged)
  Q_PROPERTY(QString hintText READ hintText NOTIFY stateChanged)
  Q_PROPERTY(bool bandPickerStartsOn24G READ bandPickerStartsOn24G NOTIFY stateChanged)
  Q_PROPERTY(bool unsavedShown READ unsavedShown NOTIFY stateChanged)
  Q_PROPERTY(bool unsavedShowsIgnore READ unsavedShowsIgnore NOTIFY stateChanged)
  Q_PROPERTY(QStringList countryCodes READ countryCodes CONSTANT)
  Q_PROPERTY(QStringList bandOptions READ bandOptions CONSTANT)
  Q_PROPERTY(QString bandPickerStart READ bandPickerStart NOTIFY stateChanged)

 public:
  explicit WifiConfigController(WifiFormDeps deps, QObject* parent = nullptr);

  // Reads the scanner's values when the computer is on its access point.
  void onInit();

  // The picker closed: with a code the chosen country becomes it, empty keeps the choice.
  Q_INVOKABLE void pickCountry(const QString& code);
  // The band picker confirmed; ignored while the band is locked.
  Q_INVOKABLE void chooseBand(bool is24G);
  // The band picker confirmed one of `bandOptions`.
  Q_INVOKABLE void chooseBandOption(const QString& option);
  Q_INVOKABLE void save();
  // The page's back: asks about unsaved changes on the scanner's network, else closes.
  void back() override;
  Q_INVOKABLE void unsavedSave();
  Q_INVOKABLE void unsavedIgnore();

  [[nodiscard]] QString countryText() const { return state.chosenCountry; }
  [[nodiscard]] QString bandText() const { return state.chosenBand; }
  [[nodiscard]] bool bandLocked() const { return state.locked; }
  [[nodiscard]] bool updated() const;
  [[nodiscard]] QString hintText() const;
  [[nodiscard]] bool bandPickerStartsOn24G() const;
  [[nodiscard]] bool unsavedShown() const { return state.unsaved; }
  [[nodiscard]] bool unsavedShowsIgnore() const { return state.unsavedIgnoreShown; }
  [[nodiscard]] QStringList countryCodes() const;
  // The band picker's choices: "2.4G", then the recommended 5 GHz one.
  [[nodiscard]] static QStringList bandOptions();
  // The choice the band picker starts on: 2.4 GHz only when that band is chosen.
  [[nodiscard]] QString bandPickerStart() const;

 signals:
  void stateChanged();
  // The form is done: the page closes.
  void closeRequested();

 private:
  struct State {
    QString savedCountry;
    QString savedBand;
    QString chosenCountry;
    QString chosenBand;
    bool locked = false;
    bool unsaved = false;
    bool unsavedIgnoreShown = false;
    // The scanner's values came in, even when they were empty.
    bool read = false;
    bool operator==(const State&) const = default;
  };
  void setState(State next);
  static void applyBandLock(State& next);
  OwnedTask<> load();
  OwnedTask<> saveChanges(std::function<void()> onSuccess);
  OwnedTask<> setWifi(std::function<void()> onSuccess);
  OwnedTask<> runBack();
  OwnedTask<> showUnsaved();

  WifiFormDeps deps;
  State state;
};

}  // namespace veyrun
