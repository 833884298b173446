#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QString>

#include <qcoro/qcorotask.h>

#include "slam/helper/MqttSettings.h"
#include "slam/helper/PreviewTopics.h"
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
// on. The composition owns one for the run; UI thread only.
class PushClient {
 public:
  // The serial number and its topic part for scanners that report none.
  static constexpr auto noSerialId = "slam_88888888";
  static constexpr auto noSerialTopicPart = "88888888";

  // The current scanner (or none), read at init and at each currentDeviceChanged.
  using CurrentDevice = std::function<std::optional<PushDevice>()>;

  // Broker settings default to those of the app's global state, read at init.
  explicit PushClient(CurrentDevice currentDevice,
                      std::optional<MqttSettings> settings = std::nullopt);
  ~PushClient();
  PushClient(const PushClient&) = delete;
  PushClient& operator=(const PushClient&) = delete;

  // Starts following the current device; once.
  QCoro::Task<> init();

  // The current scanner changed (or is none). After init, the previous client disconnects and
  // a new one connects for the device. A serial with a topic character ("/", "+", "#", NUL)
  // gives no client and no topics.
  void currentDeviceChanged();
  [[nodiscard]] std::optional<PushDevice> currentDevice() const { return device; }

  // Off at start; the point-cloud settings page switches it for the process.
  static void setPublishing(bool on);
  [[nodiscard]] static bool isPublishing();

  // Point clouds, poses and composed frames go to their topics (QoS 0, not retained) in a
  // task of their own after this returns; other types, and everything while publishing is
  // off or without a device or client, are not sent.
  void publishData(const SlamAlgData& data) const;

  // The topic of a payload type for the device; none for types that are never published.
  [[nodiscard]] static std::optional<QString> topicFor(const PushDevice& device, SlamDataType type);

  // The client of the current device (tests); none before init or without a device.
  [[nodiscard]] MqttTool* tool() const { return client.get(); }

 private:
  void readDevice();
  void replaceTool();

  CurrentDevice readCurrent;
  std::optional<MqttSettings> settings;
  bool following = false;
  std::optional<PushDevice> device;
  // The device's topics; none when its serial cannot be part of a topic.
  std::optional<PreviewTopics> topics;
  // Shared with queued publications, which must not keep a replaced client alive.
  std::shared_ptr<MqttTool> client;
};

}  // namespace veyrun
