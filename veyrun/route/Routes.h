#pragma once

#include <functional>
#include <map>
#include <optional>
#include <vector>

#include <QStringList>

#include "route/GlobalKey.h"
#include "route/Route.h"

namespace veyrun {

class Navigator;

// The app's table of named pages. The names are fixed here; the part of the app
// that builds a page registers it for its name. Routes with an argument are
// built by `onGenerateRoute`, the module's routes merged behind the app's.
class Routes {
 public:
  // Builds the page of an argument route; none when the argument is not of the
  // page's type.
  using ArgumentBuilder = std::function<std::optional<PageSpec>(const QVariant& argument)>;

  static const QStringList& routeNames();
  static const QStringList& argumentRouteNames();
  // The key of the work pages: every page built for "/slam" gets it as "pageKey", so other
  // code can reach the work page's state.
  [[nodiscard]] static GlobalKey& slamPageKey();

  static void registerPage(const QString& name, PageSpec page);
  static void registerArgumentPage(const QString& name, ArgumentBuilder builder);
  // The module's table; merged behind the app's argument routes.
  static void registerModuleRoutes(std::vector<std::pair<QString, ArgumentBuilder>> routes);
  // Empties the registrations (tests).
  static void clearRegistrations();

  // A named route without argument; none when the name is not in the table or
  // its page is not registered (which the console reports).
  [[nodiscard]] static std::optional<Route> route(const QString& name);
  // The route generator for the remaining names: an unnamed route, or none.
  [[nodiscard]] static std::optional<Route> onGenerateRoute(const RouteSettings& settings);
  // The argument map of "/settings"; `shouldLeadWifi` is true only when given true.
  [[nodiscard]] static QVariantMap settingsArgument(const QVariant& device, bool shouldLeadWifi);
  // Reads "shouldLeadWifi" of a settings map: true exactly when it holds the boolean true.
  [[nodiscard]] static bool shouldLeadWifi(const QVariantMap& argument);
  // Pushes "/settings" for the scanner.
  static void toSettingsPage(Navigator& navigator, const QVariant& device,
                             bool shouldLeadWifi = false);
};

}  // namespace veyrun
