#pragma once

#include <functional>
#include <memory>

#include <QtQml/qqmlregistration.h>
#include <QObject>

#include "ui/bluetooth/BluetoothScanner.h"
#include "ui/bluetooth/SlamBtDebugController.h"
#include "widgets/EngineProvided.h"

class QQmlContext;

namespace veyrun {

class Navigator;
class TimerSource;

// What the scanner Bluetooth LE debug page makes its controller and its device picker from
// (QML's singleton `SlamBtDebugPages`). The page's QML asks for both with itself as owner, so
// they go with the page.
class SlamBtDebugPages : public QObject, public EngineProvided<SlamBtDebugPages> {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON

 public:
  static constexpr const char* pageUrl = "qrc:/ui/bluetooth/SlamBtDebug.qml";
  using ControllerFactory = std::function<std::unique_ptr<SlamBtDebugController>()>;
  using ScannerFactory = std::function<std::unique_ptr<BluetoothScanner>(
      BluetoothScannerForm, BluetoothScanner::OnPicked)>;

  // `navigator` (may be null) outlives the pages.
  SlamBtDebugPages(ControllerFactory makeController, ScannerFactory makeScanner,
                   Navigator* navigator, QObject* parent = nullptr);

  Q_INVOKABLE veyrun::SlamBtDebugController* controller(QObject* owner);
  // A scanner-form picker, shown at once, whose pick goes to the page's controller.
  Q_INVOKABLE veyrun::BluetoothScanner* scanner(QObject* owner,
                                                veyrun::SlamBtDebugController* controller);
  Q_INVOKABLE void back();

  // Hands the production factories, on the run's `timers` (which outlive `context`), to the
  // context's engine.
  static void compose(Navigator& navigator, QQmlContext& context, TimerSource& timers);

 private:
  ControllerFactory makeController;
  ScannerFactory makeScanner;
  Navigator* navigator;
};

}  // namespace veyrun
