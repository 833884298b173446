#pragma once

#include <QString>

namespace veyrun {

// A double as fields and files show it: the shortest digits that read back as the same
// double; a whole number keeps one decimal (500000.0); magnitudes below 0.000001 and from
// 1e21 on take the exponent form (1e-7, 1.5e+21); 0.0, -0.0, NaN, Infinity, -Infinity.
[[nodiscard]] QString numberText(double value);

}  // namespace veyrun
