#pragma once

#include <functional>
#include <optional>

#include <QtQml/qqmlregistration.h>
#include <QObject>

#include "ui/settings/RegularSettingsController.h"
#include "widgets/EngineProvided.h"
#include "widgets/slam/ErrorStateController.h"

// The forms and the country list the factories hand to QML.
Q_MOC_INCLUDE("ui/settings/AreaCodeController.h")
Q_MOC_INCLUDE("ui/settings/WifiConfigController.h")
Q_MOC_INCLUDE("widgets/intl_input_phone_number/src/widgets/CountrySearchListModel.h")

class QQmlContext;

namespace veyrun {

class AreaCodeController;
class ConnectionController;
class CountrySearchListModel;
class OvDialog;
class ToastService;
class WifiConfigController;

// What the Wi-Fi and country-code forms are made with, as the app stands when one opens.
struct WifiFormServices {
  ConnectionController& connection;
  OvDialog& dialogs;
  ToastService& toasts;
  // The language code of the app's locale; the country picker names countries in it.
  QString languageCode;
};

// The route page "/settings": makes the general settings' state of a scanner when the page is
// built and the fault indicator of the second-generation camera page; QML reaches it as the
// singleton `SettingsPages`. UI thread only.
class SettingsPage : public QObject, public EngineProvided<SettingsPage> {
  Q_OBJECT
  QML_NAMED_ELEMENT(SettingsPages)
  QML_SINGLETON

 public:
  // `deps` gives the services as they stand when a page is made; none while they are not up.
  explicit SettingsPage(std::function<std::optional<RegularSettingsDeps>()> deps,
                        std::function<std::optional<WifiFormServices>()> forms = {},
                        QObject* parent = nullptr);

  // The state of the settings of `device` (a SlamDevice), owned by `owner`; null for another
  // object or before the services are up.
  Q_INVOKABLE veyrun::RegularSettingsController* regular(QObject* device, bool shouldLeadWifi,
                                                         QObject* owner);
  // The fault indicator of a SorvikCameraController's page, owned by `owner`; it polls from now.
  Q_INVOKABLE veyrun::ErrorStateController* sorvikErrorState(QObject* camera, QObject* owner);
  // The Wi-Fi form of `device` (a SlamDevice), owned by `owner` and reading the scanner from
  // now; null for another object or before the services are up.
  Q_INVOKABLE veyrun::WifiConfigController* wifiConfig(QObject* device, QObject* owner);
  // The country-code form, likewise.
  Q_INVOKABLE veyrun::AreaCodeController* areaCode(QObject* device, QObject* owner);
  // The country picker's list of one opening, owned by `owner`, whose earlier list goes; a
  // picked country goes to `form`'s pickCountry (a WifiConfigController or AreaCodeController).
  Q_INVOKABLE veyrun::CountrySearchListModel* countryPicker(QObject* form, QObject* owner);

 private:
  std::function<std::optional<RegularSettingsDeps>()> deps;
  std::function<std::optional<WifiFormServices>()> forms;
};

// Registers "/settings" for a scanner argument (another argument opens nothing) and gives the
// context's engine `SettingsPages`, owned by the context.
void composeSettingsPages(QQmlContext& context,
                          std::function<std::optional<RegularSettingsDeps>()> deps,
                          std::function<std::optional<WifiFormServices>()> forms = {});

}  // namespace veyrun
