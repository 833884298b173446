#pragma once

#include <QString>
#include <QUrl>
#include <QVariant>
#include <QVariantMap>

namespace veyrun {

// What the navigator shows: a QML page and the properties it is built with.
struct PageSpec {
  QUrl page;
  QVariantMap properties;
};

// One entry of the navigator's stack. Routes built from an argument carry no
// name and no argument: the page gets its argument only through its properties.
struct Route {
  QString name;
  QVariant argument;
  PageSpec page;

  [[nodiscard]] bool isNamed() const { return !name.isEmpty(); }
};

// The name and argument a push asks for.
struct RouteSettings {
  QString name;
  QVariant argument;
};

// The text form of a route argument for the console; secrets never show.
[[nodiscard]] QString argumentText(const QVariant& argument);

}  // namespace veyrun
