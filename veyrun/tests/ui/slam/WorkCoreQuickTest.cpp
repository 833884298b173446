// The job configuration dialog and the view control panel on their real QML files: the dialog
// opened by the work page controller's start on a quillon emulator, with a reference-system
// database the test makes; the panel on the viewer test double.
#include <memory>
#include <optional>

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtQuickTest>

#include <qcoro/qcorosignal.h>

#include "BuildPath.h"
#include "common/database/DatabaseHelper.h"
#include "common/support/SqliteShell.h"
#include "generated/l10n/MessageSeam.h"
#include "generated/ravlo/CloudEnginManager.h"
#include "generated/ravlo/FakeViewer.h"
#include "slam/controllers/ControllerFixture.h"
#include "slam/src/gcp/GroundControlPointHelper.h"
#include "support/ManualTimerSource.h"
#include "support/QuickWaits.h"
#include "ui/slam/RenderModeButtonController.h"
#include "ui/slam/SlamJobConfigController.h"
#include "ui/slam/SlamViewControlPanelController.h"
#include "ui/slam/control/SlamPageController.h"

namespace veyrun {
namespace {

using namespace std::chrono_literals;

// Turns the dialog's answer into one line of text that QML can compare. "none" stands for no
// configuration, and the projection is present only when one was chosen.
QString configText(const std::optional<SlamJobConfig>& config) {
  if (!config) return QStringLiteral("none");
  QJsonObject json{{"realtimeOrientation", config->realtimeOrientation}};
  if (config->projectionConfig) {
    // toJson yields text, so it is parsed again; inserted as it is, it would end up as an escaped
    // string and not a nested object.
    json.insert("projectionConfig",
                QJsonDocument::fromJson(config->projectionConfig->toJson()).object());
  }
  return QString::fromUtf8(QJsonDocument(json).toJson(QJsonDocument::Compact));
}

// Declared ahead because the dialogs keep a reference to the harness while the harness holds the
// dialogs as a member.
class WorkHarness;

// This world has no file service: the write of the projection file is refused before it is
// sent, so the operator hears of it.
WebDavSettings noFileService() {
  WebDavSettings settings;
  settings.dav.allowRequest = [](const QUrl&) { return false; };
  return settings;
}

// The dialogs of the work page, shown by the harness's window.
class QuickWorkDialogs final : public SlamWorkDialogs {
 public:
  explicit QuickWorkDialogs(WorkHarness& harness) : harness(harness) {}
  QCoro::Task<std::optional<SlamJobConfig>> askJobConfig(QPointer<SlamDevice> device) override;
  void showNotice(const QString&, const QString&, const QString&) override {}

 private:
  WorkHarness& harness;
};

// One quillon scanner, its controller and a work page controller on manual timers.
struct ScannerWorld {
  // Starts the emulator first, since its port is known only then, and points both the HTTP and the
  // RPC side at it before the controller is made from the context.
  explicit ScannerWorld(SlamWorkDialogs& dialogs) {
    // The flavor is global to the process, while a new world is built for each reset, so it is set
    // just once.
    if (!F::isSet()) F::setAppFlavor(Flavor::VEYRUN);
    // There is no test assertion to use here, so a failed start ends the process.
    if (!scanner.start()) qFatal("scanner emulator: %s", qPrintable(scanner.errorString()));
    context.api.port = scanner.port();
    context.rpcPort = scanner.port();
    context.api.pellarHost = QStringLiteral("127.0.0.1");
    context.api.sorvikHost = QStringLiteral("127.0.0.1");
    // Pauses between retries end at once, so failing requests do not slow the tests.
    context.backoff.sleep = [](std::chrono::milliseconds) -> QCoro::Task<> { co_return; };
    context.toasts = &toasts;
    context.firmware = &firmware;
    context.wifi = &wifi;
    BaseSlamDevice record;
    // The same serial number as the emulator below is given, so record and scanner agree.
    record.sn = QStringLiteral("QUILLON2204001");
    record.ssid = QStringLiteral("QUILLON_0001");
    device = SlamControllerFactory::createController(record, context);
    device->setIp(QStringLiteral("127.0.0.1"));
    page = std::make_unique<SlamPageController>(*device, SlamPageDeps{.timers = timers,
                                                                      .toasts = toasts,
                                                                      .deviceTable = table,
                                                                      .dialogs = dialogs,
                                                                      .webDav = noFileService(),
                                                                      .orientedFileRetry = {}});
    page->onInit();
    page->onReady();
  }

