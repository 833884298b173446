/*
 * Runs the device home's controllers through the shared registry. Construction registers two of
 * them, initState() adds the device list and firmware controllers, subscribes to page events and
 * finally starts the live view, and dispose() closes and removes the list controller. Controllers
 * are held as QPointers because the registry owns them, so a pointer turns null once its object is
 * destroyed.
 */
#include "ui/home/HomePageState.h"

#include <QDebug>
#include <QTimer>

#include "route/ControllerRegistry.h"
#include "ui/controllers/NfcController.h"
#include "ui/dev_upgrade/SlamFirmwareController.h"
#include "ui/home/MultiselectController.h"
#include "ui/home/SlamDevicePageController.h"

namespace veyrun {
namespace {

// The registry owns what a factory made; the factory hands over the object made here.
template <class T>
T* handOver(ControllerRegistry& registry, const QString& name, std::unique_ptr<T> object) {
  // The shared_ptr keeps the lambda copyable; capturing the unique_ptr directly would make it
  // move-only.
  auto owned = std::make_shared<std::unique_ptr<QObject>>(std::move(object));
  // Yields the object once: the move empties the shared holder, so a second call would return
  // null.
  registry.registerFactory(name, [owned] { return std::move(*owned); });
  return qobject_cast<T*>(registry.findOrCreate(name));
}

const char* lifecycleName(PageLifecycleEvent event) {
  switch (event) {
    case PageLifecycleEvent::push:
      return "push";
    case PageLifecycleEvent::visible:
      return "visible";
    case PageLifecycleEvent::active:
      return "active";
    case PageLifecycleEvent::inactive:
      return "inactive";
    case PageLifecycleEvent::invisible:
      return "invisible";
    case PageLifecycleEvent::pop:
      return "pop";
  }
  return "";
}

}  // namespace

HomePageState::HomePageState(ControllerRegistry& registry, MakeController makeController,
                             PageLifecycle* lifecycle)
    : registry(registry), makeController(std::move(makeController)), lifecycle(lifecycle) {
  handOver(registry, QString::fromLatin1(NfcController::registryName),
           std::make_unique<NfcController>());
  selection = handOver(registry, QString::fromLatin1(MultiselectController::registryName),
                       std::make_unique<MultiselectController>());
}

HomePageState::~HomePageState() {
  dispose();
}

void HomePageState::initState(std::function<void()> startLiveView) {
  // A disposed state cannot be started either, which keeps a late call from registering the list
  // controller again after its removal.
  if (started || disposed) return;
  started = true;
  if (makeController) {
    devicePage = handOver(registry, QString::fromLatin1(SlamDevicePageController::registryName),
                          makeController());
  }
  if (devicePage) {
    devicePage->onInit();
    // The controller is the timer's context, so Qt drops the call if it is destroyed first. The
    // isClosed() check covers one that was closed but still exists.
    QTimer::singleShot(0, devicePage.data(), [page = devicePage] {
      if (page && !page->isClosed()) page->onReady();
    });
  }
  // Registered for the rest of the run: the firmware list keeps its controller after the home.
  static_cast<void>(
      registry.findOrCreate(QString::fromLatin1(SlamFirmwareController::registryName)));
  if (lifecycle) {
    lifecycleSubscription =
        lifecycle->subscribeTop([this](PageLifecycleEvent event) { onLifecycleEvent(event); });
  }
  // Comes last, when the list controller has had its onInit() and page events are already heard.
  if (startLiveView) startLiveView();
}

void HomePageState::onLifecycleEvent(PageLifecycleEvent event) {
  qInfo().noquote() << "HomePage lifecycle event:" << lifecycleName(event);
  if (event == PageLifecycleEvent::visible) onVisible();
  if (event == PageLifecycleEvent::invisible) onInvisible();
}

void HomePageState::onVisible() {
  qInfo().noquote() << "HomePage lifecycle: visible";
  if (devicePage && !disposed) devicePage->onShow();
}

void HomePageState::onInvisible() {
  qInfo().noquote() << "HomePage lifecycle: invisible";
  if (devicePage && !disposed) devicePage->onHide();
}

void HomePageState::dispose() {
  if (disposed) return;
  disposed = true;
  // Ends the events before the controller closes, since the callback captures this object.
  lifecycleSubscription.reset();
  if (!started) return;
  // Closed while still registered; the removal follows.
  if (devicePage) devicePage->onClose();
  registry.remove(QString::fromLatin1(SlamDevicePageController::registryName));
}

}  // namespace veyrun
