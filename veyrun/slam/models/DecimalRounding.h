#pragma once

namespace veyrun {

// `value` rounded to `places` digits after the point, halves away from zero, judged on the
// shortest decimal text that reads back as `value` (the number as the scanner wrote it).
// Rounding the binary value instead (x * 100, round, / 100) turns 0.145, stored as
// 0.14499999..., into 0.14, and formatting rounds exact ties such as 37.25 to even.
[[nodiscard]] double roundHalfAwayFromZero(double value, int places);

}  // namespace veyrun
