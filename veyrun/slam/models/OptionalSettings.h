#pragma once

#include <optional>

#include <QJsonObject>
#include <QString>

#include "slam/models/JsonReader.h"

namespace veyrun {

// A first-generation scanner's optional behaviours; 0 is the default behaviour of each.
struct OptionalSettings {
  std::optional<qint64> usbMode;            // 0: USB disk, else USB network adapter
  std::optional<qint64> workWithoutSdCard;  // 0: needs an SD card
  std::optional<qint64> workWithoutCamera;  // 0: needs its camera
  std::optional<qint64> logLocation;        // 0: logs on the SD card, else internal storage

  // The four keys, each a whole number.
  [[nodiscard]] static RecordResult<OptionalSettings> fromMap(const QJsonObject& json);
  // Given values replace fields; absent ones keep the old value.
  [[nodiscard]] OptionalSettings copyWith(std::optional<qint64> usbMode,
                                          std::optional<qint64> workWithoutSdCard,
                                          std::optional<qint64> workWithoutCamera,
                                          std::optional<qint64> logLocation) const;
  // The log text: {usb模式: ..., 检测SD卡: ..., 检测相机: ..., 日志存储: ...}
  [[nodiscard]] QString toString() const;

  bool operator==(const OptionalSettings&) const = default;
};

}  // namespace veyrun
