/*
 * Wires the project screens to the running app and makes the controllers their pages ask for.
 * compose runs once the navigator and QML context exist: it builds the shared throttle and
 * lifecycle, the functions that gather a page's dependencies, and the ProjectPages object itself,
 * then registers the routes. Each view method creates a controller with the page as its parent, so
 * it goes when the page does. The list and search pages share one selection controller through the
 * registry.
 */
#include "ui/projectList/ProjectPages.h"

#include <QGuiApplication>
#include <QPointer>
#include <QQmlContext>
#include <QQmlEngine>
#include <QUrl>
#include <QWindow>

#include "app/AppController.h"
#include "app/Global.h"
#include "common/database/ObjectStore.h"
#include "common/project/ProjectDownloader.h"
#include "common/project/ProjectSyncHelper.h"
#include "route/ControllerRegistry.h"
#include "route/Navigator.h"
#include "route/PageLifecycle.h"
#include "route/Routes.h"
#include "slam/controllers/ConnectionController.h"
#include "slam/controllers/SlamMixin.h"
#include "slam/controllers/SlamRepository.h"
#include "ui/projectDetail/ProjectDetail.h"
#include "ui/projectDetail/ProjectFileListController.h"
#include "ui/projectList/MultiProjectSelectController.h"
#include "ui/projectList/ProjectListController.h"
#include "ui/projectList/ProjectSearchPage.h"
#include "utils/Throttle.h"
#include "widgets/dialog/OvDialog.h"
#include "widgets/overlay/ToastService.h"

