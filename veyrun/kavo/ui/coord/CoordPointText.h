#pragma once

#include <optional>

#include <QString>

namespace kavo {

// How the point screens write a point's values.
class CoordPointText {
 public:
  // The display name of a stored point type; a name outside the four is shown as stored.
  [[nodiscard]] static QString typeName(const QString& storedType);
  // The shortest text of a number ("100.0"), or "--" when the value is absent.
  [[nodiscard]] static QString value(std::optional<double> number);
  [[nodiscard]] static QString count(std::optional<qint64> number);
  [[nodiscard]] static QString missing() { return QStringLiteral("--"); }
};

}  // namespace kavo
