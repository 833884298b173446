#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QVariantList>

#include "slam/src/protocol/SlamAlgData.h"
#include "ui/home/DeviceStatusController.h"
#include "ui/home/DevicesController.h"
#include "ui/home/ForwardingServiceController.h"
#include "ui/home/HomeDesktopController.h"
#include "ui/home/HomePageBase.h"
#include "ui/home/PreviewWindow.h"
#include "ui/slam/RenderModeButtonController.h"
#include "utils/Observable.h"
#include "utils/OwnedTask.h"
#include "widgets/dialog/TimerSource.h"

namespace veyrun {

class ControllerRegistry;
class OvDialog;
class WindowCloseGuard;

// The live data hub as the page starts it.
struct LiveViewStart {
  // Every payload of the hub goes to the viewer.
  Broadcast<SlamAlgData>& pointCloudStream;
  // Starts the hub; not awaited.
  std::function<void()> startHub{};
};

// What the home page works with; every reference outlives the page.
struct HomeDesktopPageDeps {
  HomeDesktopDeps home;
  ForwardingServiceDeps forwarding;
  NetworkDeviceSource devices;
  LiveViewStart live;
  OvDialog& dialogs;
  // Holds the status and LAN controllers while the page is shown.
  ControllerRegistry& controllers;
  // The main window's close protection, looked up when the page is shown; none where the
  // app has no main window.
  std::function<WindowCloseGuard*()> closeGuard{};
  // Ends the process with the code.
  std::function<void(int code)> exitApp{};
  // The longest the exit waits for the scanner to hear that its stream service should stop.
  std::chrono::milliseconds exitStopWait{3000};
  // The device home's state this page runs; without one the page starts the viewer and the
  // hub itself.
  HomePageBaseFactory makeBase{};
};

// The desktop home page: starts the viewer and the live data hub, owns the console's
// controllers and the decisions the page shows, and asks the exit question when the user
// closes the app window. Nothing stops before the answer: "Confirm" kills the relay, asks
// the scanner to stop its stream service and ends the process with code 0; "Cancel" only
// closes the question. Made once, shown once (initState, then dispose). UI thread only.
class HomeDesktopPageState : public QObject, public TaskOwner {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by HomePageServices")
  Q_PROPERTY(veyrun::HomeDesktopController* home READ home CONSTANT)
  Q_PROPERTY(veyrun::PreviewWindow* previewWindow READ previewWindow CONSTANT)
  Q_PROPERTY(veyrun::DevicesController* devices READ devices CONSTANT)
  Q_PROPERTY(veyrun::RenderModeButtonController* renderMode READ renderMode CONSTANT)
  Q_PROPERTY(
      veyrun::ForwardingServiceController* forwarding READ forwarding NOTIFY controllersChanged)
  Q_PROPERTY(
      veyrun::DeviceStatusController* deviceStatus READ deviceStatus NOTIFY controllersChanged)
  // One flag per mode segment, in ConnectMode order: while a viewer window is open only the
  // current mode's.
  Q_PROPERTY(QVariantList modeEnabled READ modeEnabled NOTIFY stateChanged)
  // The serial and code fields and the Confirm buttons.
  Q_PROPERTY(bool inputsEnabled READ inputsEnabled NOTIFY stateChanged)
  // The side panel's view settings take input only while a viewer window is open.
  Q_PROPERTY(bool sidePanelLive READ sidePanelLive NOTIFY stateChanged)
  Q_PROPERTY(QString previewButtonText READ previewButtonText NOTIFY stateChanged)
  Q_PROPERTY(QString receivedText READ receivedText NOTIFY bytesChanged)
  Q_PROPERTY(QString speedText READ speedText NOTIFY bytesChanged)
  Q_PROPERTY(QString workStateText READ workStateText NOTIFY stateChanged)
  Q_PROPERTY(QString mappingStateText READ mappingStateText NOTIFY stateChanged)
  Q_PROPERTY(QString pointSizeText READ pointSizeText NOTIFY stateChanged)
  Q_PROPERTY(QString resolutionText READ resolutionText NOTIFY stateChanged)
  // The "…" button: only while no LAS recording runs.
  Q_PROPERTY(bool canChooseLasFolder READ canChooseLasFolder NOTIFY stateChanged)
  // Where the folder picker opens: the executable's folder.
  Q_PROPERTY(QUrl lasPickerFolder READ lasPickerFolder CONSTANT)

