#pragma once

#include <optional>
#include <vector>

#include <QString>

namespace veyrun {

// What a characteristic allows, as its declaration on the peer says.
struct GattProperties {
  bool read = false;
  bool write = false;
  bool writeWithoutResponse = false;
  bool notify = false;

  [[nodiscard]] bool canWrite() const { return write || writeWithoutResponse; }
  bool operator==(const GattProperties&) const = default;
};

// One characteristic of a discovered service; the UUID is the lower-case 128-bit text.
struct GattCharacteristic {
  QString uuid;
  GattProperties properties;
  bool operator==(const GattCharacteristic&) const = default;
};

// One discovered service with its characteristics in the peer's order.
struct GattService {
  QString uuid;
  std::vector<GattCharacteristic> characteristics;
  bool operator==(const GattService&) const = default;
};

// The first characteristic of `service` whose UUID text equals `uuid`, or none.
[[nodiscard]] inline std::optional<GattCharacteristic> findCharacteristic(
    const GattService& service, const QString& uuid) {
  for (const GattCharacteristic& characteristic : service.characteristics) {
    if (characteristic.uuid == uuid) return characteristic;
  }
  return std::nullopt;
}

}  // namespace veyrun
