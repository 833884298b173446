#pragma once

#include <functional>
#include <memory>

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QString>

#include "slam/controllers/SlamDevice.h"
#include "slam/service/WebDavHelper.h"
#include "ui/slam/control/StandByController.h"

namespace veyrun {

class CaptureController;
class ControllerRegistry;

// What every stand-by page of the run works with; the references outlive the pages.
struct StandbyPageServices {
  ControllerRegistry& controllers;
  TimerSource& timers;
  ToastLayer& toasts;
  SlamDialogs& dialogs;
  std::function<BusyHold(const QObject& owner)> holdBusy;
  std::function<void(std::shared_ptr<SlamDevice>, StandByDeps::OnOk, StandByDeps::OnError)>
      checkSdCard;
  // The registered work page controller's start of a job on the scanner.
  std::function<void(SlamDevice&)> startJob;
  WebDavSettings webDav;
  // The app's cache folder, read when a page opens.
  std::function<QString()> cacheFolder;
  // Push and pop "/capture".
  std::function<void()> openCapturePage = {};
  std::function<void()> closeCapturePage = {};
};

// One stand-by page's state: while it lives, the page's StandByController and the test-shot
// CaptureController of its scanner are registered (a registration already there is kept),
// and both are removed when it goes. UI thread only.
class StandbyPageState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("WorkScreens opens it")
  Q_MOC_INCLUDE("ui/capture/CaptureController.h")
  Q_MOC_INCLUDE("ui/slam/control/StandByController.h")
  Q_PROPERTY(veyrun::StandByController* standBy READ standBy CONSTANT)
  Q_PROPERTY(veyrun::CaptureController* capture READ capture CONSTANT)
  Q_PROPERTY(QString background READ background CONSTANT)
  Q_PROPERTY(QString padBackground READ padBackground CONSTANT)

 public:
  StandbyPageState(std::shared_ptr<SlamDevice> device, StandbyPageServices& services,
                   QObject* parent = nullptr);
  ~StandbyPageState() override;

  [[nodiscard]] StandByController* standByController() const { return standby; }
  [[nodiscard]] CaptureController* captureController() const { return shot; }
  [[nodiscard]] StandByController* standBy() const;
  [[nodiscard]] CaptureController* capture() const;
  // The model's picture for a phone, and for a tablet or desktop.
  [[nodiscard]] QString background() const;
  [[nodiscard]] QString padBackground() const;

  // "Start work".
  Q_INVOKABLE void startWork();
  // The test-shot button.
  Q_INVOKABLE void toCapture();

 private:
  std::shared_ptr<SlamDevice> device;
  StandbyPageServices& services;
  QPointer<StandByController> standby;
  QPointer<CaptureController> shot;
};

}  // namespace veyrun
