#include "ui/bluetooth/SlamBtDebugPages.h"

#include <QPointer>
#include <QQmlContext>

#include "route/Navigator.h"
#include "slam/service/SlamBtManager.h"
#include "slam/src/protocol/gatt/QtBleScanSource.h"
#include "ui/addDevice/BtScanController.h"
#include "utils/BluetoothHelper.h"
#include "utils/QtBluetoothAdapterSource.h"
#include "widgets/dialog/QtTimerSource.h"

namespace veyrun {
namespace {

// The computer's Bluetooth side for the scanner debug page's picker, made with the first page.
class SlamBtDebugServices : public QObject {
 public:
  explicit SlamBtDebugServices(QObject* parent) : QObject(parent) {}

  std::unique_ptr<BluetoothScanner> makeScanner(BluetoothScannerForm form,
                                                BluetoothScanner::OnPicked onPicked) {
    if (!adapter) adapter = std::make_unique<QtBluetoothAdapterSource>();
    return std::make_unique<BluetoothScanner>(
        BluetoothScannerDeps{
            .adapter = *adapter,
            .scanner = scan,
            .timers = timers,
            .requestPermission = [] { return BluetoothHelper::instance().requestPermission(); }},
        form, BtScanController::deviceNames(), std::move(onPicked));
  }

 private:
  std::unique_ptr<QtBluetoothAdapterSource> adapter;
  QtBleScanSource scan;
  QtTimerSource timers;
};

}  // namespace

SlamBtDebugPages::SlamBtDebugPages(ControllerFactory makeController, ScannerFactory makeScanner,
                                   Navigator* navigator, QObject* parent)
    : QObject(parent),
      makeController(std::move(makeController)),
      makeScanner(std::move(makeScanner)),
      navigator(navigator) {}

QObject* SlamBtDebugPages::controller(QObject* owner) {
  std::unique_ptr<SlamBtDebugController> made = makeController();
  if (!made) return nullptr;
  made->setParent(owner ? owner : this);
  return made.release();
}

QObject* SlamBtDebugPages::scanner(QObject* owner, QObject* controller) {
  QPointer<SlamBtDebugController> target(qobject_cast<SlamBtDebugController*>(controller));
  std::unique_ptr<BluetoothScanner> made =
      makeScanner(BluetoothScannerForm::scanner, [target](const QBluetoothDeviceInfo& device) {
        if (target) target->pick(device);
      });
  if (!made) return nullptr;
  made->setParent(owner ? owner : this);
  BluetoothScanner* picker = made.release();
  picker->show();
  return picker;
}

void SlamBtDebugPages::back() {
  if (navigator) navigator->pop();
}

void SlamBtDebugPages::compose(Navigator& navigator, QQmlContext& context) {
  auto* services = new SlamBtDebugServices(&context);
  context.setContextProperty(
      QStringLiteral("slamBtDebugPages"),
      new SlamBtDebugPages(
          [] { return std::make_unique<SlamBtDebugController>(SlamBtManager::instance()); },
          [services](BluetoothScannerForm form, BluetoothScanner::OnPicked pick) {
            return services->makeScanner(form, std::move(pick));
          },
          &navigator, &context));
}

}  // namespace veyrun
