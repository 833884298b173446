#pragma once

#include <chrono>
#include <cstddef>

#include <QString>

namespace veyrun {

class Global;

// Where the preview clients connect and what their passwords are derived with.
struct MqttSettings {
  // The broker as the MQTT library takes it: "tcp://host:port".
  QString serverUri;
  // Shared with the broker's accounts; never logged, never in the source.
  QString passwordSuffix;
  std::chrono::seconds keepAlive{60};
  // What a publisher holds while the broker link is slower than the data: beyond either bound
  // the oldest waiting messages are dropped. A burst of 100 full clouds (24 MB) fits.
  std::size_t maxQueuedBytes = 64 * 1024 * 1024;
  std::size_t maxQueuedMessages = 10000;

  // The preference an installation writes the password suffix to.
  static constexpr auto passwordSuffixKey = "MQTT.passwordSuffix";

  // The broker of the IoT endpoint of the app's global state and the suffix from its
  // preferences (empty, with one warning, when the installation has not set it).
  [[nodiscard]] static MqttSettings fromGlobal(Global& global);
  // "mqtt://host:port" (the IoT endpoint's form) as "tcp://host:port"; other schemes stay.
  [[nodiscard]] static QString serverUriFromIot(const QString& iotUrl);
};

}  // namespace veyrun
