#pragma once

#include <QString>
#include <QtGlobal>

namespace veyrun {

// The kind of a recorded trajectory point. `static_` is the scanner's "static" type (the
// trailing underscore only avoids the keyword).
enum class SlamRecordPointType { control, static_, feature };

// The code sent when asking the scanner to record a point of this type. The scanner reads 2
// as static and 3 as feature, and every other value as a control point; 1 is used for
// control until the scanner side names one.
[[nodiscard]] int slamRecordPointTypeCode(SlamRecordPointType type);
// The type of a reported code: 2 static, 3 feature, anything else control.
[[nodiscard]] SlamRecordPointType slamRecordPointTypeOf(qint64 code);
// "control", "static" or "feature", as the point screens show it.
[[nodiscard]] QString slamRecordPointTypeName(SlamRecordPointType type);
// "SlamRecordPointType." followed by the name.
[[nodiscard]] QString slamRecordPointTypeText(SlamRecordPointType type);

}  // namespace veyrun
