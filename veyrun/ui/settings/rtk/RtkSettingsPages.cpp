/*
 * Opens the RTK settings page for a scanner and builds the objects behind it.
 * composeRtkSettingsPages registers the route and provides the factory to the QML engine. The
 * route's handler remembers the scanner and passes it to the page as its "device" property; form()
 * turns such an object into a form with its bloc and, if configured, a status controller. Services
 * such as the configs and toasts arrive as functions that form() calls, so composing the pages
 * does not need them yet.
 */
#include "ui/settings/rtk/RtkSettingsPages.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QTimer>

#include "kavo/KavoServices.h"
#include "kavo/ui/common/ModalLayer.h"
#include "kavo/ui/settings/cors/CorsServerAddPage.h"
#include "route/Navigator.h"
#include "route/Routes.h"
#include "slam/controllers/SlamDevice.h"
#include "ui/settings/rtk/CorsSettingForm.h"
#include "ui/settings/rtk/RtkNtripStatusController.h"
#include "widgets/overlay/ToastService.h"

namespace veyrun {
namespace {

// Written by the route's handler and read through settingsDevice(). The QPointer turns null by
// itself when the scanner is destroyed; closing the page does not clear it.
QPointer<SlamDevice>& storedSettingsDevice() {
  static QPointer<SlamDevice> device;
  return device;
}

}  // namespace

SlamDevice* settingsDevice() {
  return storedSettingsDevice().data();
}

RtkSettingsPages::RtkSettingsPages(RtkSettingsPagesDeps given, QObject* parent)
    : QObject(parent), deps(std::move(given)) {}

QUrl RtkSettingsPages::pageUrl() {
  return QUrl(QStringLiteral("qrc:/ui/settings/rtk/RtkSettingsPage.qml"));
}

void RtkSettingsPages::registerRoute() {
  Routes::registerArgumentPage(
      QStringLiteral("/settings/rtk"), [](const QVariant& argument) -> std::optional<PageSpec> {
        auto* device = qobject_cast<SlamDevice*>(argument.value<QObject*>());
        // An argument that holds no SlamDevice yields no page and leaves the scanner stored
        // earlier in place.
        if (!device) return std::nullopt;
        storedSettingsDevice() = device;
        return PageSpec{pageUrl(),
                        {{QStringLiteral("device"), QVariant::fromValue<QObject*>(device)}}};
      });
}

CorsSettingFormState* RtkSettingsPages::form(QObject* device, QObject* owner) {
  // An unset scannerOf counts like an object that is no scanner: no form is made.
  auto scanner = deps.scannerOf ? deps.scannerOf(device) : std::nullopt;
  if (!scanner) return nullptr;
  std::function<QObject*(QObject*)> makeStatus;
  if (deps.makeStatus) {
    // Captures copies of the function and the device pointer instead of `this`, so the closure
    // stands on its own. Without deps.makeStatus it stays empty, and the form then sets no status.
    makeStatus = [make = deps.makeStatus, target = scanner->device](QObject* parent) {
      return make(target, parent);
    };
  }
  auto* made = new CorsSettingFormState(
      CorsSettingFormState::Deps{.bloc = std::make_unique<RtkSettingsBloc>(
                                     RtkSettingsDeps{.api = scanner->api,
                                                     .isConnected = scanner->isConnected,
                                                     .configs = deps.configs(),
                                                     .oldAccounts = deps.oldAccounts(),
                                                     .timers = deps.timers,
                                                     .ntrip = deps.ntrip}),
                                 .toasts = deps.toasts(),
                                 .modal = deps.modal(),
                                 .openServerAdd =
                                     [navigator = &deps.navigator, root = deps.kavoRoot] {
                                       // Runs on a later tap, so it holds the navigator's address
                                       // and a copy of the root and does not reach back into this
                                       // factory.
                                       navigator->pushPage(kavo::CorsServerAddPage::route(root));
                                     },
                                 .makeStatus = std::move(makeStatus)},
      owner);
  // The page owns it; the engine's collector must not take it.
  QQmlEngine::setObjectOwnership(made, QQmlEngine::CppOwnership);
  return made;
}

std::optional<RtkScannerAccess> slamScannerAccess(QObject* object) {
  auto* device = qobject_cast<SlamDevice*>(object);
  if (!device) return std::nullopt;
  // With the QPointer, isConnected answers false once the scanner is gone. The API is a plain
  // reference, and RtkSettingsBloc::save asks isConnected before using it.
  const QPointer<SlamDevice> alive(device);
  return RtkScannerAccess{.api = device->apiService(),
                          .isConnected = [alive] { return alive && alive->isConnected(); },
                          .device = device};
}

QObject* makeNtripStatus(SlamDevice* device, TimerSource& timers, QObject* parent) {
  auto* status = new RtkNtripStatusController(device, timers, parent);
  // Called from the form's constructor, so the first settings read and the poll timer begin before
  // the form itself starts.
  status->onInit();
  // Ready once the form that shows it is built: the status bits show at once, not a poll later.
  QTimer::singleShot(0, status, [status] { status->onReady(); });
  return status;
}

void RtkSettingsPages::back() {
  deps.navigator.pop();
}

void composeRtkSettingsPages(Navigator& navigator, QQmlContext& context, TimerSource& timers) {
  RtkSettingsPages::registerRoute();
  // Parented to the context, which deletes the factory when it goes. The lambdas look services up
  // on each call and keep only a reference to the timers.
  auto* pages = new RtkSettingsPages(
      RtkSettingsPagesDeps{
          .configs = []() -> kavo::KavoConfigManager& {
            return kavo::KavoServices::instance().configs();
          },
          .oldAccounts = []() -> SecureStore& {
            return kavo::KavoServices::instance().secureStore();
          },
          .toasts = []() -> ToastService& { return ToastService::instance(); },
          .modal = []() -> kavo::ModalLayer& { return kavo::ModalLayer::instance(); },
          .navigator = navigator,
          .timers = timers,
          .scannerOf = &slamScannerAccess,
          .makeStatus = [&timers](
                            SlamDevice* device,
                            QObject* parent) { return makeNtripStatus(device, timers, parent); }},
      &context);
  RtkSettingsPages::provide(*context.engine(), *pages);
}

}  // namespace veyrun
