#pragma once

#include <optional>

#include <QJsonObject>
#include <QString>

#include "slam/models/DeviceState.h"
#include "slam/models/JsonReader.h"
#include "utils/Result.h"

namespace veyrun {

// Why an NFC text gave no record.
enum class NfcTextError { tooFewItems, notWholeNumber };

// The record of one known scanner: how to reach its own access point and the
// serial number it bears. `state` and `workStatus` are kept by the
// controllers and are not part of the map form.
struct BaseSlamDevice {
  std::optional<QString> name;
  std::optional<QString> ssid;
  std::optional<QString> password;
  std::optional<QString> sn;
  std::optional<DeviceState> state;
  std::optional<int> workStatus;

  // "ssid", "password", "sn" and "name" as texts or absent; an absent or
  // empty "name" takes the ssid. A key holding a non-text is a type error.
  [[nodiscard]] static RecordResult<BaseSlamDevice> map(const QJsonObject& json);
  // The four keys, null where absent. Keeps the password: the device table stores it.
  [[nodiscard]] QJsonObject toMap() const;
  // The NFC text "ssid;password;security;sn;number"; fewer than five items or
  // a fifth that is not a whole number is an error. Never log the text.
  [[nodiscard]] static Result<BaseSlamDevice, NfcTextError> fromString(const QString& text);
  // For logs and the console: the password is masked.
  [[nodiscard]] QString toString() const;

  bool operator==(const BaseSlamDevice&) const = default;
};

}  // namespace veyrun
