#pragma once

#include <optional>

#include <QString>
#include <QtGlobal>

// Value texts for the records' log forms: reals always show a point ("12.0"), absent values
// print as "null", booleans as "true"/"false".
namespace veyrun::recordText {

[[nodiscard]] QString real(double value);
// A number that may be whole or not, in its shortest form ("12", "37.3").
[[nodiscard]] QString number(double value);
[[nodiscard]] QString number(const std::optional<double>& value);
[[nodiscard]] QString real(const std::optional<double>& value);
[[nodiscard]] QString integer(const std::optional<qint64>& value);
[[nodiscard]] QString boolean(bool value);
[[nodiscard]] QString boolean(const std::optional<bool>& value);
[[nodiscard]] QString text(const std::optional<QString>& value);

}  // namespace veyrun::recordText
