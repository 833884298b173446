/*
 * Maps the module's page routes to QML files and builds the controllers that pages ask for at run
 * time. Each create call wires a fresh bloc or controller from the stored services, parents it to
 * the page that asked and marks it as owned by C++, so the parent's destruction deletes it.
 * Services stored as functions are called inside the create call, so they need not exist when this
 * object is constructed.
 */
#include "kavo/ui/status/ReceiverPages.h"

#include <memory>

#include <QQmlEngine>

#include "kavo/route/KavoRoutes.h"
#include "kavo/ui/measure/StaticStationController.h"
#include "kavo/ui/settings/apn/ApnSettingsController.h"
#include "kavo/ui/status/rtk_data/RtkDataModel.h"

namespace kavo {
namespace {

// The page owns what it asked for; the engine's collector must not take it.
template <typename T>
T* ownedBy(T* made) {
  // With ownership fixed to C++, only the parent deletes the object, so `owner` must not be null.
  QQmlEngine::setObjectOwnership(made, QQmlEngine::CppOwnership);
  return made;
}

}  // namespace

ReceiverPages::ReceiverPages(Deps given, QObject* parent)
    : QObject(parent), deps(std::move(given)) {}

void ReceiverPages::registerRoutes(const QUrl& root) {
  // URL resolution replaces whatever follows the last slash of `root`, so the folder needs its
  // trailing slash: "qrc:/app/" keeps "app", "qrc:/app" would lose it.
  const auto page = [&root](const char* path) {
    return root.resolved(QUrl(QString::fromLatin1(path)));
  };
  KavoRoutes::registerPage(QStringLiteral("/StatusDetailsPage"),
                           page("kavo/ui/status/StatusDetailsPage.qml"));
  KavoRoutes::registerPage(QStringLiteral("/RTKSettingsPage"),
                           page("kavo/ui/settings/RTKSettingsPage.qml"));
  KavoRoutes::registerPage(QStringLiteral("/StaticMeasurePage"),
                           page("kavo/ui/measure/StaticStationPage.qml"));
  KavoRoutes::registerPage(QStringLiteral("/FileExportPage"),
                           page("kavo/ui/measure/FileExportPage.qml"));
  KavoRoutes::registerPage(QStringLiteral("/ApnSettingsPage"),
                           page("kavo/ui/settings/apn/ApnSettingsPage.qml"));
}

RtkDataModel* ReceiverPages::createDataView(QObject* owner) {
  return ownedBy(new RtkDataModel(std::make_unique<RtkDataBloc>(deps.receivers), owner));
}

StaticStationController* ReceiverPages::createStaticStation(QObject* owner) {
  // The project store and the toast service are fetched here, on the page's request, and must be
  // ready by then.
  return ownedBy(new StaticStationController(
      std::make_unique<StaticStationBloc>(StaticStationDeps{
          .receivers = deps.receivers, .projects = deps.projects(), .configs = deps.configs}),
      StaticStationController::Deps{
          .toasts = deps.toasts(), .modal = deps.modal, .navigator = deps.navigator},
      owner));
}

ApnSettingsController* ReceiverPages::createApnSettings(QObject* owner) {
  return ownedBy(new ApnSettingsController(
      std::make_unique<ApnSettingsBloc>(deps.receivers),
      ApnSettingsController::Deps{
          .toasts = deps.toasts(), .registry = deps.registry(), .receivers = deps.receivers},
      owner));
}

}  // namespace kavo
