/*
 * Makes the controllers behind the settings screens and registers the "/settings" route that leads
 * to them. The factories that take a device or camera cast the plain QObject from QML to the class
 * they need, ask a stored function for the current services and return null when either is
 * lacking; otherwise they build the controller under its owner and start it. The country picker is
 * looser: it needs a form but falls back when services are absent. composeSettingsPages joins the
 * two halves, as the page spec carries the device that QML later passes back to these factories.
 */
#include "ui/settings/SettingsPage.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QUrl>

#include "route/Routes.h"
#include "slam/controllers/SlamDevice.h"
#include "ui/settings/AreaCodeController.h"
#include "ui/settings/SettingsText.h"
#include "ui/settings/WifiConfigController.h"
#include "ui/settings/WifiCountryList.h"
#include "ui/settings/camera/SorvikCameraController.h"
#include "widgets/intl_input_phone_number/src/widgets/CountrySearchListModel.h"
#include "widgets/slam/ErrorStateController.h"

namespace veyrun {

namespace {

// Shared by wifiConfig and areaCode, so both forms take the same constructor arguments and the
// same start. `forms` is tested before the call because it may be an empty function, which would
// throw when called.
template <class Form>
Form* makeWifiForm(QObject* device, const std::function<std::optional<WifiFormServices>()>& forms,
                   QObject* owner) {
  auto* scanner = qobject_cast<SlamDevice*>(device);
  if (!scanner || !forms) return nullptr;
  const auto services = forms();
  if (!services) return nullptr;
  auto* made = new Form(WifiFormDeps{.device = *scanner,
                                     .connection = services->connection,
                                     .dialogs = services->dialogs,
                                     .toasts = services->toasts},
                        owner);
  // Runs only on a fully built form, since its first read of the scanner uses the dependencies and
  // the owner set by the constructor.
  made->onInit();
  return made;
}

}  // namespace

SettingsPage::SettingsPage(std::function<std::optional<RegularSettingsDeps>()> deps,
                           std::function<std::optional<WifiFormServices>()> forms, QObject* parent)
    : QObject(parent), deps(std::move(deps)), forms(std::move(forms)) {}

RegularSettingsController* SettingsPage::regular(QObject* device, bool shouldLeadWifi,
                                                 QObject* owner) {
  auto* scanner = qobject_cast<SlamDevice*>(device);
  if (!scanner) return nullptr;
  // Asked anew for each page and then moved into the controller, so two pages never share one
  // services value.
  auto services = deps();
  if (!services) return nullptr;
  // Parented, so QML's garbage collector leaves it to its owner.
  auto* made = new RegularSettingsController(std::move(*services), *scanner, shouldLeadWifi,
                                             owner ? owner : this);
  made->onInit();
  return made;
}

ErrorStateController* SettingsPage::sorvikErrorState(QObject* camera, QObject* owner) {
  // A QPointer, because the two callbacks below run later, on each poll, and the camera may be
  // destroyed in between. Once it is gone, `detect` answers false and `errors` an empty list
  // instead of reaching through a dangling pointer.
  QPointer<SorvikCameraController> controller(qobject_cast<SorvikCameraController*>(camera));
  if (!controller) return nullptr;
  auto services = deps();
  if (!services) return nullptr;
  auto* made =
      new ErrorStateController(settingsText("deviceInfoErrorCameraHasError", "Camera Error,"),
                               {.detect = [controller]() -> QCoro::Task<bool> {
                                  if (!controller) co_return false;
                                  co_return co_await controller->getCameraHasError();
                                },
                                .errors = [controller]() -> QCoro::Task<QStringList> {
                                  if (!controller) co_return QStringList();
                                  co_return co_await controller->getCameraErrors();
                                }},
                               services->dialogs, services->timers, owner ? owner : this);
  made->start();
  return made;
}

WifiConfigController* SettingsPage::wifiConfig(QObject* device, QObject* owner) {
  return makeWifiForm<WifiConfigController>(device, forms, owner ? owner : this);
}

AreaCodeController* SettingsPage::areaCode(QObject* device, QObject* owner) {
  return makeWifiForm<AreaCodeController>(device, forms, owner ? owner : this);
}

CountrySearchListModel* SettingsPage::countryPicker(QObject* form, QObject* owner) {
  if (!form) return nullptr;
  // Without an owner the lists hang on this object, so the clean-up below then replaces the list
  // of any earlier opening that had no owner either.
  QObject* holder = owner ? owner : this;
  // One list per opening: the search of the last one does not come back.
  for (auto* earlier :
       holder->findChildren<CountrySearchListModel*>(QString(), Qt::FindDirectChildrenOnly)) {
    // Deleted by the event loop rather than at once, as QML may still be using the old list while
    // this call runs. Only direct children are searched, which leaves lists held deeper in the
    // owner's tree alone.
    earlier->deleteLater();
  }
  // Missing services do not stop the picker: the language is then empty, and the list is given no
  // language at all rather than an empty one.
  const auto services = forms ? forms() : std::nullopt;
  const QString language =
      WifiCountryList::pickerLanguage(services ? services->languageCode : QString());
  auto* list = new CountrySearchListModel(
      WifiCountryList::countries(),
      language.isEmpty() ? std::nullopt : std::optional<QString>(language), holder);
  QQmlEngine::setObjectOwnership(list, QQmlEngine::CppOwnership);
  // `form` is also the connection's context object, so the connection ends with the form and the
  // captured raw pointer is not used after that. The method is called by name because `form`
  // arrives as a plain QObject and may be of either form class; pickCountry must therefore stay
  // invokable under exactly this name.
  connect(list, &CountrySearchListModel::picked, form, [form](const QString& code) {
    QMetaObject::invokeMethod(form, "pickCountry", Q_ARG(QString, code));
  });
  return list;
}

void composeSettingsPages(QQmlContext& context,
                          std::function<std::optional<RegularSettingsDeps>()> deps,
                          std::function<std::optional<WifiFormServices>()> forms) {
  Routes::registerArgumentPage(
      QStringLiteral("/settings"), [](const QVariant& argument) -> std::optional<PageSpec> {
        const QVariantMap map = argument.toMap();
        // An argument that is no map converts to an empty one, so the lookup gives a null object,
        // the cast gives null and the route yields no page.
        auto* device =
            qobject_cast<SlamDevice*>(map.value(QStringLiteral("device")).value<QObject*>());
        if (!device) return std::nullopt;
        return PageSpec{QUrl(QStringLiteral("qrc:/ui/settings/RegularSettings.qml")),
                        {{QStringLiteral("device"), QVariant::fromValue<QObject*>(device)},
                         {QStringLiteral("shouldLeadWifi"), Routes::shouldLeadWifi(map)}}};
      });
  SettingsPage::provide(*context.engine(),
                        *new SettingsPage(std::move(deps), std::move(forms), &context));
}

}  // namespace veyrun
