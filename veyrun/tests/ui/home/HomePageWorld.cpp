/*
 * Builds the desktop home page state on real controllers for tests, with every HTTP request kept
 * on loopback. The constructor sets up the preferences, the viewer engine, the window and the
 * clients from the config, then hands them to the page state together with a subscriber that fails
 * and an exit function that only records codes. The destructor takes this apart in a fixed order,
 * as an open viewer window may still have a task waiting on it.
 */
#include "HomePageWorld.h"

#include <QDir>
#include <QHostAddress>

#include "slam/models/FlavorSlam.h"
#include "support/TestTimeout.h"

namespace veyrun::test {
namespace {

using namespace std::chrono_literals;

// Every request stays on loopback; anything else is refused and reported.
SlamHttpSettings loopbackHttp() {
  SlamHttpSettings settings;
  settings.connectTimeout = 1500ms;
  settings.requestCheck = [](const QUrl& url) -> std::optional<QString> {
    const QHostAddress host(url.host());
    if (!host.isNull() && host.isLoopback()) return std::nullopt;
    qWarning("request to a non-loopback host refused: %s", qPrintable(url.host()));
    // An empty optional lets the request go out; a text refuses it and gives the reason.
    return QStringLiteral("non-loopback host ") + url.host();
  };
  return settings;
}

SlamCloudPointDataSettings dataClientSettings(const HomePageWorldConfig& config) {
  SlamCloudPointDataSettings settings;
  settings.ports = config.dataPorts;
  // The short reconnect delay lets a test see a connection return without a long wait.
  settings.connection = {.connectTimeout = 1000ms, .reconnectDelay = 100ms};
  return settings;
}

}  // namespace

QCoro::Task<Result<void, PreviewSubscribeError>> HomePageWorld::NoSubscriber::subscribe(QString,
                                                                                        QString) {
  // Subscribing fails at once without any network access, so a preview that needs it gets an error
  // instead of waiting.
  co_return failure(PreviewSubscribeError::failed, QStringLiteral("no broker in this test"));
}

// Members are initialised in the order of their declaration, and most of these read the config, so
// it has to be declared before them. After the move only the member may be used, not the
// parameter.
HomePageWorld::HomePageWorld(HomePageWorldConfig worldConfig)
    : config(std::move(worldConfig)),
      preferences(QDir(config.folder).filePath("settings.ini")),
      engine({.libraryPath = config.viewerLibrary,
              .cacheFolder = QDir(config.folder).filePath("cache")},
             preferences),
      window(engine, onTop),
      http(loopbackHttp()),
      toasts(timers),
      client(dataClientSettings(config)),
      ownDialogs(timers) {
  const QDir folder(config.folder);
  // The device lookup below captures this copy, so its answer stays the same for the life of the
  // page.
  const QList<SlamNetworkDevice> devices = config.devices;
  state = std::make_unique<HomeDesktopPageState>(
      HomeDesktopPageDeps{
          .home = {.engine = engine,
                   .window = window,
                   .appWindow = onTop,
                   .subscriber = subscriber,
                   .snackbar = snackbar,
                   .timers = timers,
                   .clock = clock,
                   .models = FlavorSlam::orvel(),
                   .settings = {.relayProgram = config.relayProgram,
                                .relayWorkingFolder = folder.absolutePath(),
                                .lasFolder = folder.filePath("las")},
                   .relayConnection = {.connectTimeout = 1000ms, .reconnectDelay = 100ms}},
          .forwarding = {.client = client,
                         .window = PreviewWindowOps::of(window),
                         .http = http,
                         .snackbar = snackbar,
                         .toasts = toasts,
                         .timers = timers,
                         .onReceivedTcpData = config.onReceivedTcpData,
                         .api = {.port = config.scannerPort,
                                 .pellarHost = QStringLiteral("127.0.0.1"),
                                 .sorvikHost = QStringLiteral("127.0.0.1")}},
          .devices = {[devices] { return devices; }, {}},
          .live = {.pointCloudStream = stream},
          .dialogs = dialogs(),
          .controllers = controllers,
          .closeGuard = config.closeGuard,
          .exitApp =
              [this](int code) {
                // The code is recorded before the hook runs, so it is kept whatever the hook does.
                // The hook is looked up at the time of the call and may therefore be set after
                // construction, as HomeExitApp.cpp does.
                exits.push_back(code);
                if (onExit) onExit(code);
              },
          .makeBase = config.makeBase,
      },
      folder.absolutePath());
}

HomePageWorld::~HomePageWorld() {
  // The page is disposed first but not yet destroyed, so it still exists while the window's last
  // task runs to its end.
  state->dispose();
  // Let an open viewer window end, so its waiting task completes before the world goes.
  window.closePreviewWindow();
  (void)waitUntil([&] { return !window.windowOpened(); });
  // Destroyed by hand while the engine, the window and the clients it was given are still there.
  state.reset();
}

}  // namespace veyrun::test
