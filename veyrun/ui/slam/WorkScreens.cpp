/*
 * Makes and ends the page states that the work screens' QML asks for. The states are children of
 * WorkScreens, and the stand-by ones work on its single set of services. openCapture looks up the
 * controller that a stand-by page registered. compose sets the whole up: it fills in the callbacks
 * that push and pop the capture page, registers that page's route and gives the result to the
 * engine.
 */
#include "ui/slam/WorkScreens.h"

#include <QPointer>
#include <QQmlContext>
#include <QQmlEngine>
#include <QUrl>

#include "route/ControllerRegistry.h"
#include "route/Navigator.h"
#include "route/Routes.h"
#include "ui/capture/CaptureController.h"

namespace veyrun {

WorkScreens::WorkScreens(StandbyPageServices services,
                         std::function<std::shared_ptr<SlamDevice>(SlamDevice*)> share,
                         std::function<QString(kavo::GpsState)> fixName, QObject* parent)
    : QObject(parent),
      services(std::move(services)),
      share(std::move(share)),
      fixName(std::move(fixName)),
      cubit(new RemainPhotoCountCubit(0, this)),
      pill(new SlamFloatingStatus(this)) {}

// Left to the QObject base, the children would be deleted only after the members, services among
// them, were destroyed.
WorkScreens::~WorkScreens() {
  // The pages' states go while the services they use are still here.
  qDeleteAll(findChildren<StandbyPageState*>(Qt::FindDirectChildrenOnly));
  // This also catches a capture state whose deleteLater is still pending, as it stays a child
  // until then.
  qDeleteAll(findChildren<CapturePageState*>(Qt::FindDirectChildrenOnly));
}

StandbyPageState* WorkScreens::openStandby(QObject* device) {
  auto* scanner = qobject_cast<SlamDevice*>(device);
  std::shared_ptr<SlamDevice> shared = scanner && share ? share(scanner) : nullptr;
  if (!shared) return nullptr;
  auto* state = new StandbyPageState(std::move(shared), services, this);
  QQmlEngine::setObjectOwnership(state, QQmlEngine::CppOwnership);
  return state;
}

void WorkScreens::closeStandby(QObject* state) {
  if (auto* page = qobject_cast<StandbyPageState*>(state); page && page->parent() == this) {
    // Deleted at once, so the fixed registry names are free before the next openStandby. A
    // deferred delete could let the new page adopt the old controllers and then lose them.
    delete page;
  }
}

CapturePageState* WorkScreens::openCapture() {
  auto* controller = qobject_cast<CaptureController*>(
      services.controllers.find(QString::fromLatin1(CaptureController::registryName)));
  auto* state = new CapturePageState(controller, services.closeCapturePage, this);
  QQmlEngine::setObjectOwnership(state, QQmlEngine::CppOwnership);
  return state;
}

void WorkScreens::closeCapture(QObject* state) {
  if (auto* page = qobject_cast<CapturePageState*>(state); page && page->parent() == this) {
    page->deleteLater();
  }
}

WorkScreens& WorkScreens::compose(Navigator& navigator, QQmlContext& context,
                                  StandbyPageServices services,
                                  std::function<std::shared_ptr<SlamDevice>(SlamDevice*)> share,
                                  std::function<QString(kavo::GpsState)> fixName) {
  const QPointer<Navigator> shown(&navigator);
  // Both callbacks are set before services is moved into WorkScreens, since the pages work on that
  // copy. They replace whatever the caller passed, and do nothing once the navigator is gone.
  services.openCapturePage = [shown] {
    if (shown) shown->pushNamed(QStringLiteral("/capture"));
  };
  services.closeCapturePage = [shown] {
    if (shown) shown->pop();
  };
  Routes::registerPage(QStringLiteral("/capture"),
                       {QUrl(QStringLiteral("qrc:/ui/capture/CapturePage.qml")), {}});
  auto* screens =
      new WorkScreens(std::move(services), std::move(share), std::move(fixName), &context);
  provide(*context.engine(), *screens);
  return *screens;
}

}  // namespace veyrun