  // The order of the members matters: the context refers to http and infoList, the device is made
  // from the context and the page from the device. Destruction runs the other way, so the page
  // goes first and the emulator last.
  emulator::ScannerEmulator scanner{
      {.model = emulator::ScannerModel::quillon, .serial = QStringLiteral("QUILLON2204001")}};
  test::TempFolders folders;
  Preferences prefs{folders.path("prefs.ini")};
  DeviceInfoList infoList{prefs};
  SlamHttp http{test::testHttpSettings()};
  SlamControlContext context{
      .http = http, .deviceInfo = infoList, .lastPosition = [] { return std::nullopt; }};
  test::RecordingToasts toasts;
  test::FixedFirmware firmware;
  test::ScriptedWifi wifi;
  test::ManualTimerSource timers;
  DatabaseHelper table;
  std::unique_ptr<SlamDevice> device;
  std::unique_ptr<SlamPageController> page;
};

// The viewer binding on the test double, and the panel's two controllers over it.
struct ViewerWorld {
  // The double is always loaded, while the engine opens the given path. A path that does not exist
  // therefore shows the panel without a viewer library.
  explicit ViewerWorld(const QString& library)
      : fake(QString::fromUtf8(FAKE_RAVLO_UI_PATH)),
        engine({.libraryPath = library, .cacheFolder = folders.path("cache")}, prefs),
        panel(engine),
        renderMode(engine) {}

  test::TempFolders folders;
  Preferences prefs{folders.path("viewer.ini")};
  testing::FakeViewer fake;
  CloudEnginManager engine;
  SlamViewControlPanelController panel;
  RenderModeButtonController renderMode;
};

// The bridge between the QML tests and the worlds. Properties read from the newest scanner or
// viewer, and one shared signal announces a change of them, so every emit makes QML read its
// bindings again.
class WorkHarness : public QObject {
  Q_OBJECT
  Q_PROPERTY(QObject* jobConfig READ jobConfig NOTIFY changed)
  Q_PROPERTY(QString resultText READ resultText NOTIFY changed)
  Q_PROPERTY(int startRequests READ startRequests NOTIFY changed)
  Q_PROPERTY(QString toasts READ toasts NOTIFY changed)
  Q_PROPERTY(QObject* panel READ panel NOTIFY changed)
  Q_PROPERTY(QObject* renderMode READ renderMode NOTIFY changed)

 public:
  explicit WorkHarness(QObject* parent = nullptr) : QObject(parent) {}

  // A new quillon world with an empty configuration box; earlier worlds stay until the end.
  Q_INVOKABLE void resetScanner() {
    scanners.push_back(std::make_unique<ScannerWorld>(dialogs));
    scanners.back()->device->setConnectState(SlamConnectErrorState::connected);
    // Each world gets a settings file in its own folder, so choices saved by one test do not
    // prefill the next one's dialog.
    boxes.push_back(std::make_unique<Preferences>(scanners.back()->folders.path("defConfig.ini")));
    result.clear();
    Q_EMIT changed();
  }
  Q_INVOKABLE void startWork() {
    // The page asks for the configuration through QuickWorkDialogs, which leads back to
    // askJobConfig below; the answer comes later, so returning from here does not mean that work
    // has started.
    scanners.back()->page->startWork();
    Q_EMIT changed();
  }
  // The viewer double, loaded or not, with a scripted search resolution in thousandths.
  Q_INVOKABLE void resetViewer(bool loaded, int searchResolutionMilli) {
    const QString library =
        loaded ? QString::fromUtf8(FAKE_RAVLO_UI_PATH) : QStringLiteral("/nonexistent/libx.so");
    viewers.push_back(std::make_unique<ViewerWorld>(library));
    viewers.back()->fake.script("searchResolutionMilli", searchResolutionMilli);
    Q_EMIT changed();
  }
  Q_INVOKABLE QStringList viewerCalls(const QString& name) const {
    return viewers.empty() ? QStringList() : viewers.back()->fake.callsOf(name);
  }
  // Saves what the window shows when VEYRUN_WORK_SCREENSHOTS names a folder.
  Q_INVOKABLE bool saveScreenshot(QQuickItem* item, const QString& name) {
    // Without the variable nothing is written and the result is false, so QML must not take false
    // for a failed test.
    const QString folder = qEnvironmentVariable("VEYRUN_WORK_SCREENSHOTS");
    if (folder.isEmpty() || !item || !item->window()) return false;
    QDir().mkpath(folder);
    return item->window()->grabWindow().save(folder + "/work-core-" + name + ".png");
  }

