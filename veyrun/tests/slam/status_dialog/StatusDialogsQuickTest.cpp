// The status dialogs on their real QML files, offscreen: each opened as the work page opens
// it (openStatusDialog with the app's language and environment), against the scanner
// emulator of its model; screenshots go to test-artifacts/work-status-*.png.
#include <map>
#include <memory>
#include <vector>

#include <QDir>
#include <QJsonDocument>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQuickTest>

#include "app/AppController.h"
#include "app/Global.h"
#include "app/Messages.h"
#include "generated/l10n/MessageSeam.h"
#include "slam/status_dialog/SlamStatusDialogs.h"
#include "slam/status_dialog/StatusWorld.h"
#include "support/MemorySecureStore.h"
#include "support/QuickWaits.h"
#include "widgets/AppStyles.h"
#include "widgets/UiDimens.h"

namespace veyrun {
namespace {

using emulator::ScannerModel;

// One scanner and the app state a dialog reads: the language through the app controller,
// the environment through the "localEnv" preference.
struct DialogWorld {
  DialogWorld(ScannerModel model, const QString& serial, const QString& language,
              const QString& env)
      : scanner(model, serial), global(globalDeps()), app(global) {
    global.prefs().setText(QStringLiteral("localEnv"), env);
    global.loadEnv();
    setLanguage(language);
  }
  // The app's language switch; returns once the catalogue of the language is in.
  void setLanguage(const QString& language) {
    app.setLocale(language == "zh"   ? SupportedLocale{"zh", "CN"}
                  : language == "ar" ? SupportedLocale{"ar", {}}
                                     : SupportedLocale{"en", {}});
    const QString title = language == "zh"   ? QStringLiteral("设备信息")
                          : language == "ar" ? QStringLiteral("معلومات الجهاز")
                                             : QStringLiteral("Device Info");
    if (!test::waitUntil(
            [&title] { return Messages::text("deviceInfo", "Device Info") == title; })) {
      qWarning("the catalogue of %s did not load", qPrintable(language));
    }
  }
  GlobalDeps globalDeps() {
    GlobalDeps deps;
    deps.prefs = std::make_unique<Preferences>(scanner.folders.path("global.ini"));
    deps.secureStore = std::make_unique<test::MemorySecureStore>(secrets);
    deps.settings.projDbSource = scanner.folders.path("missing-proj.db");
    return deps;
  }

  test::StatusWorld scanner;
  std::map<QString, QString> secrets;
  Global global;
  AppController app;
  work::StatusDialog dialog;
};

class StatusHarness : public QObject {
  Q_OBJECT
  Q_PROPERTY(QObject* dialog READ dialog NOTIFY changed)
  Q_PROPERTY(QString toastText READ toastText NOTIFY changed)
  Q_PROPERTY(bool busy READ busy NOTIFY changed)
  Q_PROPERTY(int logWrites READ logWrites NOTIFY changed)
  Q_PROPERTY(bool lastLogWrite READ lastLogWrite NOTIFY changed)

