#pragma once

#include <QString>

namespace veyrun {

// The shortest decimal text that reads back to `value`, always with a decimal point or an
// exponent: decimal notation for magnitudes from 1e-6 up to below 1e21 ("12.0", "0.001"),
// an exponent outside ("1e+21", "1e-7"). Numbers of the control-point file and the record
// point's time are written with it. NaN and infinities give "NaN", "Infinity", "-Infinity".
[[nodiscard]] QString gcpNumberText(double value);

}  // namespace veyrun
