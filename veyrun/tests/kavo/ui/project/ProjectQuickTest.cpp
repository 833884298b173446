// The project pages on their real QML files, offscreen: opened through the module's route
// table and the shell's navigator, the module's store in a temporary folder with the real
// repository and builder, the real modal layer and the real coordinate-system page for the
// creation's second step; screenshots in test-artifacts/.
#include <memory>

#include <QDir>
#include <QFile>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQuickTest>

#include "BuildPath.h"
#include "kavo/data/ProjectRepository.h"
#include "kavo/generated/AppLocalizationsDelegate.h"
#include "kavo/route/KavoRoutes.h"
#include "kavo/ui/common/ModalLayer.h"
#include "kavo/ui/coord/system/CoordSystemScreens.h"
#include "kavo/ui/coord/system/CoordSystemWorld.h"
#include "kavo/ui/project/ProjectScreens.h"
#include "route/Navigator.h"
#include "route/Routes.h"
#include "support/QuickWaits.h"
#include "support/ReadingDirection.h"
#include "widgets/UiDimens.h"

namespace kavo::test {
namespace {

// What the QML test reads and steers beside the pages.
class ProjectHarness : public QObject {
  Q_OBJECT
  Q_PROPERTY(int routeCount READ routeCount NOTIFY changed)

 public:
  ProjectHarness(CoordSystemWorld& world, veyrun::Navigator& navigator)
      : world(world), navigator(navigator) {
    connect(&navigator, &veyrun::Navigator::pushed, this, &ProjectHarness::changed);
    connect(&navigator, &veyrun::Navigator::popped, this, &ProjectHarness::changed);
  }

  // The QML file of the top page (module routes carry no name on the stack).

  [[nodiscard]] int routeCount() const { return int(navigator.routes().size()); }
  Q_INVOKABLE bool pushNamed(const QString& name, const QVariantMap& argument) {
    return navigator.pushNamed(name, argument);
  }
  Q_INVOKABLE QString topRoute() const { return navigator.routes().back().page.page.fileName(); }
  Q_INVOKABLE QVariant topArgument() const { return navigator.routes().back().argument; }
  // A stored project with a worker, a note and one point; its id.
  Q_INVOKABLE QString makeProject(const QString& name) {
    auto& builder = world.projects.projectBuilder().newProject().setName(name);
    builder.setWorkerName(QStringLiteral("Ann")).setNote(QStringLiteral("note of ") + name);
    auto made = builder.create(CoordinateSystemConfig::defaultConfig());
    return made ? made->projectId : QString();
  }
  Q_INVOKABLE bool makeCurrent(const QString& id) {
    auto found = world.projects.findProjectById(id);
    return found && *found && world.projects.applyProject(**found);
  }
  Q_INVOKABLE QString currentProjectId() {
    auto current = world.projects.currentProject();
    return current ? current->projectId : QString();
  }
  Q_INVOKABLE QString currentProjectName() {
    auto current = world.projects.currentProject();
    return current ? current->name : QString();
  }
  Q_INVOKABLE QString currentWorkerName() {
    auto current = world.projects.currentProject();
    return current && current->worker ? current->worker->name : QString();
  }
  Q_INVOKABLE int projectCount() {
    auto all = world.projects.allProjects();
    return all ? int(all->size()) : -1;
  }
  Q_INVOKABLE void clearProjects() {
    auto all = world.projects.allProjects();
    if (!all) return;
    const QString current = currentProjectId();
    for (const RtkProject& p : *all) {
      if (p.projectId != current) static_cast<void>(world.projects.deleteProject(p));
    }
  }
  Q_INVOKABLE QString documents() const { return world.folders.get().documents; }
  Q_INVOKABLE bool archiveExists(const QString& path) const { return QFileInfo(path).isFile(); }
  // A file where the export folder belongs, so the next export fails; or no longer.
  Q_INVOKABLE void blockExportFolder(bool blocked) {
    const QString path = world.folders.get().documents + QStringLiteral("/Export");
    QDir(path).removeRecursively();
    QFile::remove(path);
    if (blocked) {
      QFile file(path);
      if (file.open(QIODevice::WriteOnly)) file.write("in the way");
    }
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

class Setup : public QObject {
  Q_OBJECT

 public slots:
  void qmlEngineAvailable(QQmlEngine* engine) {
    veyrun::test::exposeWaits(engine);
    world = std::make_unique<CoordSystemWorld>();
    harness = std::make_unique<ProjectHarness>(*world, navigator);
    screens = std::make_unique<ProjectScreens>(
        ProjectScreens::Deps{.projects = [this]() -> ProjectRepository& { return world->projects; },
                             .modal = modal,
                             .navigator = navigator});
    const QUrl blank = QUrl::fromLocalFile(QString(QUICK_TEST_SOURCE_DIR) + "/Blank.qml");
    veyrun::Routes::registerPage(QStringLiteral("/"), {blank, {}});
    ProjectScreens::registerRoutes(QUrl::fromLocalFile(QString(VEYRUN_QML_SOURCE_DIR) + "/"));
    coordSystems = std::make_unique<CoordSystemScreens>(CoordSystemScreens::Deps{
        .projects = [this]() -> ProjectRepository& { return world->projects; },
        .systems = world->systems,
        .location = [this]() -> veyrun::LocationController& { return world->location; },
        .modal = modal,
        .navigator = navigator,
        .toast = [](const QString&) {},
        .selectProject =
            [this](std::function<void(const RtkProject&)> chosen) {
              screens->selectProject(std::move(chosen));
            }});
    CoordSystemScreens::registerRoutes(QUrl::fromLocalFile(QString(VEYRUN_QML_SOURCE_DIR) + "/"));
    navigator.pushNamed(QStringLiteral("/"));
    dimens.setWindowSize(375, 667);
    QQmlContext& context = *engine->rootContext();
    provideAll(*context.engine(), navigator, dimens);
    context.setContextProperty(QStringLiteral("harness"), harness.get());
    provideAll(*context.engine(), modal, *screens, *coordSystems);
  }
  void cleanupTestCase() { KavoRoutes::clearPages(); }

 private:
  veyrun::Navigator navigator;
  veyrun::UiDimens dimens;
  ModalLayer modal;
  std::unique_ptr<CoordSystemWorld> world;
  std::unique_ptr<ProjectHarness> harness;
  std::unique_ptr<ProjectScreens> screens;
  std::unique_ptr<CoordSystemScreens> coordSystems;
};

}  // namespace
}  // namespace kavo::test

QUICK_TEST_MAIN_WITH_SETUP(kavo_projects, kavo::test::Setup)

#include "ProjectQuickTest.moc"
