// The LAN panel on its real controllers against the scanner emulator on loopback.
#include <memory>
#include <vector>

#include <QClipboard>
#include <QGuiApplication>
#include <QHostAddress>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQuickTest>

#include "ScannerEmulator.h"
#include "flavors/FlavorExt.h"
#include "generated/l10n/MessageSeam.h"
#include "slam/models/SlamSettingRepo.h"
#include "slam/service/SlamHttp.h"
#include "support/ManualTimerSource.h"
#include "support/QuickWaits.h"
#include "ui/home/DevicesController.h"
#include "ui/home/ForwardingServiceController.h"
#include "ui/home/Snackbar.h"
#include "widgets/overlay/ToastService.h"

namespace veyrun {
namespace {

using namespace std::chrono_literals;
using emulator::DataPort;

// Every request stays on loopback; anything else is refused and reported.
SlamHttpSettings loopbackHttp() {
  SlamHttpSettings settings;
  settings.connectTimeout = 1500ms;
  // An empty result lets the request go out; a string refuses it and gives the reason.
  settings.requestCheck = [](const QUrl& url) -> std::optional<QString> {
    const QHostAddress host(url.host());
    if (!host.isNull() && host.isLoopback()) return std::nullopt;
    qWarning("request to a non-loopback host refused: %s", qPrintable(url.host()));
    return QStringLiteral("non-loopback host ") + url.host();
  };
  return settings;
}

class SilentSnackbar final : public Snackbar {
 public:
  void showSnackbar(const QString&, const QString&) override {}
};

// One test function's world: the emulator, the data client and both controllers.
struct LanWorld {
  // The order matters: the emulator must be running before its ports are read, the client needs
  // those ports, and the forwarding controller keeps using that client. A failed start ends the
  // whole run through qFatal, as a constructor has no result to return.
  explicit LanWorld(QList<SlamNetworkDevice> found, std::function<void()> windowChanged)
      : devices(found), windowChanged(std::move(windowChanged)) {
    scanner.state().serial = QStringLiteral("SORVIK87654321");
    if (!scanner.start()) qFatal("scanner emulator: %s", qPrintable(scanner.errorString()));
    SlamCloudPointDataSettings settings;
    settings.ports = {.pointCloud = scanner.dataPorts().port(DataPort::pointCloud),
                      .pose = scanner.dataPorts().port(DataPort::pose),
                      .frame = scanner.dataPorts().port(DataPort::frame)};
    settings.connection = {.connectTimeout = 1000ms, .reconnectDelay = 100ms};
    client = std::make_unique<SlamCloudPointDataClient>(std::move(settings));
    // The preview window is replaced by a flag and two counters. The controller asks whether it is
    // open through the first callback, and the other two flip the flag, count the call and notify
    // the harness, so QML can check how often a window was opened or closed.
    forwarding = std::make_unique<ForwardingServiceController>(ForwardingServiceDeps{
        .client = *client,
        .window = {[this] { return windowOpen; },
                   [this] {
                     windowOpen = true;
                     ++opens;
                     // The constructor's parameter has the same name and was already moved from,
                     // so this-> is needed to reach the member.
                     this->windowChanged();
                   },
                   [this] {
                     windowOpen = false;
                     ++closes;
                     this->windowChanged();
                   }},
        .http = http,
        .snackbar = snackbar,
        .toasts = toasts,
        .timers = timers,
        .onReceivedTcpData = {},
        .api = {.port = scanner.port(),
                .pellarHost = QStringLiteral("127.0.0.1"),
                .sorvikHost = QStringLiteral("127.0.0.1")},
    });
    forwarding->onInit();
    deviceList = std::make_unique<DevicesController>(
        NetworkDeviceSource{[this] { return devices; }, {}}, models);
    deviceList->onInit();
  }

