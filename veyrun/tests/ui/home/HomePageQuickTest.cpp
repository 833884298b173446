// The desktop home page on its real controllers: the viewer test double, the stand-in relay
// and the scanner emulator, all on loopback.
#include <memory>
#include <vector>

#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtQuickTest>

#include "BuildPath.h"
#include "HomePageWorld.h"
#include "ScannerEmulator.h"
#include "ScopedState.h"
#include "app/AppController.h"
#include "app/Global.h"
#include "app/Messages.h"
#include "generated/EnglishLeftovers.h"
#include "generated/l10n/MessageSeam.h"
#include "support/QuickWaits.h"
#include "support/TempFolders.h"
#include "support/TestGlobal.h"
#include "support/TestTimeout.h"
#include "widgets/AppStyles.h"
#include "widgets/UiDimens.h"

namespace veyrun {
namespace {

using emulator::DataPort;

// One test function's peers and page.
struct HomeQuickWorld {
  explicit HomeQuickWorld(const QList<SlamNetworkDevice>& devices, const QByteArray& relayBytes) {
    scanner.state().serial = QStringLiteral("SORVIK87654321");
    if (!scanner.start()) qFatal("scanner emulator: %s", qPrintable(scanner.errorString()));
    QFile frames(dir.filePath("frames.bin"));
    if (!frames.open(QIODevice::WriteOnly)) qFatal("cannot write the relay's bytes");
    frames.write(relayBytes);
    frames.close();
    // The stand-in relay serves these bytes on loopback.
    for (const char* name : {"FAKE_RELAY_MODE", "FAKE_RELAY_RECORD", "FAKE_RELAY_FRAMES"}) {
      environment.push_back(veyrun_test::keepEnvironment(name));
    }
    qputenv("FAKE_RELAY_MODE", "serve");
    qputenv("FAKE_RELAY_RECORD", dir.filePath("relay-record.txt").toUtf8());
    qputenv("FAKE_RELAY_FRAMES", frames.fileName().toUtf8());
    world = std::make_unique<test::HomePageWorld>(test::HomePageWorldConfig{
        .viewerLibrary = FAKE_RAVLO_UI_PATH,
        .relayProgram = FAKE_STREAMHOP_PATH,
        .folder = dir.path(),
        .scannerPort = scanner.port(),
        .dataPorts = {.pointCloud = scanner.dataPorts().port(DataPort::pointCloud),
                      .pose = scanner.dataPorts().port(DataPort::pose),
                      .frame = scanner.dataPorts().port(DataPort::frame)},
        .devices = devices,
    });
  }

  std::vector<veyrun_test::Restorer> environment;  // as it was, once the world goes
  QTemporaryDir dir;
  emulator::ScannerEmulator scanner{{.dataPorts = emulator::DataPortsConfig{0, 0, 0}}};
  std::unique_ptr<test::HomePageWorld> world;
};

class HomeHarness : public QObject {
  Q_OBJECT
  // The state each page is given, as HomePageServices gives it in the app.
  Q_PROPERTY(QObject* state READ state NOTIFY changed)

 public:
  // `found`: [[serial, host], ...] as the device manager lists them; `relayBytes`: how many
  // bytes the relay sends once connected. Earlier worlds stay until the end, as items of
  // the last test may still go away.
  Q_INVOKABLE void reset(const QVariantList& found, int relayBytes) {
    QList<SlamNetworkDevice> devices;
    for (const QVariant& entry : found) {
      const QStringList pair = entry.toStringList();
      devices.append({pair.value(0), pair.value(1), 19700});
    }
    worlds.push_back(std::make_unique<HomeQuickWorld>(devices, QByteArray(relayBytes, 'x')));
    Q_EMIT changed();
  }
  // A JSON notification as the stream's status frames carry it.
  Q_INVOKABLE void postStatus(const QString& json) {
    if (auto* status = current().page().deviceStatus()) status->handleMessage(json);
  }
  Q_INVOKABLE bool scannerStreamRunning() const {
    return !worlds.empty() && worlds.back()->scanner.state().streamRunning;
  }
  // Chooses a language through the app's locale holder, as the language setting does, and
  // returns once its catalogues are in; the windows take its reading direction at once.
  Q_INVOKABLE void useLanguage(const QString& language, const QString& country) {
    bool loaded = false;
    const auto connection =
        connect(&app, &AppController::textsLoaded, this, [&loaded] { loaded = true; });
    app.setLocale(SupportedLocale{language, country});
    test::waitUntil([&loaded] { return loaded; });
    disconnect(connection);
  }
  // English texts that the current language replaces, none of which may show.
  Q_INVOKABLE QStringList englishLeftovers() const {
    return l10n::test::englishLeftovers(QString(VEYRUN_INTL_DIR) + "/messages_en.json");
  }
  // Font families that cover Arabic: without one the Arabic screenshots show boxes.
  Q_INVOKABLE QStringList arabicFontFamilies() const {
    return QFontDatabase::families(QFontDatabase::Arabic);
  }
  Q_INVOKABLE int scannerPort() const { return worlds.empty() ? 0 : worlds.back()->scanner.port(); }
  // Saves what the window shows when VEYRUN_HOME_SCREENSHOTS names a folder.
  Q_INVOKABLE bool saveScreenshot(QQuickItem* item, const QString& name) {
    const QString folder = qEnvironmentVariable("VEYRUN_HOME_SCREENSHOTS");
    if (folder.isEmpty() || !item || !item->window()) return false;
    return item->window()->grabWindow().save(QDir(folder).filePath(name + ".png"));
  }

  [[nodiscard]] QObject* state() const {
    return worlds.empty() ? nullptr : &worlds.back()->world->page();
  }

 Q_SIGNALS:
  void changed();

 private:
  test::HomePageWorld& current() { return *worlds.back()->world; }

  test::TempFolders folders;
  std::map<QString, QString> secrets;
  Global global{test::globalDeps(folders, secrets)};
  AppController app{global};

  std::vector<std::unique_ptr<HomeQuickWorld>> worlds;
};

class Setup : public QObject {
  Q_OBJECT

 public slots:
  void qmlEngineAvailable(QQmlEngine* engine) {
    veyrun::test::exposeWaits(engine);
    veyrun::l10n::installMessageSeam({}, {});
    engine->rootContext()->setContextProperty(QStringLiteral("harness"), &harness);
    AppStyles::provide(*engine->rootContext()->engine(), styles);
  }

 private:
  HomeHarness harness;
  UiDimens dimens;
  AppStyles styles{dimens};
};

}  // namespace
}  // namespace veyrun

QUICK_TEST_MAIN_WITH_SETUP(home_page, veyrun::Setup)

#include "HomePageQuickTest.moc"
