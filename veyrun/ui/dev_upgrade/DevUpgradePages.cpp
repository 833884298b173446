/*
 * Builds and starts an upgrade page controller for the scanner QML passes in.
 */
#include "ui/dev_upgrade/DevUpgradePages.h"

#include "slam/controllers/SlamDevice.h"

namespace veyrun {

DevUpgradePages::DevUpgradePages(std::function<std::optional<DevUpgradePageDeps>()> deps,
                                 QObject* parent)
    : QObject(parent), deps(std::move(deps)) {}

DevUpgradePageController* DevUpgradePages::page(QObject* device, QObject* owner) {
  auto* scanner = qobject_cast<SlamDevice*>(device);
  if (!scanner) return nullptr;
  // Asked on each call, so a page refused while the services are down can be made later.
  auto services = deps();
  if (!services) return nullptr;
  // Parented, so QML's garbage collector leaves it to its owner.
  auto* made = new DevUpgradePageController(std::move(*services), scanner, owner ? owner : this);
  // Run before returning, so QML's first bindings see any release already known.
  made->onInit();
  return made;
}

}  // namespace veyrun
