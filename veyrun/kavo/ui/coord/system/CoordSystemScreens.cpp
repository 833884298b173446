/*
 * Connects the coordinate-system page to the app: one call puts its QML under a route, the other
 * builds the editor that an opened page works with. The project store and the location controller
 * are looked up only when an editor is made, so this object can exist before they do.
 */
#include "kavo/ui/coord/system/CoordSystemScreens.h"

#include <QQmlEngine>

#include "kavo/route/KavoRoutes.h"
#include "kavo/ui/coord/system/CoordSystemEditor.h"
#include "utils/location/LocationController.h"

namespace kavo {

CoordSystemScreens::CoordSystemScreens(Deps given, QObject* parent)
    : QObject(parent), deps(std::move(given)) {}

void CoordSystemScreens::registerRoutes(const QUrl& root) {
  // `root` needs its trailing slash: "qrc:/app/" resolves to "qrc:/app/kavo/ui/...", while
  // "qrc:/app" would lose its last segment.
  KavoRoutes::registerPage(
      QStringLiteral("/coord/CoordSystemPage"),
      root.resolved(QUrl(QStringLiteral("kavo/ui/coord/system/CoordSystemPage.qml"))));
}

CoordSystemEditor* CoordSystemScreens::createEditor(QObject* owner, const QVariant& coordSystemId,
                                                    bool createMode) {
  // The route hands a text or none; the id reaches the store only as a bound value.
  const QString id =
      coordSystemId.typeId() == QMetaType::QString ? coordSystemId.toString() : QString();
  // Fetched once, so the controller and its platform come from the same instance.
  veyrun::LocationController& location = deps.location();
  auto* made = new CoordSystemEditor(
      CoordSystemEditorDeps{.bloc = CoordSystemDeps{.projects = deps.projects(),
                                                    .systems = deps.systems,
                                                    .location = location,
                                                    .locationPlatform = location.locationPlatform(),
                                                    .toast = deps.toast},
                            .modal = deps.modal,
                            .navigator = deps.navigator,
                            .selectProject = deps.selectProject},
      id, createMode, owner);
  // The page owns it; the engine's collector must not take it.
  QQmlEngine::setObjectOwnership(made, QQmlEngine::CppOwnership);
  return made;
}

}  // namespace kavo
