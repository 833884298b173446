/*
 * Ties two registry controllers, one for test shots and one for stand-by, to the life of a single
 * page. The constructor registers a factory under each fixed name unless the name is taken, then
 * gets the controller through findOrCreate and keeps only a weak QPointer to it. The page's
 * actions go through those pointers, and the destructor removes both names. The factories refer to
 * the shared services, which must therefore outlive the registrations.
 */
#include "ui/slam/StandbyPageState.h"

#include <QQmlEngine>

#include "flavors/FlavorExt.h"
#include "route/ControllerRegistry.h"
#include "ui/capture/CaptureController.h"
#include "utils/log/LogUtils.h"

namespace veyrun {
namespace {

QString standbyCaptureName() {
  return QString::fromLatin1(CaptureController::registryName);
}
QString standbyControllerName() {
  return QString::fromLatin1(StandByController::registryName);
}

// The registry owns them; QML must not take them for its own.
template <class T>
T* standbyKeptByRegistry(QObject* made) {
  // A null result skips the ownership call, and an object of another type comes out of the cast as
  // null, so the page's pointer is then empty.
  if (made) QQmlEngine::setObjectOwnership(made, QQmlEngine::CppOwnership);
  return qobject_cast<T*>(made);
}

}  // namespace

StandbyPageState::StandbyPageState(std::shared_ptr<SlamDevice> device,
                                   StandbyPageServices& services, QObject* parent)
    : QObject(parent), device(std::move(device)), services(services) {
  // The parameter has already been moved from here, so the body reads the member. The capture
  // factory keeps a plain reference to this scanner, with no share in its lifetime.
  SlamDevice& scanner = *this->device;
  if (!services.controllers.isRegistered(standbyCaptureName())) {
    services.controllers.registerFactory(standbyCaptureName(), [&scanner, &services] {
      return std::make_unique<CaptureController>(
          scanner,
          CaptureDeps{.timers = services.timers,
                      .toasts = services.toasts,
                      .webDav = services.webDav,
                      .cacheFolder = services.cacheFolder ? services.cacheFolder() : QString(),
                      .openCapturePage = services.openCapturePage});
    });
  }
  shot = standbyKeptByRegistry<CaptureController>(
      services.controllers.findOrCreate(standbyCaptureName()));
  if (!services.controllers.isRegistered(standbyControllerName())) {
    services.controllers.registerFactory(
        standbyControllerName(), [shared = this->device, &services]() -> std::unique_ptr<QObject> {
          SlamDevice* target = shared.get();
          auto controller = std::make_unique<StandByController>(
              shared, StandByDeps{.timers = services.timers,
                                  .toasts = services.toasts,
                                  .dialogs = services.dialogs,
                                  .holdBusy = services.holdBusy,
                                  .checkSdCard = services.checkSdCard,
                                  .startJob =
                                      [&services, target] {
                                        if (services.startJob) services.startJob(*target);
                                      },
                                  .statusInterval = std::chrono::milliseconds(2000)});
          // This start-up belongs to the factory, so a page that finds the name already registered
          // does not repeat it here.
          controller->onInit();
          controller->onReady();
          return controller;
        });
  }
  standby = standbyKeptByRegistry<StandByController>(
      services.controllers.findOrCreate(standbyControllerName()));
}

StandbyPageState::~StandbyPageState() {
  LogUtils::i(QStringLiteral("StandbyPageState"), QStringLiteral("dispose"),
              QStringLiteral(" delete standby controller"));
  // Both names are removed in the destructor's body, while the device member still holds the
  // scanner that the capture factory refers to.
  services.controllers.remove(standbyControllerName());
  services.controllers.remove(standbyCaptureName());
}

StandByController* StandbyPageState::standBy() const {
  return standby.data();
}

CaptureController* StandbyPageState::capture() const {
  return shot.data();
}

QString StandbyPageState::background() const {
  return FlavorExt::getStandByBackground(device->deviceType());
}

QString StandbyPageState::padBackground() const {
  return FlavorExt::getStandByPadBackground(device->deviceType());
}

void StandbyPageState::startWork() {
  // The pointer turns null once the controller is destroyed, and a late press then does nothing.
  if (standby) standby->startFromPage();
}

void StandbyPageState::toCapture() {
  if (shot) shot->toCapture();
}

}  // namespace veyrun
