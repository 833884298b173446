/*
 * Builds the controllers of the point pages and opens those pages. Each create function hands the
 * new controller its owner as parent and marks it as belonging to C++, so the owner's deletion
 * ends it. Pages pushed from here carry ids rather than points, and the edit and map controllers
 * are built from points read at that moment.
 */
#include "kavo/ui/coord/CoordPages.h"

#include <QQmlEngine>

#include "kavo/data/ProjectRepository.h"
#include "kavo/route/KavoRoutes.h"
#include "kavo/ui/KavoToast.h"
#include "kavo/ui/coord/CoordCreateController.h"
#include "kavo/ui/coord/CoordDetailController.h"
#include "kavo/ui/coord/CoordEditController.h"
#include "kavo/ui/coord/CoordRepositoryController.h"
#include "kavo/ui/coord/maps/CoordShowController.h"
#include "kavo/ui/coord/photo/CameraController.h"
#include "kavo/ui/coord/photo/CameraProvider.h"
#include "kavo/ui/coord/photo/PointPhotoController.h"
#include "route/Navigator.h"
#include "route/Routes.h"

namespace kavo {
namespace {

// The page owns what it asked for; the engine's collector must not take it.
template <typename T>
T* ownedByPage(T* made) {
  // The mark leaves deletion to the parent alone; with a null owner, nothing would delete the
  // object unless the caller did.
  QQmlEngine::setObjectOwnership(made, QQmlEngine::CppOwnership);
  return made;
}

void push(const CoordPageDeps& deps, const char* path, QVariantMap properties) {
  deps.navigator.pushPage(
      veyrun::PageSpec{deps.page(QString::fromLatin1(path)), std::move(properties)});
}

}  // namespace

// The modal layer and the navigator are references inside `deps`, so its copies share the same
// two, and both must outlive the controllers.
CoordPages::CoordPages(CoordPageDeps deps, QObject* parent) : QObject(parent), deps(deps) {}

void CoordPages::registerRoutes(const QUrl& root) {
  const auto page = [&root](const char* path) {
    // Resolving drops whatever follows the root's last slash, so the root must end in one:
    // "app/qml/" leads to "app/qml/kavo/...", but "app/qml" to "app/kavo/...".
    return root.resolved(QUrl(QString::fromLatin1(path)));
  };
  KavoRoutes::registerPage(QStringLiteral("/coord/CoordRepositoryPage"),
                           page("kavo/ui/coord/CoordRepositoryPage.qml"));
  KavoRoutes::registerPage(QStringLiteral("/coord/CoordCreatePage"),
                           page("kavo/ui/coord/CoordCreatePage.qml"));
  KavoRoutes::registerPage(QStringLiteral("/coord/CoordDetailPage"),
                           page("kavo/ui/coord/CoordDetailPage.qml"));
}

CoordRepositoryController* CoordPages::createRepository(QObject* owner) {
  return ownedByPage(new CoordRepositoryController(deps, owner));
}

CoordCreateController* CoordPages::createCreate(QObject* owner) {
  return ownedByPage(new CoordCreateController(deps, owner));
}

CoordDetailController* CoordPages::createDetail(QObject* owner, const QVariant& arguments) {
  return ownedByPage(new CoordDetailController(deps, arguments, owner));
}

CoordEditController* CoordPages::createEdit(QObject* owner, const QString& pointId) {
  auto found = deps.projects().findPoint(pointId);
  // A failed read is answered like a missing point, so null does not prove that the point was
  // deleted.
  if (!found || !*found) return nullptr;
  return ownedByPage(new CoordEditController(deps, **found, owner));
}

CoordShowController* CoordPages::createMap(QObject* owner, const QStringList& pointIds) {
  std::vector<CoordPoint> points;
  for (const QString& id : pointIds) {
    auto found = deps.projects().findPoint(id);
    // Points that are gone or cannot be read are left out without a message: three ids with one
    // deleted give two points. Order is kept, a repeated id gives its point twice, and the list
    // may end up empty.
    if (found && *found) points.push_back(**found);
  }
  return ownedByPage(new CoordShowController(
      points, deps.preferences(), deps.localeName ? deps.localeName() : QString(), owner));
}

PointPhotoController* CoordPages::createPhotos(QObject* owner, const QString& pointId) {
  return ownedByPage(new PointPhotoController(deps, pointId, owner));
}

CameraController* CoordPages::createCamera(QObject* owner) {
  // The provider goes with the camera page's controller.
  std::unique_ptr<CameraProvider> provider = deps.camera ? deps.camera() : nullptr;
  // Both an unset camera function and one that returns no provider end here, so the caller must
  // expect null.
  if (!provider) return nullptr;
  // The controller takes the provider by reference. A unique_ptr still holding it would delete it
  // when this function returns, while the controller goes on using it.
  CameraProvider* held = provider.release();
  auto* controller = new CameraController(
      CameraController::Deps{
          .provider = *held,
          .toast = [toasts = deps.toasts](const QString& text) { showToast(toasts(), text); },
          .capturePath = deps.capturePath},
      owner);
  // Qt deletes children in the QObject base destructor, so the provider still exists while the
  // controller's own destructor runs.
  held->setParent(controller);
  return ownedByPage(controller);
}

void CoordPages::openEdit(const CoordPageDeps& deps, const QString& pointId) {
  // The id alone travels with the page; createEdit takes an id and reads the stored point when
  // called.
  push(deps, "kavo/ui/coord/CoordEditPage.qml", {{QStringLiteral("pointId"), pointId}});
}

void CoordPages::openMap(const CoordPageDeps& deps, const QStringList& pointIds) {
  push(deps, "kavo/ui/coord/maps/CoordShowPage.qml", {{QStringLiteral("pointIds"), pointIds}});
}

void CoordPages::openGallery(const CoordPageDeps& deps, const QString& pointId) {
  push(deps, "kavo/ui/coord/photo/CoordImagesPage.qml", {{QStringLiteral("pointId"), pointId}});
}

void CoordPages::openCamera(const CoordPageDeps& deps, const QString& pointId, bool fromThumbnail) {
  push(deps, "kavo/ui/coord/photo/CameraPage.qml",
       {{QStringLiteral("pointId"), pointId}, {QStringLiteral("fromThumbnail"), fromThumbnail}});
}

}  // namespace kavo
