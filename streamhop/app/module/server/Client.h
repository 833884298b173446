#pragma once

#include <chrono>
#include <memory>

#include <QString>

#include "app/config/Config.h"
#include "app/model/common/Result.h"
#include "app/module/server/Mqtt.h"
#include "app/module/server/Peer.h"
#include "tool/logger/Console.h"

namespace streamhop {

// The signalling side of one scanner link: this machine's identity, the scanner's serial
// and link code, and the MQTT client that carries the offer and its answer.
class Client {
 public:
  // How long the scanner has to answer an offer, in whole seconds.
  static constexpr int offerTimeoutSeconds = 5;

  // Makes and connects the MQTT client; an empty identity or serial, a bad broker address or
  // a broker that refuses or cannot be reached is an error. Prints "mqtt client started".
  [[nodiscard]] static Result<std::unique_ptr<Client>, ConnectFailure> NewClient(
      const QString& Id, const QString& DeviceSN, const QString& Secret, const Config& config,
      Console& console);

  // Offers peer's connection to the scanner (action "send_offer_sdp"), applies its answer and
  // waits until the connection is up; the first failure's text otherwise.
  [[nodiscard]] Result<void> NewWebrtcOffer(const QString& type, Peer& peer);

 private:
  Client(QString Id, Config config, std::unique_ptr<server::Mqtt> mqtt);

  const QString Id;
  const Config config;
  std::unique_ptr<server::Mqtt> mqtt;
};

}  // namespace streamhop
