#pragma once

#include <optional>

#include <QString>

#include <qcoro/qcorotask.h>

#include "slam/helper/MqttSettings.h"
#include "slam/models/SlamDeviceType.h"
#include "slam/src/protocol/SlamAlgData.h"

namespace veyrun {

class MqttTool;

// The current scanner as the publisher needs it.
struct PushDevice {
  QString sn;  // empty when the scanner has no serial number
  SlamDeviceType type = SlamDeviceType::unknown;
  bool operator==(const PushDevice&) const = default;
};

// Republishes the current scanner's live payloads on its preview topics while publishing is
// on. All static; UI thread only.
class PushClient {
 public:
  // The serial number and its topic part for scanners that report none.
  static constexpr auto noSerialId = "slam_88888888";
  static constexpr auto noSerialTopicPart = "88888888";

  // Starts following the current device: the one already set, then every setCurrentDevice.
  // Broker settings default to those of the app's global state unless setSettings came first.
  static QCoro::Task<> init();

  // The current scanner changed (or is none). After init, the previous client disconnects and
  // a new one connects for the device. A serial with a topic character ("/", "+", "#", NUL)
  // gives no client and no topics.
  static void setCurrentDevice(std::optional<PushDevice> device);
  [[nodiscard]] static std::optional<PushDevice> currentDevice();

  // Off at start; the point-cloud settings page switches it.
  static void setPublishing(bool on);
  [[nodiscard]] static bool isPublishing();

  // Point clouds, poses and composed frames go to their topics (QoS 0, not retained) in a
  // task of their own after this returns; other types, and everything while publishing is
  // off or without a device or client, are not sent.
  static void publishData(const SlamAlgData& data);

  // The topic of a payload type for the device; none for types that are never published.
  [[nodiscard]] static std::optional<QString> topicFor(const PushDevice& device, SlamDataType type);

  // Tests and the app's start-up: the broker and password suffix to use from now on.
  static void setSettings(MqttSettings settings);
  // Disconnects and forgets the device, the client and the settings; publishing goes off.
  static void shutdown();
  // The client of the current device (tests); none before init or without a device.
  [[nodiscard]] static MqttTool* tool();
};

}  // namespace veyrun
