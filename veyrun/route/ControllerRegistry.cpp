/*
 * Keeps at most one controller per name, made by its registered factory on the first findOrCreate
 * and owned here. Callers get plain pointers that last until remove or clear. The instance map and
 * the creation order change together, so that clear can destroy the controllers newest first.
 */
#include "route/ControllerRegistry.h"

#include <algorithm>
#include <utility>

namespace veyrun {

ControllerRegistry& ControllerRegistry::instance() {
  static ControllerRegistry registry;
  return registry;
}

void ControllerRegistry::registerFactory(const QString& name, Factory factory) {
  // Registering a name again replaces the factory; a controller already made stays in use.
  factories[name] = std::move(factory);
}

bool ControllerRegistry::isRegistered(const QString& name) const {
  return factories.contains(name);
}

QObject* ControllerRegistry::findOrCreate(const QString& name) {
  if (QObject* existing = find(name)) return existing;
  const auto factory = factories.find(name);
  if (factory == factories.end() || !factory->second) return nullptr;
  std::unique_ptr<QObject> made = factory->second();
  if (!made) return nullptr;
  QObject* controller = made.get();
  // Stored only once the factory has returned. If a factory requests another controller, that one
  // enters the order first and so outlives this one in clear.
  instances[name] = std::move(made);
  madeOrder.push_back(name);
  return controller;
}

QObject* ControllerRegistry::find(const QString& name) const {
  const auto found = instances.find(name);
  return found == instances.end() ? nullptr : found->second.get();
}

void ControllerRegistry::remove(const QString& name) {
  // Out of the map before it is destroyed: a controller that looks itself up
  // while going away finds nothing.
  std::unique_ptr<QObject> gone;
  if (auto found = instances.find(name); found != instances.end()) {
    gone = std::move(found->second);
    instances.erase(found);
    std::erase(madeOrder, name);
  }
  // The factory goes as well, so findOrCreate gives null for this name until it is registered
  // again.
  factories.erase(name);
}

void ControllerRegistry::clear() {
  // Moved aside first, so that lookups made by controllers during destruction find nothing. The
  // clear after it is needed because a moved-from map has no guaranteed content.
  auto gone = std::move(instances);
  instances.clear();
  const auto order = std::exchange(madeOrder, {});
  // Made A, then B: B is destroyed first, while A still exists.
  for (auto name = order.rbegin(); name != order.rend(); ++name) gone.erase(*name);
  factories.clear();
}

}  // namespace veyrun
