#pragma once

#include <optional>
#include <utility>
#include <vector>

#include <QStringList>
#include <QUrl>
#include <QVariant>

#include "route/Routes.h"

namespace kavo {

// The module's route table. Every name is known from the start; a page registers for its
// name, and the shell's generator gets the pages registered so far, behind the app's own
// argument routes. A name without a page opens nothing, as any unknown name. UI thread only.
class KavoRoutes {
 public:
  // The module's 15 route names.
  [[nodiscard]] static const QStringList& names();

  // The page of a route name; false for a name outside the table. Hands the table over again.
  static bool registerPage(const QString& name, QUrl page);
  // Forgets every page (tests); the shell gets the empty table.
  static void clearPages();

  // The page properties built from a route's `arguments`; none when an argument the route
  // reads has the wrong type or the name is not in the table.
  [[nodiscard]] static std::optional<QVariantMap> pageProperties(const QString& name,
                                                                 const QVariant& arguments);
  // The builders of the registered pages, in the table's order.
  [[nodiscard]] static std::vector<std::pair<QString, veyrun::Routes::ArgumentBuilder>> routes();
};

}  // namespace kavo
