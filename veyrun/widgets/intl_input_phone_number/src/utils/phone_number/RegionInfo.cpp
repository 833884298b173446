/*
 * Writes a region record as a JSON object.
 */
#include "widgets/intl_input_phone_number/src/utils/phone_number/RegionInfo.h"

namespace veyrun {

namespace {

// An explicit null keeps the key in the object; QJsonObject drops a key whose value is undefined.
QJsonValue regionJsonValue(const std::optional<QString>& text) {
  return text ? QJsonValue(*text) : QJsonValue(QJsonValue::Null);
}

}  // namespace

QJsonObject RegionInfo::toJson() const {
  return {{QStringLiteral("regionCode"), regionJsonValue(regionCode)},
          {QStringLiteral("isoCode"), regionJsonValue(isoCode)},
          {QStringLiteral("formattedPhoneNumber"), regionJsonValue(formattedPhoneNumber)}};
}

}  // namespace veyrun
