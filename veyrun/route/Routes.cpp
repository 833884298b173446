/*
 * Holds the process-wide tables that turn a route name into a page. Registrations fill them;
 * route() answers the fixed names with a stored page, and onGenerateRoute() runs a builder on the
 * argument. The navigator turns to the generator only for names outside routeNames(). One mutex
 * guards the tables, and lookups copy what they find, so nothing points into them once the lock is
 * released.
 */
#include "route/Routes.h"

#include <mutex>

#include <QLoggingCategory>

#include "route/Navigator.h"
#include "utils/log/LogUtils.h"

namespace veyrun {
namespace {

Q_LOGGING_CATEGORY(routesLog, "veyrun.route")

struct Registry {
  std::map<QString, PageSpec> pages;
  std::map<QString, Routes::ArgumentBuilder> argumentPages;
  std::vector<std::pair<QString, Routes::ArgumentBuilder>> moduleRoutes;
};

// Guards the table behind registry(); callers lock it first and hold it while they use the
// returned reference.
std::mutex registryMutex;
Registry& registry() {
  static Registry table;
  return table;
}

}  // namespace

const QStringList& Routes::routeNames() {
  static const QStringList names{"/",
                                 "/projectList",
                                 "/my",
                                 "/login",
                                 "/forget",
                                 "/validateCode",
                                 "/resetPassword",
                                 "/modifyPassword",
                                 "/register",
                                 "/about",
                                 "/capture",
                                 "/slamFirmware",
                                 "/addDevice",
                                 "/showWebView",
                                 "/safeCenter",
                                 "/privacy",
                                 "/testPage",
                                 "/debug",
                                 "/searchProject",
                                 "/bluetooth",
                                 "/slamTcpCloud",
                                 "/apiTest",
                                 "/slamTest",
                                 "/batteryState",
                                 // The phone and tablet device home, reached by name only here.
                                 "/deviceHome"};
  return names;
}

const QStringList& Routes::argumentRouteNames() {
  static const QStringList names{"/upgrade", "/settings", "/settings/rtk", "/slam"};
  return names;
}

GlobalKey& Routes::slamPageKey() {
  // A function static, so the address put into page properties does not depend on the life of a
  // page. All "/slam" pages share it, and the last setCurrentState() wins.
  static GlobalKey key;
  return key;
}

void Routes::registerPage(const QString& name, PageSpec page) {
  // Q_ASSERT_X is compiled out of release builds; there an unlisted name would be stored, but
  // route() would still refuse it.
  Q_ASSERT_X(routeNames().contains(name), "Routes::registerPage", "not a named route");
  std::lock_guard lock(registryMutex);
  registry().pages[name] = std::move(page);
}

void Routes::registerArgumentPage(const QString& name, ArgumentBuilder builder) {
  Q_ASSERT_X(argumentRouteNames().contains(name), "Routes::registerArgumentPage",
             "not an argument route");
  std::lock_guard lock(registryMutex);
  registry().argumentPages[name] = std::move(builder);
}

void Routes::registerModuleRoutes(std::vector<std::pair<QString, ArgumentBuilder>> routes) {
  std::lock_guard lock(registryMutex);
  // Replaces the whole earlier module table, while the page registrations above replace a single
  // name.
  registry().moduleRoutes = std::move(routes);
}

void Routes::clearRegistrations() {
  std::lock_guard lock(registryMutex);
  registry() = {};
}

std::optional<Route> Routes::route(const QString& name) {
  if (!routeNames().contains(name)) return std::nullopt;
  std::lock_guard lock(registryMutex);
  const auto it = registry().pages.find(name);
  if (it == registry().pages.end()) {
    qCInfo(routesLog).noquote() << "no page registered for" << name;
    return std::nullopt;
  }
  return Route{name, {}, it->second};
}

std::optional<Route> Routes::onGenerateRoute(const RouteSettings& settings) {
  qCInfo(routesLog).noquote() << "onGenerateRoute:" << settings.name
                              << argumentText(settings.argument);
  ArgumentBuilder builder;
  {
    std::lock_guard lock(registryMutex);
    if (const auto it = registry().argumentPages.find(settings.name);
        it != registry().argumentPages.end()) {
      // Copied so that it can run after the lock is released: the mutex is not recursive, and a
      // builder that called back into these tables would deadlock.
      builder = it->second;
    } else {
      // Reached only when the app has no builder for the name; among duplicates in the module's
      // list the first wins.
      for (const auto& [name, moduleBuilder] : registry().moduleRoutes) {
        if (name == settings.name) {
          builder = moduleBuilder;
          break;
        }
      }
    }
  }
  qCInfo(routesLog).noquote() << settings.name << (builder ? "has a builder" : "has no builder");
  if (!builder) return std::nullopt;
  auto page = builder(settings.argument);
  if (!page) {
    // A wrong argument type is a caller's mistake: no page, and the app goes on.
    LogUtils::e(QStringLiteral("Routes"), QStringLiteral("onGenerateRoute"),
                QStringLiteral("wrong argument for ") + settings.name);
    return std::nullopt;
  }
  if (settings.name == QLatin1String("/slam")) {
    page->properties.insert(QStringLiteral("pageKey"), QVariant::fromValue(&slamPageKey()));
  }
  // Without a name, Navigator::contains() cannot find this route by its path, and the argument
  // lives on only in what the builder put into the properties.
  return Route{{}, {}, std::move(*page)};
}

QVariantMap Routes::settingsArgument(const QVariant& device, bool lead) {
  return {{QStringLiteral("device"), device}, {QStringLiteral("shouldLeadWifi"), lead}};
}

bool Routes::shouldLeadWifi(const QVariantMap& argument) {
  const QVariant value = argument.value(QStringLiteral("shouldLeadWifi"));
  // The type is checked first because QVariant would also turn the number 1 or the text "true"
  // into true.
  return value.typeId() == QMetaType::Bool && value.toBool();
}

void Routes::toSettingsPage(Navigator& navigator, const QVariant& device, bool lead) {
  // "/settings" is not in routeNames(), so the navigator passes it to onGenerateRoute(), and a
  // page opens only if a builder accepts the map.
  navigator.pushNamed(QStringLiteral("/settings"), settingsArgument(device, lead));
}

}  // namespace veyrun
