/*
 * Maps point types to the scanner's codes and back, and to display names. Each type survives the
 * round trip: feature gives 3, and 3 gives feature.
 */
#include "slam/models/SlamRecordPointType.h"

namespace veyrun {

namespace {
constexpr int controlCode = 1;
constexpr int staticCode = 2;
constexpr int featureCode = 3;
}  // namespace

int slamRecordPointTypeCode(SlamRecordPointType type) {
  switch (type) {
    case SlamRecordPointType::control:
      return controlCode;
    case SlamRecordPointType::static_:
      return staticCode;
    case SlamRecordPointType::feature:
      return featureCode;
  }
  // A value outside the enumerators gets the control code, which matches how unknown codes are
  // read below.
  return controlCode;
}

// The code is compared in 64 bits, so 4294967298 counts as control and is not cut down to 2.
SlamRecordPointType slamRecordPointTypeOf(qint64 code) {
  if (code == staticCode) return SlamRecordPointType::static_;
  if (code == featureCode) return SlamRecordPointType::feature;
  return SlamRecordPointType::control;
}

QString slamRecordPointTypeName(SlamRecordPointType type) {
  switch (type) {
    case SlamRecordPointType::control:
      return QStringLiteral("control");
    case SlamRecordPointType::static_:
      return QStringLiteral("static");
    case SlamRecordPointType::feature:
      return QStringLiteral("feature");
  }
  return {};
}

QString slamRecordPointTypeText(SlamRecordPointType type) {
  return QStringLiteral("SlamRecordPointType.") + slamRecordPointTypeName(type);
}

}  // namespace veyrun
