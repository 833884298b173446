/*
 * Makes a new view on each call from freshly collected services, and parents it to the page item,
 * which deletes it.
 */
#include "ui/home/DeviceHomePages.h"

#include <QQmlEngine>

namespace veyrun {

DeviceHomePages::DeviceHomePages(std::function<DeviceHomeViewDeps()> deps, QObject* parent)
    : QObject(parent), deps(std::move(deps)) {}

DeviceHomeView* DeviceHomePages::view(QObject* page) {
  if (!deps || !page) return nullptr;
  auto* made = new DeviceHomeView(deps(), page);
  QQmlEngine::setObjectOwnership(made, QQmlEngine::CppOwnership);
  return made;
}

}  // namespace veyrun
