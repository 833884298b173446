#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

namespace veyrun {

// What the phone-number service tells of a number's region.
struct RegionInfo {
  std::optional<QString> regionCode;  // calling code, digits without "+"
  std::optional<QString> isoCode;
  std::optional<QString> formattedPhoneNumber;

  // The three keys always, absent fields as null.
  [[nodiscard]] QJsonObject toJson() const;
  bool operator==(const RegionInfo&) const = default;
};

}  // namespace veyrun
