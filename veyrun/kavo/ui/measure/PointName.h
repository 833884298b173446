#pragma once

#include <optional>

#include <QString>

#include "kavo/common/utils/FormInput.h"

namespace kavo {

enum class PointNameValidationError { empty };

[[nodiscard]] std::optional<PointNameValidationError> validatePointName(const QString& value);

// The name of the point to measure.
using PointName = FormInput<PointNameValidationError, &validatePointName>;

// The name after `name`: its trailing run of decimal digits plus one, kept at least as long
// as the run ("P09" gives "P10", "P99" gives "P100"), or "01" appended when it has none. Works
// on the digits themselves, so a run of any length advances.
[[nodiscard]] QString nextPointName(const QString& name);

}  // namespace kavo
