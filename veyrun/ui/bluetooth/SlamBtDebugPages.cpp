/*
 * Gives QML a controller and a picker made by injected factories, and passes each to a Qt parent.
 * A picked device goes from the picker's callback straight to the controller's pick. compose
 * supplies the production factories and hands the pages to the engine.
 */
#include "ui/bluetooth/SlamBtDebugPages.h"

#include <QPointer>
#include <QQmlContext>

#include "route/Navigator.h"
#include "slam/service/SlamBtManager.h"
#include "ui/bluetooth/QtBluetoothScanners.h"

namespace veyrun {

SlamBtDebugPages::SlamBtDebugPages(ControllerFactory makeController, ScannerFactory makeScanner,
                                   Navigator* navigator, QObject* parent)
    : QObject(parent),
      makeController(std::move(makeController)),
      makeScanner(std::move(makeScanner)),
      navigator(navigator) {}

SlamBtDebugController* SlamBtDebugPages::controller(QObject* owner) {
  std::unique_ptr<SlamBtDebugController> made = makeController();
  if (!made) return nullptr;
  // The parent takes over ownership before the unique_ptr lets go; having one also keeps the QML
  // engine from garbage-collecting the returned object.
  made->setParent(owner ? owner : this);
  return made.release();
}

BluetoothScanner* SlamBtDebugPages::scanner(QObject* owner, SlamBtDebugController* controller) {
  // The picker may outlive the controller; a pick made after that is ignored.
  QPointer<SlamBtDebugController> target(controller);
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

void SlamBtDebugPages::compose(Navigator& navigator, QQmlContext& context, TimerSource& timers) {
  // A child of `context`, as the pages are, so the factory's raw pointer holds while the context
  // lives.
  auto* bluetooth = new QtBluetoothScanners(timers, &context);
  auto* pages = new SlamBtDebugPages(
      [] { return std::make_unique<SlamBtDebugController>(SlamBtManager::instance()); },
      [bluetooth](BluetoothScannerForm form, BluetoothScanner::OnPicked pick) {
        return bluetooth->make(form, std::move(pick));
      },
      &navigator, &context);
  provide(*context.engine(), *pages);
}

}  // namespace veyrun