  [[nodiscard]] QObject* jobConfig() const { return dialog.get(); }
  [[nodiscard]] QString resultText() const { return result; }
  [[nodiscard]] int startRequests() const {
    // Counts only what the newest emulator received, so each reset starts again from 0.
    return scanners.empty()
               ? 0
               : static_cast<int>(scanners.back()->scanner.requestsTo("/slam/start_work").size());
  }
  [[nodiscard]] QString toasts() const {
    return scanners.empty() ? QString() : scanners.back()->toasts.shown.join('|');
  }
  [[nodiscard]] QObject* panel() const {
    return viewers.empty() ? nullptr : &viewers.back()->panel;
  }
  [[nodiscard]] QObject* renderMode() const {
    return viewers.empty() ? nullptr : &viewers.back()->renderMode;
  }

  // Makes a dialog controller, announces it so that the window can show it, and suspends until it
  // emits closed. The text for QML is set before the answer goes back to the work page.
  QCoro::Task<std::optional<SlamJobConfig>> askJobConfig() {
    // The last dialog's controller stays until the next one: its page may still be on screen.
    dialog = std::make_unique<SlamJobConfigController>(SlamDeviceType::quillon, *boxes.back());
    dialog->onInit();
    Q_EMIT changed();
    // With a timeout the awaited value is an optional around the signal's own optional argument.
    // The outer one is empty after 60 s without an answer, and the next line turns that into the
    // same "no configuration" as a dismissed dialog.
    const auto closed =
        co_await qCoro(dialog.get(), &SlamJobConfigController::closed, std::chrono::seconds(60));
    std::optional<SlamJobConfig> answer = closed ? *closed : std::nullopt;
    result = configText(answer);
    Q_EMIT changed();
    co_return answer;
  }

 Q_SIGNALS:
  void changed();

 private:
  // Worlds keep a reference to these dialogs, so they are declared first and outlive them.
  QuickWorkDialogs dialogs{*this};
  std::vector<std::unique_ptr<ScannerWorld>> scanners;
  // Their files lie in the folders of the scanner worlds, so the boxes are declared after those
  // and destroyed before them.
  std::vector<std::unique_ptr<Preferences>> boxes;
  std::vector<std::unique_ptr<ViewerWorld>> viewers;
  std::unique_ptr<SlamJobConfigController> dialog;
  QString result;
};

// Defined only here because the call needs the complete WorkHarness. The device is not passed on;
// the harness always asks for a quillon.
QCoro::Task<std::optional<SlamJobConfig>> QuickWorkDialogs::askJobConfig(QPointer<SlamDevice>) {
  return harness.askJobConfig();
}

class Setup : public QObject {
  Q_OBJECT

 public slots:
  void qmlEngineAvailable(QQmlEngine* engine) {
    veyrun::test::exposeWaits(engine);
    l10n::installMessageSeam({}, {});
    engine->rootContext()->setContextProperty(QStringLiteral("harness"), &harness);
    // This slot may run for more than one engine. Each needs its own context property, but the
    // database is made only once.
    if (crsMade) return;
    crsMade = true;
    const QString db = crsFolder.filePath("crs.db");
    // folded_name is the name in lower case without spaces: "WGS 84 / UTM zone 50N" becomes
    // "wgs84/utmzone50n". A new row has to follow the same form.
    const test::ShellResult made = test::sqliteShell(
        db,
        "create table spatial_ref_sys (name text, crs_type text, proj4text text, folded_name text);"
        "insert into spatial_ref_sys values ('WGS 84', 'Geographic 2D CRS',"
        " '+proj=longlat +datum=WGS84 +no_defs', 'wgs84');"
        "insert into spatial_ref_sys values ('WGS 72', 'Geographic 2D CRS',"
        " '+proj=longlat +ellps=WGS72 +no_defs', 'wgs72');"
        "insert into spatial_ref_sys values ('WGS 84 / UTM zone 50N', 'Projected CRS',"
        " '+proj=utm +zone=50 +datum=WGS84 +units=m +no_defs', 'wgs84/utmzone50n');"
        "insert into spatial_ref_sys values ('WGS 84 / UTM zone 50S', 'Projected CRS',"
        " '+proj=utm +zone=50 +south +datum=WGS84 +units=m +no_defs', 'wgs84/utmzone50s');"
        "insert into spatial_ref_sys values ('UTM Zone 51N', 'Projected CRS',"
        " '+proj=utm +zone=51 +datum=WGS84 +units=m +no_defs', 'utmzone51n');");
    if (made.exitCode != 0) qFatal("crs fixture: %s", qPrintable(made.err));
    // Blocks until the database is open, so that no QML test can search it too early.
    QCoro::waitFor(GroundControlPointHelper::initGcpDb(db));
  }

 private:
  QTemporaryDir crsFolder;
  bool crsMade = false;
  WorkHarness harness;
};

}  // namespace
}  // namespace veyrun

QUICK_TEST_MAIN_WITH_SETUP(work_core, veyrun::Setup)

#include "WorkCoreQuickTest.moc"
