/*
 * Sets up signalling with one scanner and uses it to bring up a peer connection. NewClient hands
 * out an object only after its MQTT client has connected, so NewWebrtcOffer can rely on mqtt being
 * set. The offer then goes through fixed steps: make it, send it as a control request, apply the
 * reply, wait for the connection; the first one that fails ends the call.
 */
#include "app/module/server/Client.h"

#include <QJsonObject>

namespace streamhop {

Client::Client(QString Id, Config config, std::unique_ptr<server::Mqtt> mqtt)
    : Id(std::move(Id)), config(std::move(config)), mqtt(std::move(mqtt)) {}

Result<std::unique_ptr<Client>, ConnectFailure> Client::NewClient(const QString& Id,
                                                                  const QString& DeviceSN,
                                                                  const QString& Secret,
                                                                  const Config& config,
                                                                  Console& console) {
  if (Id.isEmpty() || DeviceSN.isEmpty()) {
    return tl::unexpected(
        ConnectFailure{QStringLiteral("client id or deviceSN id must be provided")});
  }
  auto mqtt = server::Mqtt::NewMqttClient(config.Mqtt.Broker, Id, DeviceSN, Secret,
                                          server::Mqtt::ClientIdFor(Id, DeviceSN), console,
                                          config.System.waits.reconnect);
  // A broker address the library cannot use is never reached.
  if (!mqtt)
    return tl::unexpected(ConnectFailure{mqtt.error().message, LinkTrouble::brokerUnreachable});
  if (auto started = (*mqtt)->Start(); !started) return tl::unexpected(started.error());
  console.print({QStringLiteral("mqtt client started")});
  // NewWebrtcOffer addresses its request from config.Server, so the copy carries the serial and
  // secret this client was made with, whatever config held there.
  Config own = config;
  own.Server = {DeviceSN, Secret};
  return std::unique_ptr<Client>(new Client(Id, std::move(own), std::move(*mqtt)));
}

Result<void> Client::NewWebrtcOffer(const QString& type, Peer& peer) {
  const auto waits = config.System.waits;
  const auto offer = peer.NewOffer(waits.peerConnect);
  if (!offer) return tl::unexpected(offer.error());
  const QJsonObject params{{QStringLiteral("sdp"), *offer}, {QStringLiteral("type"), type}};
  const auto reply =
      mqtt->ControlRequest(config.Server.DeviceSN, config.Server.Secret,
                           QStringLiteral("send_offer_sdp"), params, offerTimeoutSeconds);
  if (!reply) return failure(reply.error().message);
  const QJsonValue answer = reply->value(QStringLiteral("sdp"));
  // ControlRequest returns an empty object for a reply it cannot parse; the missing sdp then ends
  // here too.
  if (!answer.isString()) return failure(QStringLiteral("the answer's sdp is not text"));
  if (auto applied = peer.ReceiveAnswerSDP(answer.toString()); !applied) return applied;
  // This wait gets the full peerConnect time again, apart from what NewOffer used.
  if (!peer.WaitConnected(waits.peerConnect))
    return failure(QStringLiteral("response is timedout"));
  return {};
}

}  // namespace streamhop