namespace veyrun {
namespace {

// Only stops the QML engine from garbage-collecting the controller; its deletion comes from the
// page passed to it as QObject parent.
template <class T>
T* ownedByPage(T* controller) {
  QQmlEngine::setObjectOwnership(controller, QQmlEngine::CppOwnership);
  return controller;
}

// The project screens' throttle on the run's timers, owned by the navigator.
struct ProjectShell : QObject {
  ProjectShell(TimerSource& timers, QObject* parent) : QObject(parent), throttle(timers) {}
  Throttle throttle;
};

}  // namespace

ProjectPages::ProjectPages(
    DepsFor depsFor, ControllerRegistry& registry, PageLifecycle* lifecycle,
    std::function<std::shared_ptr<ObjectStore>()> store,
    std::function<ProjectFileListController*(QObject*, const Project&)> fileListFor,
    QObject* parent)
    : QObject(parent),
      depsFor(std::move(depsFor)),
      registry(registry),
      lifecycle(lifecycle),
      store(std::move(store)),
      fileListFor(std::move(fileListFor)) {
  const QString name = QString::fromLatin1(MultiProjectSelectController::registryName);
  // The registry keeps the first instance made.
  if (!registry.isRegistered(name)) {
    // Registers a factory, not an instance: the controller is made when select() first asks for
    // it.
    registry.registerFactory(name, [] { return std::make_unique<MultiProjectSelectController>(); });
  }
}

void ProjectPages::registerPages() {
  Routes::registerPage(QStringLiteral("/projectList"),
                       {QUrl(QStringLiteral("qrc:/ui/projectList/ProjectList.qml")), {}});
  Routes::registerPage(QStringLiteral("/searchProject"),
                       {QUrl(QStringLiteral("qrc:/ui/projectList/ProjectSearchPage.qml")), {}});
}

// The registry name must stand for a MultiProjectSelectController, since the cast result is
// dereferenced directly.
MultiProjectSelectController& ProjectPages::select() {
  return *qobject_cast<MultiProjectSelectController*>(
      registry.findOrCreate(QString::fromLatin1(MultiProjectSelectController::registryName)));
}

ProjectListController* ProjectPages::listView(QObject* page) {
  auto* controller =
      ownedByPage(new ProjectListController(depsFor(page), select(), lifecycle, page));
  controller->onInit();
  return controller;
}

ProjectSearchPage* ProjectPages::searchView(QObject* page, const QVariant& argument) {
  return ownedByPage(new ProjectSearchPage(depsFor(page), select(), argument, page));
}

ProjectDetail* ProjectPages::detailView(QObject* page, const QString& projectId) {
  return ownedByPage(new ProjectDetail(store, projectId, page));
}

// Null until the detail page has a project to list files for. The new controller's ownership and
// onInit are left to fileListFor.
ProjectFileListController* ProjectPages::fileListView(QObject* page, ProjectDetail* shown) {
  if (!shown || !shown->project() || !fileListFor) return nullptr;
  return fileListFor(page, *shown->project());
}

// The objects made here are children of the navigator, so the returned reference is valid as long
// as it lives. The timers are held by reference and must outlive them.
ProjectPages& ProjectPages::compose(Navigator& navigator, QQmlContext& context,
                                    TimerSource& timers) {
  auto* shell = new ProjectShell(timers, &navigator);
  auto* lifecycle = new PageLifecycle(navigator, timers, &navigator);
  PageLifecycle::install(lifecycle);
  // Qt reports a null window when focus leaves the app, so that is passed over. The first real
  // window is watched and marked active; the flag lives in the lambda, so later focus changes do
  // nothing.
  QObject::connect(qGuiApp, &QGuiApplication::focusWindowChanged, lifecycle,
                   [lifecycle, watched = false](QWindow* window) mutable {
                     if (!window || watched) return;
                     watched = true;
                     lifecycle->watch(*window);
                     lifecycle->setWindowActive(true);
                   });
  // Looks up the realm on each call, so callers get the store of the present one, not that of
  // startup.
  const auto storeOf = [] { return ObjectStore::of(Global::instance().realm()); };
  const auto depsFor = [shell, &timers, &navigator, storeOf](QObject* page) {
    auto* mixin = new SlamMixin(SlamRepository::instance(), page);
    // The mixin dies with its page, but copies of the getter below may live longer; the QPointer
    // then yields no device instead of a dangling one.
    const QPointer<SlamMixin> held(mixin);
    return ProjectScreenDeps{
        .store = storeOf,
        .currentDevice = [held]() -> SlamDevicePtr { return held ? held->device() : nullptr; },
        .userPhone =
            [] {
              const auto& user = Global::instance().user();
              return user ? user->phone : QString();
            },
        .isLogin = [] { return Global::instance().isLogin(); },
        .downloader = ProjectDownloader::getInstance(),
        .syncHelper = ProjectSyncHelper::getInstance(),
        .connection = ConnectionController::instance(),
        .toasts = ToastService::instance(),
        .timers = timers,
        .throttle = shell->throttle,
        .navigator = navigator,
        .dialogs = OvDialog::instance(),
        .showBottomBar =
            [](bool visible) {
              // Uses find on each call, so a bar request made while no AppController is registered
              // is simply dropped.
              auto* app = qobject_cast<AppController*>(ControllerRegistry::instance().find(
                  QString::fromLatin1(AppController::registryName)));
              if (!app) return;
              if (visible) {
                app->showBottomBar();
              } else {
                app->hideBottomBar();
              }
            },
    };
  };
  const auto fileListFor = [storeOf](QObject* page,
                                     const Project& project) -> ProjectFileListController* {
    auto* controller = ownedByPage(new ProjectFileListController(
        project,
        ProjectFileListDeps{.connection = ConnectionController::instance(),
                            .toasts = ToastService::instance(),
                            .store = storeOf},
        page));
    controller->onInit();
    return controller;
  };
  auto* pages = new ProjectPages(depsFor, ControllerRegistry::instance(), lifecycle, storeOf,
                                 fileListFor, &navigator);
  // The pages object is handed to the engine before the routes that lead to its views are
  // registered.
  ProjectPages::provide(*context.engine(), *pages);
  registerPages();
  return *pages;
}

}  // namespace veyrun
