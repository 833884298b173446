#pragma once

#include <memory>
#include <vector>

#include <QList>
#include <QString>

#include "app/Preferences.h"
#include "generated/ravlo/CloudEnginManager.h"
#include "route/ControllerRegistry.h"
#include "slam/service/SlamHttp.h"
#include "slam/service/SlamNetworkDevice.h"
#include "slam/src/protocol/SlamCloudPointDataClient.h"
#include "ui/home/AppWindowOnTop.h"
#include "ui/home/HomeDesktopPageState.h"
#include "ui/home/PreviewSubscriber.h"
#include "ui/home/PreviewWindow.h"
#include "ui/home/Snackbar.h"
#include "ui/home/WallClock.h"
#include "widgets/dialog/OvDialog.h"
#include "widgets/dialog/QtTimerSource.h"
#include "widgets/overlay/ToastService.h"

namespace veyrun::test {

// Where the page's peers are: the viewer test double, the relay, the scanner emulator.
struct HomePageWorldConfig {
  QString viewerLibrary;
  QString relayProgram;
  // Holds the preferences, the viewer's cache, the relay's working folder and LAS files.
  QString folder;
  quint16 scannerPort = 0;
  SlamDataPorts dataPorts{};
  QList<SlamNetworkDevice> devices{};
  // Where the exit question goes; none: a queue of the world's own.
  OvDialog* dialogs = nullptr;
  std::function<WindowCloseGuard*()> closeGuard{};
  // Where the LAN data client's payloads go; none: nowhere.
  SlamCloudPointDataClient::PayloadCallback onReceivedTcpData{};
  // The device home's state the page runs; none: the page's own start-up.
  HomePageBaseFactory makeBase{};
};

// The home page on its real controllers, with loopback-only peers and every exit recorded.
class HomePageWorld {
 public:
  explicit HomePageWorld(HomePageWorldConfig config);
  ~HomePageWorld();

  [[nodiscard]] HomeDesktopPageState& page() { return *state; }
  [[nodiscard]] CloudEnginManager& viewer() { return engine; }
  [[nodiscard]] OvDialog& dialogs() { return config.dialogs ? *config.dialogs : ownDialogs; }
  [[nodiscard]] const std::vector<int>& exitCodes() const { return exits; }
  [[nodiscard]] ControllerRegistry& registry() { return controllers; }
  [[nodiscard]] PreviewWindow& previewWindow() { return window; }
  [[nodiscard]] SlamCloudPointDataClient& dataClient() { return client; }
  // What the page hands to the viewer.
  [[nodiscard]] Broadcast<SlamAlgData>& liveStream() { return stream; }
  // The exit was asked for; `onExit` runs then.
  std::function<void(int code)> onExit;

 private:
  class NoOnTop final : public AppWindowOnTop {
   public:
    void setStaysOnTop(bool) override {}
  };
  class NoSubscriber final : public PreviewSubscriber {
   public:
    void init() override {}
    QCoro::Task<Result<void, PreviewSubscribeError>> subscribe(QString, QString) override;
    void unsubscribe() override {}
  };
  class NoSnackbar final : public Snackbar {
   public:
    void showSnackbar(const QString&, const QString&) override {}
  };

  HomePageWorldConfig config;
  QtTimerSource timers;
  SystemWallClock clock;
  Preferences preferences;
  CloudEnginManager engine;
  NoOnTop onTop;
  PreviewWindow window;
  NoSubscriber subscriber;
  NoSnackbar snackbar;
  SlamHttp http;
  ToastService toasts;
  SlamCloudPointDataClient client;
  Broadcast<SlamAlgData> stream;
  OvDialog ownDialogs;
  ControllerRegistry controllers;
  std::vector<int> exits;
  std::unique_ptr<HomeDesktopPageState> state;
};

}  // namespace veyrun::test
