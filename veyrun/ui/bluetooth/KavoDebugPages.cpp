/*
 * Connects the receiver debug page to the rest of the app. compose() registers the route, then
 * creates one services object and one pages object under the QML context and provides the latter
 * to the engine. The page gets its controller and its device pickers from there, and a picker
 * hands its choice straight to the controller it was opened for. All controllers made this way
 * share one toast layer and one secret store.
 */
#include "ui/bluetooth/KavoDebugPages.h"

#include <QPointer>
#include <QQmlContext>
#include <QUrl>

#include "app/Global.h"
#include "app/KeychainSecureStore.h"
#include "app/UncaughtErrors.h"
#include "route/Navigator.h"
#include "route/Routes.h"
#include "slam/controllers/ServiceToastLayer.h"
#include "slam/src/protocol/gatt/QtGattLink.h"
#include "ui/bluetooth/QtBluetoothScanners.h"
#include "widgets/dialog/BaseDialog.h"
#include "widgets/dialog/QmlDialogLayer.h"
#include "widgets/overlay/ToastService.h"

namespace veyrun {
namespace {

// The computer's Bluetooth side and the stores the receiver debug page uses, made with the
// first page.
class KavoDebugServices : public QObject {
 public:
  KavoDebugServices(TimerSource& timers, QObject* parent) : QObject(parent), bluetooth(timers) {}

  std::unique_ptr<KavoDebugController> makeController() {
    // Made by the first controller and reused by later ones. They keep a reference to it, so it
    // must not be replaced while one of them lives.
    if (!toasts) toasts.emplace(ToastService::instance());
    return std::make_unique<KavoDebugController>(KavoDebugDeps{
        .makeGattLink = [](const QBluetoothDeviceInfo& device) -> std::unique_ptr<GattLink> {
          return std::make_unique<QtGattLink>(device);
        },
        .isDev = [] { return Global::instance().env() == Env::DEV; },
        .firstCaster =
            [] {
              const auto& presets = Global::instance().rtkList();
              // front() on an empty list is undefined, so a missing preset yields an empty host
              // and port 0 instead.
              if (presets.empty()) return std::pair{QString(), 0};
              return std::pair{presets.front().host, presets.front().port};
            },
        .toasts = *toasts,
        .secrets = secrets,
        .recordError = [](const QString& text) { UncaughtErrors::recordFrameworkError(text); },
    });
  }

  std::unique_ptr<BluetoothScanner> makeScanner(BluetoothScannerForm form,
                                                BluetoothScanner::OnPicked onPicked) {
    return bluetooth.make(form, std::move(onPicked));
  }

 private:
  std::optional<ServiceToastLayer> toasts;
  KeychainSecureStore secrets;
  QtBluetoothScanners bluetooth;
};

}  // namespace

KavoDebugPages::KavoDebugPages(ControllerFactory makeController, ScannerFactory makeScanner,
                               Navigator* navigator, std::function<QmlDialogLayer*()> dialogs,
                               QObject* parent)
    : QObject(parent),
      makeController(std::move(makeController)),
      makeScanner(std::move(makeScanner)),
      navigator(navigator),
      dialogs(std::move(dialogs)) {}

void KavoDebugPages::showLines(const QString& title, const QStringList& lines) {
  // The layer is looked up at each call; without one the lines are dropped.
  QmlDialogLayer* layer = dialogs ? dialogs() : nullptr;
  if (!layer) return;
  BaseDialogOptions options;
  options.title = title;
  options.content = lines.join(QLatin1Char('\n'));
  layer->showDirect(std::make_unique<BaseDialog>(std::move(options)));
}

void KavoDebugPages::back() {
  if (navigator) navigator->pop();
}

KavoDebugController* KavoDebugPages::controller(QObject* owner) {
  std::unique_ptr<KavoDebugController> made = makeController();
  if (!made) return nullptr;
  // The parent is set before release(), so the object has an owner throughout and is deleted with
  // it. The QML engine does not garbage-collect an object that has a parent.
  made->setParent(owner ? owner : this);
  return made.release();
}

BluetoothScanner* KavoDebugPages::scanner(QObject* owner, KavoDebugController* controller) {
  // Becomes null when the controller is deleted, so a pick made in a picker that outlasts it is
  // ignored.
  QPointer<KavoDebugController> target(controller);
  std::unique_ptr<BluetoothScanner> made =
      makeScanner(BluetoothScannerForm::general, [target](const QBluetoothDeviceInfo& device) {
        if (target) target->chooseDevice(device);
      });
  if (!made) return nullptr;
  made->setParent(owner ? owner : this);
  BluetoothScanner* picker = made.release();
  // Shown here, once it has its parent, so the page need not start the scan itself.
  picker->show();
  return picker;
}

void KavoDebugPages::compose(Navigator& navigator, QQmlContext& context, TimerSource& timers) {
  Routes::registerPage(QStringLiteral("/bluetooth"),
                       PageSpec{QUrl(QStringLiteral("qrc:/ui/bluetooth/KavoDebugPage.qml")), {}});
  // Both objects are children of the context and go with it. The factories below hold services as
  // a plain pointer, so it must exist whenever a page asks for a controller or a picker.
  auto* services = new KavoDebugServices(timers, &context);
  auto* pages = new KavoDebugPages(
      [services] { return services->makeController(); },
      [services](BluetoothScannerForm form, BluetoothScanner::OnPicked pick) {
        return services->makeScanner(form, std::move(pick));
      },
      &navigator, [root = &context] { return QmlDialogLayer::provided(*root->engine()); },
      &context);
  provide(*context.engine(), *pages);
}

}  // namespace veyrun
