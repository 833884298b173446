// The coordinate-system editor on its real QML files, offscreen: the page opened through the
// module's route table and the shell's navigator, the module's store in a temporary folder
// with the real project builder, a scripted location layer, the real modal layer.
#include <memory>

#include <QFile>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQuickTest>

#include "BuildPath.h"
#include "kavo/generated/AppLocalizationsDelegate.h"
#include "kavo/route/KavoRoutes.h"
#include "kavo/ui/common/ModalLayer.h"
#include "kavo/ui/coord/system/CoordSystemScreens.h"
#include "kavo/ui/coord/system/CoordSystemWorld.h"
#include "kavo/ui/project/ProjectSelectDialog.h"
#include "route/Navigator.h"
#include "route/Routes.h"
#include "support/QuickWaits.h"
#include "support/ReadingDirection.h"
#include "widgets/UiDimens.h"

namespace kavo::test {
namespace {

// What the QML test reads and steers beside the page.
class CoordSystemHarness : public QObject {
  Q_OBJECT
  Q_PROPERTY(int routeCount READ routeCount NOTIFY changed)
  Q_PROPERTY(QStringList toasts READ toasts NOTIFY changed)

 public:
  CoordSystemHarness(CoordSystemWorld& world, veyrun::Navigator& navigator)
      : world(world), navigator(navigator) {
    connect(&navigator, &veyrun::Navigator::pushed, this, &CoordSystemHarness::changed);
    connect(&navigator, &veyrun::Navigator::popped, this, &CoordSystemHarness::changed);
  }

  [[nodiscard]] int routeCount() const { return int(navigator.routes().size()); }
  [[nodiscard]] QStringList toasts() const { return world.toasts; }
  void toastShown() { emit changed(); }

  Q_INVOKABLE bool pushNamed(const QString& name, const QVariantMap& argument) {
    return navigator.pushNamed(name, argument);
  }
  Q_INVOKABLE QString topRoute() const { return navigator.routes().back().name; }
  Q_INVOKABLE void locateAt(double longitude) { world.platform.longitude = longitude; }
  // The id of a stored system whose file holds a fixture.
  Q_INVOKABLE QString storedSystem(const QString& fixture) {
    const RtkProject project = world.projectWithFixture(fixture);
    return project.coordinateSystem ? project.coordinateSystem->id : QString();
  }
  // The current project's coordinate-system file, or none.
  Q_INVOKABLE QString currentSystemText() {
    auto current = world.projects.currentProject();
    if (!current || !current->coordinateSystem) return {};
    return QString::fromUtf8(fileBytes(current->coordinateSystem->path));
  }
  Q_INVOKABLE QString currentProjectId() {
    auto current = world.projects.currentProject();
    return current ? current->projectId : QString();
  }
  Q_INVOKABLE int projectFolderCount() const { return int(world.projectFolders().size()); }
  // A stored project holding a fixture under a name, for the project selection of "Apply".
  // Made before the page opens: the builder makes one project at a time.
  Q_INVOKABLE void prepareProject(const QString& fixture, const QString& name) {
    world.projectWithFixture(fixture, name);
  }
  // The app's language as the shell's locale holder sets it ("ar", "en"); the windows follow,
  // and the module's texts are in once this returns.
  Q_INVOKABLE bool setLanguage(const QString& languageTag) { return language.use(languageTag); }
  Q_INVOKABLE bool saveArtifact(QQuickItem* item, const QString& name) {
    if (!item || !item->window()) return false;
    const QString folder = QString(VEYRUN_TEST_ARTIFACTS_DIR);
    QDir().mkpath(folder);
    return item->window()->grabWindow().save(folder + "/" + name);
  }

 signals:
  void changed();

 private:
  CoordSystemWorld& world;
  veyrun::Navigator& navigator;
  const kavo::l10n::AppLocalizationsDelegate moduleTexts;
  veyrun::test::AppLanguage language{{&moduleTexts}};
};

// The world is made once the application object exists: the catalogues load on its loop.
class Setup : public QObject {
  Q_OBJECT

 public slots:
  void qmlEngineAvailable(QQmlEngine* engine) {
    veyrun::test::exposeWaits(engine);
    world = std::make_unique<CoordSystemWorld>();
    harness = std::make_unique<CoordSystemHarness>(*world, navigator);
    screens = std::make_unique<CoordSystemScreens>(CoordSystemScreens::Deps{
        .projects = [this]() -> ProjectRepository& { return world->projects; },
        .systems = world->systems,
        .location = [this]() -> veyrun::LocationController& { return world->location; },
        .modal = modal,
        .navigator = navigator,
        .toast =
            [this](const QString& text) {
              world->toasts << text;
              harness->toastShown();
            },
        .selectProject =
            [this](std::function<void(const RtkProject&)> chosen) {
              showProjectSelectDialog(modal, world->projects, harness.get(), std::move(chosen));
            }});
    veyrun::Routes::registerPage(
        QStringLiteral("/"),
        {QUrl::fromLocalFile(QString(QUICK_TEST_SOURCE_DIR) + "/Blank.qml"), {}});
    CoordSystemScreens::registerRoutes(QUrl::fromLocalFile(QString(VEYRUN_QML_SOURCE_DIR) + "/"));
    navigator.pushNamed(QStringLiteral("/"));
    dimens.setWindowSize(375, 667);
    QQmlContext& context = *engine->rootContext();
    provideAll(*context.engine(), navigator, dimens);
    context.setContextProperty(QStringLiteral("harness"), harness.get());
    provideAll(*context.engine(), modal, *screens);
  }
  void cleanupTestCase() { KavoRoutes::clearPages(); }

 private:
  veyrun::Navigator navigator;
  veyrun::UiDimens dimens;
  ModalLayer modal;
  std::unique_ptr<CoordSystemWorld> world;
  std::unique_ptr<CoordSystemHarness> harness;
  std::unique_ptr<CoordSystemScreens> screens;
};

}  // namespace
}  // namespace kavo::test

QUICK_TEST_MAIN_WITH_SETUP(coord_system, kavo::test::Setup)

#include "CoordSystemQuickTest.moc"
