#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include <QtQml/qqmlregistration.h>
#include <QDateTime>
#include <QObject>

#include <qcoro/qcorotask.h>

#include "widgets/EngineProvided.h"

class QQmlContext;

namespace veyrun {

class BatteryStateView;
class CalibrationHelper;
class CloudPointController;
class ConnectionController;
class DebugPageController;
class DebugSlamGen2Controller;
class ErrorStateController;
class Navigator;
class OvDialog;
class Preferences;
class RecordPointPage;
class SlamCalibController;
class SlamCloudPointDataClient;
class SlamDataHelper;
class SlamDevice;
class SlamManageController;
class SlamRepository;
class SlamTcpPageController;
class SlamWifi;
class TestCameraController;
class TimeSettingsController;
class TimerSource;
class ToastService;

// What the diagnostics pages work with; every reference outlives the pages.
struct DiagnosticsDeps {
  Navigator& navigator;
  OvDialog& dialogs;
  ToastService& toasts;
  TimerSource& timers;
  Preferences& preferences;
  SlamWifi& prefixes;
  SlamRepository& repository;
  ConnectionController& connection;
  SlamCloudPointDataClient& tcpClient;
  SlamDataHelper& hub;
  std::function<QCoro::Task<CalibrationHelper*>()> calibration;
  std::function<QCoro::Task<std::optional<QDateTime>>(std::chrono::milliseconds)> networkTime;
  // The started status view of a second-generation scanner; none shows none.
  std::function<QCoro::Task<std::unique_ptr<QObject>>(std::shared_ptr<SlamDevice>)> statusView{};
  // The floating photo-transfer status; none shows nothing.
  std::function<void()> showFloatingStatus{};
  // The work screens' registration of a work page controller for an embedded working view.
  std::function<std::unique_ptr<QObject>(std::shared_ptr<SlamDevice>)> registerWorkController{};
  // The work screens' view of their registered work page controller for the working view
  // embedded in `owner`, which owns it; none shows none.
  std::function<QObject*(QObject* owner)> embedWorkingView{};
  // The work screens' job configuration dialog for a scanner, its result ignored.
  std::function<void(std::shared_ptr<SlamDevice>)> openJobConfig{};
};

// The service staff's scanner tools on the shell: the views their pages make (QML's singleton
// `DiagnosticsPages`), each owned by the page that asks for it. Null while the scanner services
// have not started. UI thread only.
class DiagnosticsPages : public QObject, public EngineProvided<DiagnosticsPages> {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  // The factories' types, for the meta-object alone: callers include what they use.
  Q_MOC_INCLUDE("ui/debug/BatteryStateView.h")
  Q_MOC_INCLUDE("ui/debug/DebugPageController.h")
  Q_MOC_INCLUDE("ui/debug/DebugSlamGen2Controller.h")
  Q_MOC_INCLUDE("ui/debug/SlamTcpPageController.h")
  Q_MOC_INCLUDE("ui/debug/TestCameraController.h")
  Q_MOC_INCLUDE("ui/debug/slam_debug/CloudPointController.h")
  Q_MOC_INCLUDE("ui/debug/slam_debug/RecordPointPage.h")
  Q_MOC_INCLUDE("ui/debug/slam_debug/SlamCalibController.h")
  Q_MOC_INCLUDE("ui/debug/slam_debug/SlamManageController.h")
  Q_MOC_INCLUDE("ui/debug/slam_debug/TimeSettingsController.h")
  Q_MOC_INCLUDE("widgets/slam/ErrorStateController.h")

 public:
  using DepsSource = std::function<std::optional<DiagnosticsDeps>()>;

  explicit DiagnosticsPages(DepsSource source, QObject* parent = nullptr);
  ~DiagnosticsPages() override;

  // "/debug", "/testPage", "/slamTest", "/slamTcpCloud", "/apiTest" and "/batteryState".
  static void registerPages();
  // The run's pages over the app's services, the run's `timers` and live data `hub`, which
  // outlive them, owned by the navigator and given to the context's engine.
  static DiagnosticsPages& compose(Navigator& navigator, QQmlContext& context, TimerSource& timers,
                                   SlamDataHelper& hub);

  Q_INVOKABLE veyrun::DebugPageController* debugPage(QObject* owner);
  Q_INVOKABLE veyrun::DebugSlamGen2Controller* commandPage(QObject* owner);
  Q_INVOKABLE veyrun::SlamManageController* manageBlock(QObject* owner);
  Q_INVOKABLE veyrun::ErrorStateController* cameraErrors(QObject* owner);
  Q_INVOKABLE veyrun::SlamCalibController* calibration(QObject* owner);
  Q_INVOKABLE veyrun::TimeSettingsController* timeSettings(QObject* owner);
  Q_INVOKABLE veyrun::CloudPointController* cloudPoint(QObject* owner);
  Q_INVOKABLE veyrun::RecordPointPage* recordPoint(QObject* owner);
  Q_INVOKABLE veyrun::SlamTcpPageController* tcpPage(QObject* owner);
  Q_INVOKABLE veyrun::TestCameraController* cameraTest(QObject* owner);
  Q_INVOKABLE veyrun::BatteryStateView* batteryView(QObject* owner);
  // The TCP stream page's working view, owned by `owner`; null without the work screens.
  Q_INVOKABLE QObject* workingView(QObject* owner);
  // The pages the menu pushes as new pages.
  Q_INVOKABLE void pushPage(const QString& file);
  Q_INVOKABLE void pushRoute(const QString& name);
  Q_INVOKABLE void back();

 private:
  DepsSource source;
};

}  // namespace veyrun
