#pragma once

#include <functional>
#include <memory>

#include <QtQml/qqmlregistration.h>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include "kavo/rtk/core/GpsState.h"
#include "slam/service/WebDavHelper.h"
#include "utils/KeepAwake.h"
#include "utils/OwnedTask.h"
#include "utils/ScreenOrientation.h"
#include "widgets/dialog/TimerSource.h"

namespace veyrun {

class CloudEnginManager;
class ControllerRegistry;
class DatabaseHelper;
class OvDialog;
class RenderModeButtonController;
class RtkModule;
class SlamDevice;
class SlamDialogs;
class SlamPageController;
class SlamPageView;
class SlamRecordPointControls;
class SlamStatusBarController;
class SlamViewControlPanelController;
class SlamWorkDialogs;
class SlamWorkingPageState;
class StaticCountDownSource;
class ToastLayer;
class ToastService;
class WorkPageViewer;

// A device-status dialog ready to lay out: its controller (started) and its QML file.
struct SlamStatusDialog {
  std::unique_ptr<QObject> controller;
  QUrl view;
};

// What every work page works with; every reference outlives the pages.
struct SlamPageServices {
  ControllerRegistry& controllers;
  TimerSource& timers;
  ToastLayer& toasts;
  ToastService& toastService;
  DatabaseHelper& deviceTable;
  SlamWorkDialogs& workDialogs;
  SlamDialogs& dialogs;
  OvDialog& ovDialog;
  KeepAwake& keepAwake;
  ScreenOrientation& orientation;
  // Whether the window is phone-sized.
  std::function<bool()> isPhone;
  // The app's one viewer facade.
  std::function<CloudEnginManager&()> engine;
  std::function<WorkPageViewer&()> viewer;
  WebDavSettings webDav = {};
  std::function<QString(kavo::GpsState)> fixName = {};
  // The live hub: its current device by serial number, its record-point callback (an empty
  // function takes it back), and its raw-data log flag.
  std::function<void(const QString&)> setHubDevice = {};
  std::function<void(std::function<void(const QMap<QString, QString>&)>)> setRecordPointCallback =
      {};
  std::function<bool()> isLogNeeded = {};
  std::function<void(bool)> setLogNeeded = {};
  // Leaves the page; opens the scanner's settings page.
  std::function<void()> back = {};
  std::function<void(SlamDevice&)> openSettingsPage = {};
  // The status dialog of a scanner by its model; none when it cannot be made.
  std::function<QCoro::Task<std::optional<SlamStatusDialog>>(
      QPointer<SlamDevice>, bool logEnabled, std::function<void(bool)> onLogChanged)>
      openStatusDialog = {};
  QString cacheFolder = {};
  // The scanner's RTK module; null for a scanner without one.
  std::function<RtkModule*(SlamDevice&)> rtkModule = {};
  // The development environment: the working view offers its clear button.
  bool isDev = false;
};

// One open work page of a scanner: its controller, registered for the page's life, the
// layers' decisions, the status items, the working view while it shows (with its control-point
// controls), the count-down source, the view panel's controllers and the device-status dialog.
// The working view follows the page's decisions and the app's life cycle. UI thread only; the
// device outlives the page.
class SlamPage : public QObject, public TaskOwner {
  Q_OBJECT
  QML_NAMED_ELEMENT(SlamPageState)
  QML_UNCREATABLE("the route's page opens it through SlamPages")
  Q_MOC_INCLUDE("ui/slam/RenderModeButtonController.h")
  Q_MOC_INCLUDE("ui/slam/SlamPageView.h")
  Q_MOC_INCLUDE("ui/slam/SlamStatusBarController.h")
  Q_MOC_INCLUDE("ui/slam/SlamViewControlPanelController.h")
  Q_MOC_INCLUDE("ui/slam/SlamWorkingPageState.h")
  Q_MOC_INCLUDE("ui/slam/StaticCountDownSource.h")
  Q_MOC_INCLUDE("ui/slam/control/SlamPageController.h")
  Q_MOC_INCLUDE("ui/slam/control_point/SlamRecordPointControls.h")
  Q_PROPERTY(veyrun::SlamPageController* controller READ controller CONSTANT)
  Q_PROPERTY(veyrun::SlamPageView* view READ view CONSTANT)
  Q_PROPERTY(veyrun::SlamStatusBarController* statusBar READ statusBar CONSTANT)
  Q_PROPERTY(veyrun::StaticCountDownSource* staticCountDowns READ staticCountDowns CONSTANT)
  Q_PROPERTY(veyrun::SlamViewControlPanelController* panel READ panel CONSTANT)
  Q_PROPERTY(veyrun::RenderModeButtonController* renderMode READ renderMode CONSTANT)
  Q_PROPERTY(QObject* device READ device CONSTANT)
  Q_PROPERTY(bool isDev READ isDev CONSTANT)
  Q_PROPERTY(veyrun::SlamWorkingPageState* working READ working NOTIFY stateChanged)
  Q_PROPERTY(veyrun::SlamRecordPointControls* recordPointControls READ recordPointControls NOTIFY
                 stateChanged)
  // Either generation's status dialog controller, which the dialog's own file types.
  Q_PROPERTY(QObject* statusDialog READ statusDialog NOTIFY stateChanged)
  // The dialog's QML file from the app's source root, as the page resolves it.
  Q_PROPERTY(QString statusDialogPath READ statusDialogPath NOTIFY stateChanged)

