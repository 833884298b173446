#pragma once

#include <QString>

#include "utils/Result.h"

namespace kavo {

enum class DmsCode { numberFormat };

// Decimal degrees as DMS text ("114:07:24.4416", "-010:15:00"), computed exactly from the
// number's shortest decimal text: the seconds show that decimal value whole, unrounded.
// Fails for NaN and the infinities.
[[nodiscard]] veyrun::Result<QString, DmsCode> ddToDms(double degrees);

// DMS text (degrees, then minutes and seconds when given) as decimal degrees, computed as an
// exact fraction. Minutes or seconds of 60 and more are taken as they are.
[[nodiscard]] veyrun::Result<double, DmsCode> dmsInputTextToDd(const QString& text);

}  // namespace kavo
