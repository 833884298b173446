#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include <QDateTime>
#include <QObject>

#include <qcoro/qcorotask.h>

class QQmlContext;

namespace veyrun {

class CalibrationHelper;
class ConnectionController;
class Navigator;
class OvDialog;
class Preferences;
class SlamCloudPointDataClient;
class SlamDataHelper;
class SlamDevice;
class SlamRepository;
class SlamWifi;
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
  // The work screens' job configuration dialog for a scanner, its result ignored.
  std::function<void(std::shared_ptr<SlamDevice>)> openJobConfig{};
};

// The service staff's scanner tools on the shell: the views their pages make (QML context
// property `diagnosticsPages`), each owned by the page that asks for it. Null while the
// scanner services have not started. UI thread only.
class DiagnosticsPages : public QObject {
  Q_OBJECT

 public:
  using DepsSource = std::function<std::optional<DiagnosticsDeps>()>;

  explicit DiagnosticsPages(DepsSource source, QObject* parent = nullptr);
  ~DiagnosticsPages() override;

  // "/debug", "/testPage", "/slamTest", "/slamTcpCloud", "/apiTest" and "/batteryState".
  static void registerPages();
  // The run's pages over the app's services, the run's `timers` and live data `hub`, which
  // outlive them, owned by the navigator, with their context property.
  static DiagnosticsPages& compose(Navigator& navigator, QQmlContext& context, TimerSource& timers,
                                   SlamDataHelper& hub);

  Q_INVOKABLE QObject* debugPage(QObject* owner);
  Q_INVOKABLE QObject* commandPage(QObject* owner);
  Q_INVOKABLE QObject* manageBlock(QObject* owner);
  Q_INVOKABLE QObject* cameraErrors(QObject* owner);
  Q_INVOKABLE QObject* calibration(QObject* owner);
  Q_INVOKABLE QObject* timeSettings(QObject* owner);
  Q_INVOKABLE QObject* cloudPoint(QObject* owner);
  Q_INVOKABLE QObject* recordPoint(QObject* owner);
  Q_INVOKABLE QObject* tcpPage(QObject* owner);
  Q_INVOKABLE QObject* cameraTest(QObject* owner);
  Q_INVOKABLE QObject* batteryView(QObject* owner);
  // The pages the menu pushes as new pages.
  Q_INVOKABLE void pushPage(const QString& file);
  Q_INVOKABLE void pushRoute(const QString& name);
  Q_INVOKABLE void back();

 private:
  DepsSource source;
};

}  // namespace veyrun