 public:
  // Where the page registers its controller; the stand-by page and the menu find it there.
  static constexpr auto controllerName = "SlamPageController";

  SlamPage(std::shared_ptr<SlamDevice> device, SlamPageServices& services,
           QObject* parent = nullptr);
  // Registers a started SlamPageController for `device` under `controllerName`, in place of
  // any other; the registry owns it. Null when the registry gives none back.
  static SlamPageController* registerController(SlamDevice& device, SlamPageServices& services);

  // The working view alone, over a controller another screen registered under
  // `controllerName`; that screen started it and removes it, and it outlives this page.
  SlamPage(SlamPageController& registered, SlamPageServices& services, QObject* parent = nullptr);
  // The page is left: the viewer area hides and, unless the scanner works, the clouds go.
  ~SlamPage() override;

  [[nodiscard]] SlamPageController& page() const;
  [[nodiscard]] SlamPageController* controller() const;
  [[nodiscard]] SlamPageView* view() const;
  [[nodiscard]] SlamStatusBarController* statusBar() const;
  [[nodiscard]] StaticCountDownSource* staticCountDowns() const;
  [[nodiscard]] SlamViewControlPanelController* panel() const;
  [[nodiscard]] RenderModeButtonController* renderMode() const;
  [[nodiscard]] QObject* device() const;
  [[nodiscard]] bool isDev() const { return services.isDev; }
  [[nodiscard]] SlamWorkingPageState* workingState() const { return workingView.get(); }
  [[nodiscard]] SlamWorkingPageState* working() const { return state.working; }
  [[nodiscard]] SlamRecordPointControls* recordPointControls() const {
    return state.recordPointControls;
  }
  [[nodiscard]] QObject* statusDialog() const { return state.statusDialog; }
  [[nodiscard]] QString statusDialogPath() const;

  // The header's device-info button: the status dialog by model, with the raw-data log switch.
  Q_INVOKABLE void openDeviceInfo();
  Q_INVOKABLE void openSettings();
  // The app's life cycle reaches the working view while it shows.
  void onApplicationStateChanged(Qt::ApplicationState state);

 public slots:
  // The status dialog's close icon.
  void closeDeviceInfo();

 signals:
  void stateChanged();

 private:
  // What shows, borrowed from the members that own it.
  struct State {
    SlamWorkingPageState* working = nullptr;
    SlamRecordPointControls* recordPointControls = nullptr;
    QObject* statusDialog = nullptr;
    QUrl statusView;
    bool operator==(const State&) const = default;
  };
  void setState(State next);
  // The state with the owners as they are now.
  [[nodiscard]] State owned() const;
  void compose();
  void followView();
  void openWorking();
  void closeWorking();
  OwnedTask<> runOpenDeviceInfo();

  std::shared_ptr<SlamDevice> scanner;
  SlamPageServices& services;
  QPointer<SlamPageController> pageController;
  std::unique_ptr<SlamPageView> pageView;
  std::unique_ptr<SlamStatusBarController> bar;
  std::unique_ptr<StaticCountDownSource> countDowns;
  std::unique_ptr<SlamViewControlPanelController> viewPanel;
  std::unique_ptr<RenderModeButtonController> renderButton;
  std::unique_ptr<SlamRecordPointControls> controls;
  std::unique_ptr<SlamWorkingPageState> workingView;
  std::unique_ptr<QObject> status;
  State state;
  bool openingStatus = false;
  // Embedded: the controller is another screen's, and the working view always shows.
  bool embedded = false;
};

}  // namespace veyrun
