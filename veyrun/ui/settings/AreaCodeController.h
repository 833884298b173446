#pragma once

#include <functional>

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include "ui/settings/WifiConfigController.h"
#include "utils/OwnedTask.h"
#include "widgets/HeaderController.h"

namespace veyrun {

// The country-code form of a quillon or tormund: the access point's country, written back with
// the band the scanner reported, unchanged. UI thread only; work it started does nothing once
// it is gone.
class AreaCodeController final : public veyrun::HeaderController, public TaskOwner {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by SettingsPages for its country-code page")
  Q_PROPERTY(QString countryText READ countryText NOTIFY stateChanged)
  Q_PROPERTY(bool updated READ updated NOTIFY stateChanged)
  Q_PROPERTY(bool unsavedShown READ unsavedShown NOTIFY stateChanged)
  Q_PROPERTY(bool unsavedShowsIgnore READ unsavedShowsIgnore NOTIFY stateChanged)
  Q_PROPERTY(QStringList countryCodes READ countryCodes CONSTANT)

 public:
  explicit AreaCodeController(WifiFormDeps deps, QObject* parent = nullptr);

  // Reads the scanner's values, whatever network the computer is on.
  void onInit();

  Q_INVOKABLE void pickCountry(const QString& code);
  // The Save button; it does nothing while nothing changed.
  Q_INVOKABLE void save();
  void back() override;
  Q_INVOKABLE void unsavedSave();
  Q_INVOKABLE void unsavedIgnore();

  [[nodiscard]] QString countryText() const { return state.chosenCountry; }
  [[nodiscard]] QString band() const { return state.band; }
  [[nodiscard]] bool updated() const { return state.chosenCountry != state.savedCountry; }
  [[nodiscard]] bool unsavedShown() const { return state.unsaved; }
  [[nodiscard]] bool unsavedShowsIgnore() const { return state.unsavedIgnoreShown; }
  [[nodiscard]] QStringList countryCodes() const;

 signals:
  void stateChanged();
  void closeRequested();

 private:
  struct State {
    QString savedCountry;
    QString chosenCountry;
    QString band;
    bool unsaved = false;
    bool unsavedIgnoreShown = false;
    // The scanner's values came in, even when they were empty.
    bool read = false;
    bool operator==(const State&) const = default;
  };
  void setState(State next);
  OwnedTask<> load();
  OwnedTask<> setWifi(std::function<void()> onSuccess);
  [[nodiscard]] bool deviceConnected() const;

  WifiFormDeps deps;
  State state;
};

}  // namespace veyrun
