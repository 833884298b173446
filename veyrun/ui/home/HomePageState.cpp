#include "ui/home/HomePageState.h"

#include <QDebug>
#include <QTimer>

#include "route/ControllerRegistry.h"
#include "ui/controllers/NfcController.h"
#include "ui/home/MultiselectController.h"
#include "ui/home/SlamDevicePageController.h"

namespace veyrun {
namespace {

// The registry owns what a factory made; the factory hands over the object made here.
template <class T>
T* handOver(ControllerRegistry& registry, const QString& name, std::unique_ptr<T> object) {
  auto owned = std::make_shared<std::unique_ptr<QObject>>(std::move(object));
  registry.registerFactory(name, [owned] { return std::move(*owned); });
  return qobject_cast<T*>(registry.findOrCreate(name));
}

}  // namespace

HomePageState::HomePageState(ControllerRegistry& registry, MakeController makeController)
    : registry(registry), makeController(std::move(makeController)) {
  handOver(registry, QString::fromLatin1(NfcController::registryName),
           std::make_unique<NfcController>());
  selection = handOver(registry, QString::fromLatin1(MultiselectController::registryName),
                       std::make_unique<MultiselectController>());
}

HomePageState::~HomePageState() {
  dispose();
}

void HomePageState::initState(std::function<void()> startLiveView) {
  if (started || disposed) return;
  started = true;
  if (makeController) {
    devicePage = handOver(registry, QString::fromLatin1(SlamDevicePageController::registryName),
                          makeController());
  }
  if (devicePage) {
    devicePage->onInit();
    QTimer::singleShot(0, devicePage.data(), [page = devicePage] {
      if (page && !page->isClosed()) page->onReady();
    });
  }
  if (startLiveView) startLiveView();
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
  if (!started) return;
  if (devicePage) devicePage->onClose();
  registry.remove(QString::fromLatin1(SlamDevicePageController::registryName));
}

}  // namespace veyrun
