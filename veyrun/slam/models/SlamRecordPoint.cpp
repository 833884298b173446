/*
 * Reads recorded points from JSON, turns them into a variant map or text, and makes renamed
 * copies.
 */
#include "slam/models/SlamRecordPoint.h"

#include "slam/models/RecordText.h"

namespace veyrun {

RecordResult<SlamRecordPoint> SlamRecordPoint::fromMap(const QJsonObject& json) {
  JsonReader in(json);
  SlamRecordPoint point;
  point.name = in.text("name");
  point.index = in.requiredInt("index");
  point.time = in.optionalNumber("time");
  const auto code = in.optionalInt("type");
  // A missing type counts as control, the same answer that an unknown code such as 7 gets.
  point.type = code ? slamRecordPointTypeOf(*code) : SlamRecordPointType::control;
  return in.finish(std::move(point));
}

// A point without a time still has the "time" key in its map, holding a null, so readers can tell
// it from a missing key.
QVariantMap SlamRecordPoint::toMap() const {
  return {{QStringLiteral("name"), name},
          {QStringLiteral("index"), index},
          {QStringLiteral("time"), time ? QVariant(*time) : QVariant::fromValue(nullptr)},
          {QStringLiteral("type"), QVariant::fromValue(type)}};
}

QString SlamRecordPoint::toString() const {
  return QStringLiteral("{name: %1, index: %2, time: %3, type: %4}")
      .arg(name, QString::number(index), recordText::real(time), slamRecordPointTypeText(type));
}

SlamRecordPoint SlamRecordPoint::copyWith(const QString& newName) const {
  SlamRecordPoint renamed = *this;
  renamed.name = newName;
  return renamed;
}

}  // namespace veyrun