  QList<SlamNetworkDevice> devices;
  std::function<void()> windowChanged;
  emulator::ScannerEmulator scanner{{.dataPorts = emulator::DataPortsConfig{0, 0, 0}}};
  SlamHttp http{loopbackHttp()};
  test::ManualTimerSource timers;
  // Toasts run on a timer source of their own, so moving the controller's timers on does not also
  // age a toast.
  test::ManualTimerSource toastTimers;
  ToastService toasts{toastTimers};
  SilentSnackbar snackbar;
  const SlamSettingRepo models{{SlamSettingRepoExt::pellar(), SlamSettingRepoExt::quillon(),
                                SlamSettingRepoExt::tormund(), SlamSettingRepoExt::sorvik()}};
  // Declared after the services they use and destroyed in reverse order, so the forwarding
  // controller goes before the client it refers to.
  std::unique_ptr<SlamCloudPointDataClient> client;
  std::unique_ptr<ForwardingServiceController> forwarding;
  std::unique_ptr<DevicesController> deviceList;
  bool windowOpen = false;
  int opens = 0;
  int closes = 0;
};

// What the QML test sees as `harness`. Its properties read from the newest world and share one
// notify signal, so a change to a window counter or a toast makes QML read them all again.
class LanHarness : public QObject {
  Q_OBJECT
  Q_PROPERTY(QObject* forwarding READ forwarding NOTIFY changed)
  Q_PROPERTY(QObject* devices READ devices NOTIFY changed)
  Q_PROPERTY(QString toastText READ toastText NOTIFY changed)
  Q_PROPERTY(int windowOpens READ windowOpens NOTIFY changed)
  Q_PROPERTY(int windowCloses READ windowCloses NOTIFY changed)

 public:
  // `found`: [[serial, host], ...] as the device manager lists them. Earlier
  // worlds stay until the end, as items of the last test may still go away.
  Q_INVOKABLE void reset(const QVariantList& found) {
    QList<SlamNetworkDevice> devices;
    for (const QVariant& entry : found) {
      // value() gives an empty string for a missing element, so an entry with just a serial
      // becomes a device without a host instead of failing an index check.
      const QStringList pair = entry.toStringList();
      devices.append({pair.value(0), pair.value(1), 19700});
    }
    worlds.push_back(std::make_unique<LanWorld>(devices, [this] { Q_EMIT changed(); }));
    connect(&worlds.back()->toasts, &ToastService::toastChanged, this, &LanHarness::changed);
    // Without this the QML bindings would keep the controllers of the world before.
    Q_EMIT changed();
  }
  Q_INVOKABLE QString clipboardText() const { return QGuiApplication::clipboard()->text(); }
  // Saves what the window shows when VEYRUN_DESKTOP_PAGES_SCREENSHOTS names a folder.
  Q_INVOKABLE bool saveScreenshot(QQuickItem* item, const QString& name) {
    const QString folder = qEnvironmentVariable("VEYRUN_DESKTOP_PAGES_SCREENSHOTS");
    if (folder.isEmpty() || !item || !item->window()) return false;
    // The picture is of the whole window, not just the item. Saving fails, and returns false, when
    // the folder does not exist.
    return item->window()->grabWindow().save(folder + '/' + name + ".png");
  }

  [[nodiscard]] QObject* forwarding() const {
    return worlds.empty() ? nullptr : worlds.back()->forwarding.get();
  }
  [[nodiscard]] QObject* devices() const {
    return worlds.empty() ? nullptr : worlds.back()->deviceList.get();
  }
  [[nodiscard]] QString toastText() const {
    return worlds.empty() ? QString() : worlds.back()->toasts.toastText();
  }
  [[nodiscard]] int windowOpens() const { return worlds.empty() ? 0 : worlds.back()->opens; }
  [[nodiscard]] int windowCloses() const { return worlds.empty() ? 0 : worlds.back()->closes; }

 Q_SIGNALS:
  void changed();

 private:
  // Held by pointer because the callbacks inside a world capture its address, which must not
  // change when the vector grows.
  std::vector<std::unique_ptr<LanWorld>> worlds;
};

class Setup : public QObject {
  Q_OBJECT

 public slots:
  // Qt Quick Test calls this before it loads the QML, so the wait helpers, the messages and
  // `harness` are there when the first binding runs. The context does not take ownership; the
  // harness stays a member of this object.
  void qmlEngineAvailable(QQmlEngine* engine) {
    veyrun::test::exposeWaits(engine);
    veyrun::l10n::installMessageSeam({}, {});
    engine->rootContext()->setContextProperty(QStringLiteral("harness"), &harness);
  }

 private:
  LanHarness harness;
};

}  // namespace
}  // namespace veyrun

QUICK_TEST_MAIN_WITH_SETUP(lan_panel, veyrun::Setup)

#include "LanPanelQuickTest.moc"