 public:
  // A scanner of `model` ("pellar", "sorvik", ...), connected or not, and its status dialog
  // in `language` ("en" or "zh") and `env` ("dev" or "prod"). Earlier worlds stay until the
  // end: items of the last test may still be going away.
  Q_INVOKABLE void open(const QString& model, bool connected, const QString& language,
                        const QString& env) {
    const ScannerModel scannerModel =
        emulator::scannerModelFromText(model).value_or(ScannerModel::pellar);
    const QString serial = model.toUpper() + QStringLiteral("2204001");
    worlds.push_back(std::make_unique<DialogWorld>(scannerModel, serial, language, env));
    DialogWorld& world = *worlds.back();
    if (!world.scanner.started) qFatal("scanner emulator did not start");
    if (connected && !world.scanner.connect()) qWarning("the scanner did not settle");
    world.dialog = work::openStatusDialog(
        *world.scanner.device,
        work::statusViewDeps(world.global, world.scanner.timers, world.scanner.toasts,
                             world.scanner.channels, world.scanner.calibTool),
        false, [](bool) {});
    QQmlEngine::setObjectOwnership(world.dialog.controller.get(), QQmlEngine::CppOwnership);
    connect(&world.scanner.toasts, &ToastService::toastChanged, this, &StatusHarness::changed);
    connect(&world.scanner.toasts, &ToastService::busyChanged, this, &StatusHarness::changed);
    Q_EMIT changed();
  }
  // The scanner's answers from now on.
  Q_INVOKABLE void setWorking(bool working) {
    auto& state = worlds.back()->scanner.emulator.state();
    state.workStatus =
        working ? (state.isFirstGeneration() ? 2 : 1) : (state.isFirstGeneration() ? 1 : 0);
  }
  Q_INVOKABLE void setBatterySafety(int safety) {
    worlds.back()->scanner.script("/sorvik/get_battery_state", {{"app_version", 3},
                                                                {"sn", "BAT0001"},
                                                                {"cycle_count", 42},
                                                                {"temperature", 305},
                                                                {"voltage", 16250},
                                                                {"battery_vol_1", 4060},
                                                                {"battery_vol_2", 4070},
                                                                {"battery_vol_3", 4050},
                                                                {"current", 1500},
                                                                {"rsoc", 87},
                                                                {"remain_capacity", 5200},
                                                                {"full_charge_capacity", 6000},
                                                                {"safety_status", safety},
                                                                {"other_status", 0},
                                                                {"power_status", 0}});
  }
  Q_INVOKABLE void disconnectScanner() {
    worlds.back()->scanner.device->setConnectState(SlamConnectErrorState::disconnected);
    // Its own answers would mark it connected again.
    auto closed = emulator::ScriptedReply::doing(emulator::ScriptedReply::Action::reset);
    closed.sticky = true;
    for (const char* path : {"/slam/get_version", "/slam/get_work_status"}) {
      worlds.back()->scanner.scriptReply(path, closed);
    }
  }
  // Switches the app's language while the dialog is open.
  Q_INVOKABLE void setLanguage(const QString& language) { worlds.back()->setLanguage(language); }
  // The language is the process's, not the world's: English again for what runs next. Before
  // the first world nothing has changed it.
  Q_INVOKABLE void restoreEnglish() {
    if (!worlds.empty()) worlds.back()->setLanguage(QStringLiteral("en"));
  }
  Q_INVOKABLE void advance(int milliseconds) {
    worlds.back()->scanner.timers.advance(std::chrono::milliseconds(milliseconds));
  }
  Q_INVOKABLE bool quiet() { return worlds.back()->scanner.quiet(); }
  // The body of each motor-speed request the scanner got, as compact JSON.
  Q_INVOKABLE QStringList speedRequests() const {
    QStringList bodies;
    for (const auto& request : worlds.back()->scanner.emulator.requestsTo("/slam/set_state")) {
      bodies << QString::fromUtf8(QJsonDocument(QJsonDocument::fromJson(request.body).object())
                                      .toJson(QJsonDocument::Compact));
    }
    return bodies;
  }
  // Saves what the window shows when VEYRUN_WORK_SCREENSHOTS names a folder.
  Q_INVOKABLE bool saveScreenshot(QQuickItem* item, const QString& name) {
    const QString folder = qEnvironmentVariable("VEYRUN_WORK_SCREENSHOTS");
    if (folder.isEmpty() || !item || !item->window()) return false;
    QDir().mkpath(folder);
    return item->window()->grabWindow().save(folder + "/work-status-" + name + ".png");
  }

  [[nodiscard]] QObject* dialog() const {
    return worlds.empty() ? nullptr : worlds.back()->dialog.controller.get();
  }
  [[nodiscard]] QString toastText() const {
    return worlds.empty() ? QString() : worlds.back()->scanner.toasts.toastText();
  }
  [[nodiscard]] bool busy() const {
    return !worlds.empty() && worlds.back()->scanner.toasts.busy();
  }
  [[nodiscard]] int logWrites() const {
    return worlds.empty() ? 0 : int(worlds.back()->scanner.logWrites.size());
  }
  [[nodiscard]] bool lastLogWrite() const {
    if (worlds.empty() || worlds.back()->scanner.logWrites.empty()) return false;
    const EncodableValue& arguments = worlds.back()->scanner.logWrites.back().arguments;
    return arguments == EncodableValue(EncodableMap{{"param", true}});
  }

 Q_SIGNALS:
  void changed();

 private:
  std::vector<std::unique_ptr<DialogWorld>> worlds;
};

class Setup : public QObject {
  Q_OBJECT

 public slots:
  void qmlEngineAvailable(QQmlEngine* engine) {
    veyrun::test::exposeWaits(engine);
    l10n::installMessageSeam({}, {});
    QQmlContext& context = *engine->rootContext();
    context.setContextProperty(QStringLiteral("harness"), &harness);
    provideAll(*context.engine(), dimens, styles);
  }

 private:
  StatusHarness harness;
  UiDimens dimens;
  AppStyles styles{dimens};
};

}  // namespace
}  // namespace veyrun

QUICK_TEST_MAIN_WITH_SETUP(status_dialogs, veyrun::Setup)

#include "StatusDialogsQuickTest.moc"
