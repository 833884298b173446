// The shell's QML on its real controllers: navigator, dialog queue and layer,
// consent window and menu, with timers the tests advance.
#include <memory>
#include <vector>

#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQuickTest>

#include "BuildPath.h"
#include "app/AppController.h"
#include "app/AppTheme.h"
#include "app/Global.h"
#include "app/Preferences.h"
#include "app/ShellController.h"
#include "channel/ChannelRegistry.h"
#include "channel/HostChannels.h"
#include "flavors/Flavor.h"
#include "kavo/ui/common/ModalLayer.h"
#include "route/ControllerRegistry.h"
#include "route/Navigator.h"
#include "route/RouteGuard.h"
#include "route/Routes.h"
#include "slam/firmware/FirmwareUpdateDialog.h"
#include "support/ManualTimerSource.h"
#include "support/ProvidedSingletons.h"
#include "support/QuickWaits.h"
#include "support/TempFolders.h"
#include "utils/location/LocationController.h"
#include "widgets/AppStyles.h"
#include "widgets/ControlTexts.h"
#include "widgets/UiDimens.h"
#include "widgets/dialog/OvDialog.h"
#include "widgets/dialog/QmlDialogLayer.h"
#include "widgets/overlay/ToastService.h"

namespace veyrun {
namespace {

// `languageTag` is the stored language ("" for none), read as at start-up.
std::unique_ptr<Global> makeGlobal(const QString& prefsPath, bool agreed,
                                   const QString& languageTag) {
  GlobalDeps deps;
  deps.prefs = std::make_unique<Preferences>(prefsPath);
  if (!languageTag.isEmpty()) deps.prefs->setText(QStringLiteral("languageCode"), languageTag);
  auto global = std::make_unique<Global>(std::move(deps));
  (void)global->initLocale();
  if (agreed) global->setAgreedPolicy(true);
  return global;
}

// Everything one test function's shell stands on.
struct ShellWorld {
  ShellWorld(bool agreed, const QString& languageTag, std::function<void(int)> exitApp)
      : global(makeGlobal(folders.path("prefs.ini"), agreed, languageTag)),
        app(*global),
        theme(app),
        hostChannels(channels),
        location(locationPlatform, global->prefs(), {}),
        toasts(timers),
        shell(ShellDeps{.global = *global,
                        .navigator = navigator,
                        .app = app,
                        .dialogs = dialogs,
                        .dialogLayer = layer,
                        .timers = timers,
                        .channels = channels,
                        .location = location,
                        .controllers = controllers,
                        .pages = {},
                        .hooks = {},
                        .exitApp = std::move(exitApp)}) {
    navigator.addObserver(&guard);
    dialogs.attachLayer(layer);
  }
  ~ShellWorld() { dialogs.detachLayer(); }

  test::TempFolders folders;
  test::ManualTimerSource timers;
  OvDialog dialogs{timers};
  QmlDialogLayer layer;
  Navigator navigator;
  RouteGuard guard;
  std::unique_ptr<Global> global;
  AppController app;
  AppTheme theme;
  ChannelRegistry channels;
  HostChannels hostChannels;
  // No source: the location service is off and nothing is fetched.
  QtLocationPlatform locationPlatform{[] { return std::unique_ptr<QGeoPositionInfoSource>(); }};
  LocationController location;
  ControllerRegistry controllers;
  ToastService toasts;
  kavo::ModalLayer modal;
  FirmwareDialogLayer firmwareDialogs;
  UiDimens dimens;
  AppStyles styles{dimens};
  ControlTexts texts;
  ShellController shell;
};

class ShellHarness : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString storedConsent READ storedConsent NOTIFY changed)
  Q_PROPERTY(int routeCount READ routeCount NOTIFY changed)
  Q_PROPERTY(int exitCode READ exitCode NOTIFY changed)

 public:
  void setEngine(QQmlEngine* qmlEngine) { engine = qmlEngine; }

