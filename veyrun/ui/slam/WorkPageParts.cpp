/*
 * Hands QML the controllers of the work page's parts and keeps a map from the handed-out objects
 * to their registry names. The open methods go through registerPart, which registers the factory
 * if needed, gets the object and notes its name. close finds the object in that map and removes
 * its name from the registry, and the destructor does the same for whatever is still noted.
 */
#include "ui/slam/WorkPageParts.h"

#include <QQmlEngine>
#include <QRandomGenerator>

#include "route/ControllerRegistry.h"
#include "ui/slam/control/SlamPageController.h"
#include "ui/slam/settings/SlamSettingsController.h"
#include "ui/slam/waring/SlamWaringController.h"
#include "ui/slam/waring/WaringSources.h"

namespace veyrun {
namespace {

constexpr quint32 waringTagRange = 100000;

}  // namespace

WorkPageParts::WorkPageParts(WorkPagePartsDeps deps, QObject* parent)
    : QObject(parent), deps(std::move(deps)) {}

WorkPageParts::~WorkPageParts() {
  for (const auto& [part, name] : names) deps.controllers.remove(name);
}

QObject* WorkPageParts::registerPart(const QString& name, ControllerRegistry::Factory factory) {
  // A name already registered wins and the given factory is dropped, which is how a second
  // openSettingsMenu gets the open menu's controller.
  if (!deps.controllers.isRegistered(name))
    deps.controllers.registerFactory(name, std::move(factory));
  QObject* part = deps.controllers.findOrCreate(name);
  if (!part) return nullptr;
  QQmlEngine::setObjectOwnership(part, QQmlEngine::CppOwnership);
  names[part] = name;
  return part;
}

SlamWaringController* WorkPageParts::openWaring() {
  QString name;
  do {
    // bounded gives 0 to 99999, so a name may read waring4711. A taken one is drawn again, since
    // registerPart would otherwise hand out the other banner's controller.
    name = QStringLiteral("waring%1").arg(QRandomGenerator::global()->bounded(waringTagRange));
  } while (deps.controllers.isRegistered(name));
  auto* waring = registerPart(name, [this] {
    auto controller = std::make_unique<SlamWaringController>(deps.waringSources());
    controller->onInit();
    return controller;
  });
  return qobject_cast<SlamWaringController*>(waring);
}

StatsDashboardController* WorkPageParts::openDashboard() {
  QString name;
  do {
    name = QStringLiteral("StatsDashboardController%1")
               .arg(QRandomGenerator::global()->bounded(waringTagRange));
  } while (deps.controllers.isRegistered(name));
  return qobject_cast<StatsDashboardController*>(registerPart(name, [this] {
    auto controller = std::make_unique<StatsDashboardController>(
        StatsDashboardController::Deps{.timers = deps.timers,
                                       .memory = deps.memory,
                                       .lossRates = deps.lossRates,
                                       .showMemory = deps.showMemory});
    controller->onInit();
    return controller;
  }));
}

SlamSettingsController* WorkPageParts::openSettingsMenu() {
  return qobject_cast<SlamSettingsController*>(
      registerPart(settingsMenuName(), [] { return std::make_unique<SlamSettingsController>(); }));
}

DeviceRenameController* WorkPageParts::openRename(QObject* workPage) {
  auto* page = qobject_cast<SlamPageController*>(workPage);
  if (!page || !deps.renameWriter) return nullptr;
  const QString name = QStringLiteral("DeviceRenameController");
  // An earlier rename controller goes first, so that the new one is built from the page's current
  // device name.
  deps.controllers.remove(name);
  deps.controllers.registerFactory(name, [this, page] {
    return std::make_unique<DeviceRenameController>(
        page->deviceName(), deps.renameWriter(page->slamDevice()), deps.toasts);
  });
  // The empty factory is never used, because the name was registered just above.
  return qobject_cast<DeviceRenameController*>(registerPart(name, {}));
}

void WorkPageParts::close(QObject* part) {
  const auto found = names.find(part);
  if (found == names.end()) return;
  // The name is copied out because erasing the entry destroys the string it holds.
  const QString name = found->second;
  names.erase(found);
  deps.controllers.remove(name);
}

}  // namespace veyrun
