#pragma once

#include <functional>
#include <memory>

#include <QtQml/qqmlregistration.h>
#include <QObject>

#include "ui/bluetooth/BluetoothScanner.h"
#include "ui/bluetooth/KavoDebugController.h"
#include "widgets/EngineProvided.h"

class QQmlContext;

namespace veyrun {

class Navigator;
class QmlDialogLayer;
class TimerSource;

// What "/bluetooth" makes its controller and its device picker from (QML's singleton
// `KavoDebugPages`). The page's QML asks for both with itself as owner, so they go with the page.
class KavoDebugPages : public QObject, public EngineProvided<KavoDebugPages> {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON

 public:
  using ControllerFactory = std::function<std::unique_ptr<KavoDebugController>()>;
  using ScannerFactory = std::function<std::unique_ptr<BluetoothScanner>(
      BluetoothScannerForm, BluetoothScanner::OnPicked)>;

  // `navigator` (may be null) outlives the pages.
  KavoDebugPages(ControllerFactory makeController, ScannerFactory makeScanner, Navigator* navigator,
                 std::function<QmlDialogLayer*()> dialogs = {}, QObject* parent = nullptr);

  Q_INVOKABLE veyrun::KavoDebugController* controller(QObject* owner);
  // A general-form picker, shown at once, whose pick goes to the page's controller.
  Q_INVOKABLE veyrun::BluetoothScanner* scanner(QObject* owner,
                                                veyrun::KavoDebugController* controller);
  Q_INVOKABLE void back();
  // A standard dialog titled `title` with one line per text; both buttons close it.
  Q_INVOKABLE void showLines(const QString& title, const QStringList& lines);

  // Registers "/bluetooth" and hands the production factories, on the run's `timers` (which
  // outlive `context`), to the context's engine.
  static void compose(Navigator& navigator, QQmlContext& context, TimerSource& timers);

 private:
  ControllerFactory makeController;
  ScannerFactory makeScanner;
  Navigator* navigator;
  std::function<QmlDialogLayer*()> dialogs;
};

}  // namespace veyrun