  // A fresh world for one test function; earlier worlds stay until the end, as
  // items of the last test may still be going away.
  Q_INVOKABLE void reset(bool agreed, const QString& languageTag = {}) {
    exit = -1;
    worlds.push_back(std::make_unique<ShellWorld>(agreed, languageTag, [this](int code) {
      exit = code;
      Q_EMIT changed();
    }));
    ShellWorld& world = *worlds.back();
    connect(&world.navigator, &Navigator::pushed, this, &ShellHarness::changed);
    connect(&world.navigator, &Navigator::popped, this, &ShellHarness::changed);
    QQmlContext& context = *engine->rootContext();
    // The engine made the last world's singletons; these replace them.
    test::clearSingletonsForNewWorld(*engine);
    provideAll(*context.engine(), world.navigator, world.shell, world.theme, world.layer,
               world.firmwareDialogs, world.toasts, world.modal, world.dimens, world.styles,
               world.texts);
    Q_EMIT changed();
  }
  Q_INVOKABLE void advance(int milliseconds) {
    worlds.back()->timers.advance(std::chrono::milliseconds(milliseconds));
  }
  Q_INVOKABLE void queueDialog(const QString& content, bool dismissable) {
    BaseDialogOptions options;
    options.title = QStringLiteral("Queued");
    options.content = content;
    options.dismissable = dismissable;
    worlds.back()->dialogs.showBaseDialog(
        dismissable ? DialogType::formatSsdWarn : DialogType::stopWorkCheck, options);
  }
  // Saves what the window shows when VEYRUN_SHELL_SCREENSHOT names a file, so
  // a person can look at the menu, the blur and the consent text.
  Q_INVOKABLE bool saveScreenshot(QQuickItem* item) {
    const QString path = qEnvironmentVariable("VEYRUN_SHELL_SCREENSHOT");
    if (path.isEmpty() || !item || !item->window()) return false;
    return item->window()->grabWindow().save(path);
  }
  Q_INVOKABLE bool pushNamed(const QString& name) {
    return worlds.back()->navigator.pushNamed(name);
  }
  // The module's message dialog; the handlers count their calls.
  Q_INVOKABLE void showMessageDialog(const QString& title, bool dismissible, bool withCancel) {
    confirms = 0;
    cancels = 0;
    kavo::MessageDialog::Options options;
    options.barrierDismissible = dismissible;
    if (withCancel) options.onCancel = [this] { ++cancels; };
    kavo::showMessageDialog(
        worlds.back()->modal, title, [this] { ++confirms; }, std::move(options));
  }
  Q_INVOKABLE bool modalActive() const { return worlds.back()->modal.active(); }
  Q_INVOKABLE int confirmCount() const { return confirms; }
  Q_INVOKABLE int cancelCount() const { return cancels; }
  // Saves the window into the build's test artifacts.
  Q_INVOKABLE bool saveArtifact(QQuickItem* item, const QString& name) {
    if (!item || !item->window()) return false;
    return item->window()->grabWindow().save(QString(VEYRUN_TEST_ARTIFACTS_DIR) + "/" + name);
  }
  Q_INVOKABLE void showToast(const QString& text, const QColor& background) {
    worlds.back()->toasts.showToast(
        text, ToastLength::short_, ToastPlacement::center,
        background.isValid() ? std::optional(background) : std::nullopt);
  }
  Q_INVOKABLE bool pushReplacementNamed(const QString& name) {
    return worlds.back()->navigator.pushReplacementNamed(name);
  }

  [[nodiscard]] QString storedConsent() const {
    return worlds.empty() ? QString()
                          : worlds.back()->global->prefs().text("isAgreedPolicy").value_or("");
  }
  [[nodiscard]] int routeCount() const {
    return worlds.empty() ? 0 : static_cast<int>(worlds.back()->navigator.routes().size());
  }
  [[nodiscard]] int exitCode() const { return exit; }

 Q_SIGNALS:
  void changed();

 private:
  QQmlEngine* engine = nullptr;
  std::vector<std::unique_ptr<ShellWorld>> worlds;
  int exit = -1;
  int confirms = 0;
  int cancels = 0;
};

class Setup : public QObject {
  Q_OBJECT

 public slots:
  void qmlEngineAvailable(QQmlEngine* engine) {
    veyrun::test::exposeWaits(engine);
    // As the app does: the QML modules' qmldirs sit at the resource root (kavo.ui's
    // KavoModalLayer).
    engine->addImportPath(QStringLiteral("qrc:/"));
    // The entry sets the flavour before any screen; the consent window names the app by it.
    if (!F::isSet()) F::setAppFlavor(Flavor::VEYRUN);
    const QString source = QString(VEYRUN_QML_SOURCE_DIR);
    Routes::registerPage(QStringLiteral("/"),
                         {QUrl::fromLocalFile(source + "/app/qml/HomeMenuPage.qml"), {}});
    Routes::registerPage(
        QStringLiteral("/login"),
        {QUrl::fromLocalFile(QString(QUICK_TEST_SOURCE_DIR) + "/BlankPage.qml"), {}});
    harness.setEngine(engine);
    harness.reset(false);
    engine->rootContext()->setContextProperty(QStringLiteral("harness"), &harness);
  }

 private:
  ShellHarness harness;
};

}  // namespace
}  // namespace veyrun

QUICK_TEST_MAIN_WITH_SETUP(shell, veyrun::Setup)

#include "ShellQuickTest.moc"