 public:
  static constexpr auto exitQuestion = "Exit VEYRUN?";
  static constexpr auto deviceStatusName = "DeviceStatusController";
  static constexpr auto forwardingName = "ForwardingServiceController";
  static constexpr double minPointSize = 1.0;
  static constexpr double maxPointSize = 5.0;
  static constexpr double minResolution = 0.02;
  static constexpr double maxResolution = 0.3;

  explicit HomeDesktopPageState(HomeDesktopPageDeps deps, QString executableDir,
                                QObject* parent = nullptr);
  ~HomeDesktopPageState() override;

  [[nodiscard]] HomeDesktopController* home() const { return homeController.get(); }
  [[nodiscard]] PreviewWindow* previewWindow() const { return &deps.home.window; }
  [[nodiscard]] DevicesController* devices() const { return deviceList.get(); }
  [[nodiscard]] RenderModeButtonController* renderMode() const { return colorMode.get(); }
  [[nodiscard]] ForwardingServiceController* forwarding() const { return forwardingController; }
  [[nodiscard]] DeviceStatusController* deviceStatus() const { return statusController; }

  [[nodiscard]] QVariantList modeEnabled() const { return state.modeEnabled; }
  [[nodiscard]] bool inputsEnabled() const { return !state.windowOpened; }
  [[nodiscard]] bool sidePanelLive() const { return state.windowOpened; }
  [[nodiscard]] QString previewButtonText() const { return state.previewButtonText; }
  [[nodiscard]] QString receivedText() const;
  [[nodiscard]] QString speedText() const;
  [[nodiscard]] QString workStateText() const { return state.workStateText; }
  [[nodiscard]] QString mappingStateText() const { return state.mappingStateText; }
  [[nodiscard]] QString pointSizeText() const { return state.pointSizeText; }
  [[nodiscard]] QString resolutionText() const { return state.resolutionText; }
  [[nodiscard]] bool canChooseLasFolder() const { return state.canChooseLasFolder; }
  [[nodiscard]] QUrl lasPickerFolder() const { return QUrl::fromLocalFile(executableDir); }
  [[nodiscard]] bool isShown() const { return shown; }

  // The page appears: close protection and the exit question, the viewer and the hub, the
  // controllers and their registration. Once; later calls do nothing.
  Q_INVOKABLE void initState();
  // The page goes: the registrations end and the controllers stop. Once.
  Q_INVOKABLE void dispose();

  // The user asked to close the app window: the exit question, nothing stopped yet.
  void onWindowClose();
  // The bottom button: opens the viewer window, or closes the open one.
  Q_INVOKABLE void togglePreviewWindow();
  // The folder picker's choice; refused (unchanged) while a recording runs.
  Q_INVOKABLE void chooseLasFolder(const QUrl& folder);
  // The language changed.
  Q_INVOKABLE void refreshTexts();

 Q_SIGNALS:
  void controllersChanged();
  void stateChanged();
  // Apart from the rest: the byte counts change with every payload.
  void bytesChanged();

 private:
  // What the page shows of its console, viewer window and scanner status.
  struct State {
    QVariantList modeEnabled;
    bool windowOpened = false;
    QString previewButtonText;
    QString workStateText;
    QString mappingStateText;
    QString pointSizeText;
    QString resolutionText;
    bool canChooseLasFolder = true;
    bool operator==(const State&) const = default;
  };
  // Read again from the collaborators on each of their changes.
  [[nodiscard]] State current() const;
  void setState(State next);
  void follow();
  void startLiveView();
  void registerControllers();
  void takeCloseQuestion();
  void confirmExit();
  OwnedTask<> stopAndExit();
  void exitOnce();

  HomeDesktopPageDeps deps;
  QString executableDir;
  std::unique_ptr<HomePageBase> base;
  std::unique_ptr<HomeDesktopController> homeController;
  std::unique_ptr<DevicesController> deviceList;
  std::unique_ptr<RenderModeButtonController> colorMode;
  // Owned by the registry while the page is shown.
  QPointer<ForwardingServiceController> forwardingController;
  QPointer<DeviceStatusController> statusController;
  std::unique_ptr<ForwardingServiceController> pendingForwarding;
  std::unique_ptr<DeviceStatusController> pendingStatus;
  State state;
  QPointer<WindowCloseGuard> guard;
  Subscription liveData;
  std::optional<TimerSource::Handle> exitTimer;
  bool shown = false;
  bool disposed = false;
  bool exiting = false;
  bool exited = false;
};

}  // namespace veyrun
