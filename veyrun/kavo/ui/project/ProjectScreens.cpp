/*
 * Makes a controller for each project page and registers the pages' routes. A page passes itself
 * as owner, and the controller then lives as a child of that page. The repository is fetched
 * through a function at each call, so nothing is opened when this object is built.
 */
#include "kavo/ui/project/ProjectScreens.h"

#include <QQmlEngine>

#include "kavo/route/KavoRoutes.h"
#include "kavo/ui/file/ProjectExportController.h"
#include "kavo/ui/project/ProjectFormControllers.h"
#include "kavo/ui/project/ProjectListController.h"
#include "kavo/ui/project/ProjectSelectDialog.h"

namespace kavo {
namespace {

// The page owns it; the engine's collector must not take it.
template <typename T>
T* ownedByPage(T* made) {
  // With the engine kept out, deletion rests on the QObject parent alone, so the owner passed to
  // the makers must not be null.
  QQmlEngine::setObjectOwnership(made, QQmlEngine::CppOwnership);
  return made;
}

}  // namespace

ProjectScreens::ProjectScreens(Deps given, QObject* parent)
    : QObject(parent), deps(std::move(given)) {}

void ProjectScreens::registerRoutes(const QUrl& root) {
  // Standard URL resolution replaces whatever follows the last slash of the root: "qrc:/app/"
  // gives "qrc:/app/kavo/...", but "qrc:/app" gives "qrc:/kavo/...".
  const auto page = [&root](const char* file) {
    return root.resolved(QUrl(QString::fromLatin1(file)));
  };
  KavoRoutes::registerPage(QStringLiteral("/allProjectsPage"),
                           page("kavo/ui/project/AllProjectsPage.qml"));
  KavoRoutes::registerPage(QStringLiteral("/CreateRTKProject"),
                           page("kavo/ui/project/ProjectCreatePage.qml"));
  KavoRoutes::registerPage(QStringLiteral("/ProjectDetailPage"),
                           page("kavo/ui/project/ProjectDetailPage.qml"));
  KavoRoutes::registerPage(QStringLiteral("/coord/ProjectExportPage"),
                           page("kavo/ui/file/ProjectExportPage.qml"));
}

ProjectListController* ProjectScreens::createList(QObject* owner) {
  return ownedByPage(new ProjectListController(deps.projects(), deps.modal, deps.navigator, owner));
}

ProjectCreateController* ProjectScreens::createCreation(QObject* owner) {
  return ownedByPage(new ProjectCreateController(deps.projects(), deps.navigator, owner));
}

// The type is tested because toString() would also convert other values: a number 7 would become
// the id "7". Here it becomes an empty id, as an undefined value from QML does.
ProjectDetailController* ProjectScreens::createDetail(QObject* owner, const QVariant& projectId) {
  // The id reaches the store only as a bound value.
  const QString id = projectId.typeId() == QMetaType::QString ? projectId.toString() : QString();
  return ownedByPage(new ProjectDetailController(deps.projects(), deps.navigator, id, owner));
}

ProjectExportController* ProjectScreens::createExport(QObject* owner) {
  return ownedByPage(new ProjectExportController(deps.projects(), deps.modal,
                                                 ProjectExportSettings::fromAppFolders(), owner));
}

// Takes no owner, unlike the makers above, and passes this object where they pass the page.
void ProjectScreens::selectProject(std::function<void(const RtkProject&)> chosen) {
  showProjectSelectDialog(deps.modal, deps.projects(), this, std::move(chosen));
}

}  // namespace kavo
