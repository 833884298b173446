/*
 * Keeps the route stack and announces each change twice: observers are called first, when the
 * stack already has its new shape, and then one signal tells the QML side which page to show.
 * pushNamed() and pushReplacementNamed() resolve the route before they change the stack.
 * popUntil() and pushNamedAndRemoveUntil() do their popping through pop(), which refuses to take
 * the last route.
 */
#include "route/Navigator.h"

#include <algorithm>

#include "route/Routes.h"

namespace veyrun {

Navigator::Navigator(QObject* parent) : QObject(parent) {}

void Navigator::addObserver(NavigatorObserver* observer) {
  observers.push_back(observer);
}

void Navigator::removeObserver(NavigatorObserver* observer) {
  // An observer added twice is told twice, and one call here drops both entries.
  observers.erase(std::remove(observers.begin(), observers.end(), observer), observers.end());
}

namespace {

std::optional<Route> resolveRoute(const QString& name, const QVariant& argument) {
  std::optional<Route> route = Routes::route(name);
  if (route) {
    route->argument = argument;
  } else if (!Routes::routeNames().contains(name)) {
    // Only names outside the fixed table get here; a listed name whose page is not registered
    // yields no route at all.
    route = Routes::onGenerateRoute({name, argument});
  }
  return route;
}

QVariantMap pageProperties(const Route& route) {
  QVariantMap properties = route.page.properties;
  // A named page reads its argument from this property; unnamed ones get theirs built in.
  if (route.isNamed() && route.argument.isValid() && !route.argument.isNull()) {
    properties.insert(QStringLiteral("routeArgument"), route.argument);
  }
  return properties;
}

}  // namespace

bool Navigator::pushNamed(const QString& name, const QVariant& argument) {
  std::optional<Route> route = resolveRoute(name, argument);
  if (!route) return false;
  // A copy, because push_back may move the stack's storage and a pointer into it would dangle
  // while the observers run.
  const std::optional<Route> previous =
      stack.empty() ? std::nullopt : std::optional<Route>(stack.back());
  stack.push_back(*route);
  for (auto* observer : observers) observer->didPush(stack.back(), previous ? &*previous : nullptr);
  Q_EMIT pushed(route->page.page, pageProperties(*route));
  return true;
}

bool Navigator::pushReplacementNamed(const QString& name, const QVariant& argument) {
  if (stack.empty()) return pushNamed(name, argument);
  std::optional<Route> route = resolveRoute(name, argument);
  if (!route) return false;
  const Route replaced = stack.back();
  stack.pop_back();
  const Route* below = stack.empty() ? nullptr : &stack.back();
  // Observers see a replacement as a pop followed by a push, while QML hears one replacedTop. When
  // the replaced route was the only one, `below` is null, which pop() never passes.
  for (auto* observer : observers) observer->didPop(replaced, below);
  const std::optional<Route> previous = below ? std::optional<Route>(*below) : std::nullopt;
  stack.push_back(*route);
  for (auto* observer : observers) observer->didPush(stack.back(), previous ? &*previous : nullptr);
  Q_EMIT replacedTop(route->page.page, pageProperties(*route));
  return true;
}

void Navigator::pushPage(PageSpec page) {
  const std::optional<Route> previous =
      stack.empty() ? std::nullopt : std::optional<Route>(stack.back());
  stack.push_back(Route{.name = {}, .argument = {}, .page = std::move(page)});
  for (auto* observer : observers) observer->didPush(stack.back(), previous ? &*previous : nullptr);
  Q_EMIT pushed(stack.back().page.page, stack.back().page.properties);
}

bool Navigator::pop() {
  if (!canPop()) return false;
  const Route route = stack.back();
  stack.pop_back();
  for (auto* observer : observers) observer->didPop(route, &stack.back());
  Q_EMIT popped();
  return true;
}

bool Navigator::contains(const QString& name) const {
  return std::any_of(stack.cbegin(), stack.cend(),
                     [&name](const Route& route) { return route.name == name; });
}

bool Navigator::popUntil(const QString& name) {
  if (!contains(name)) return false;
  // With a match known to be on the stack, the loop ends there before pop() can refuse.
  while (stack.back().name != name && pop()) {
  }
  return true;
}

bool Navigator::pushNamedAndRemoveUntil(const QString& name, const QVariant& argument,
                                        const QString& keep) {
  // With a, b, c on the stack and `keep` naming a, c and b are popped, each with its own popped
  // signal.
  while (stack.size() > 1 && stack.back().name != keep && pop()) {
  }
  return pushNamed(name, argument);
}

}  // namespace veyrun
