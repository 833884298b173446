/*
 * Pushes the data page for a device and, when that page asks for its controller, builds one and
 * starts it before handing it over.
 */
#include "ui/settings/rtk/SlamRtkDataPages.h"

#include <QQmlEngine>

#include "route/Navigator.h"

namespace veyrun {

SlamRtkDataPages::SlamRtkDataPages(SlamRtkDataPagesDeps deps, QObject* parent)
    : QObject(parent), deps(std::move(deps)) {}

QUrl SlamRtkDataPages::pageUrl() {
  return QUrl(QStringLiteral("qrc:/ui/settings/rtk/SlamRtkDataPage.qml"));
}

void SlamRtkDataPages::open(QObject* device) {
  if (!device) return;
  deps.navigator.pushPage(
      PageSpec{pageUrl(), {{QStringLiteral("device"), QVariant::fromValue(device)}}});
}

SlamRtkDataController* SlamRtkDataPages::controller(QObject* device, QObject* owner) {
  if (!device || !owner) return nullptr;
  // Without a lookup the subscription stays empty, and onInit then connects nothing.
  auto subscribe =
      deps.subscriptionOf ? deps.subscriptionOf(device) : SlamRtkDataController::Subscribe{};
  auto* made = new SlamRtkDataController(std::move(subscribe), deps.clock, owner);
  // The owner deletes the controller as its parent, so the QML engine's garbage collector must
  // not.
  QQmlEngine::setObjectOwnership(made, QQmlEngine::CppOwnership);
  made->onInit();
  return made;
}

void SlamRtkDataPages::back() {
  deps.navigator.pop();
}

}  // namespace veyrun
