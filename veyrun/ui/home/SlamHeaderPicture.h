#pragma once

#include <optional>

#include <QString>

#include "slam/models/SlamDeviceType.h"

namespace veyrun {

// The model picture of a device card, chosen by the serial number alone.
class SlamHeaderPicture {
 public:
  // Case-insensitively: TORMUND + 9 or 10 digits, SORVIK or QUILLON + 8 to 10
  // digits; anything else is shown as a first-generation scanner.
  [[nodiscard]] static SlamDeviceType modelOf(const QString& serial);
  // The picture's resource path; none for a model without one.
  [[nodiscard]] static std::optional<QString> pictureOf(const QString& serial);
};

}  // namespace veyrun
