/*
 * Answers web mode's configuration requests by reading and changing the settings held in the
 * shared context. Both setters follow the same path: parse the body as a JSON object, check every
 * field, change a local copy of the configuration and hand it back with setConfig, so a refused
 * request leaves the context as it was. SetRelay also writes the file, and does so before it
 * touches the context, while SerDeviceSn gives the mask the new link code before the context holds
 * it.
 */
#include "app/module/http/controller/config/ConfigController.h"

#include <cmath>
#include <optional>

#include <QJsonDocument>

#include "app/config/ConfigFile.h"
#include "app/config/RelayCheck.h"
#include "app/model/common/LinkCode.h"
#include "app/module/server/TopicSegment.h"
#include "tool/app/app/response/Response.h"
#include "tool/logger/Logger.h"

namespace streamhop {
namespace {

// Sent for every refused input, from unreadable JSON to a port out of range, so the reply does not
// tell the client which field was wrong.
const QString badRequest = QStringLiteral("参数错误");

// An empty body is a parse error, and a valid document that is an array is refused too; both give
// none.
std::optional<QJsonObject> bindObject(const QByteArray& body) {
  QJsonParseError error{};
  const QJsonDocument document = QJsonDocument::fromJson(body, &error);
  if (error.error != QJsonParseError::NoError || !document.isObject()) return std::nullopt;
  return document.object();
}

// A required text: present, a string, not empty.
std::optional<QString> requiredText(const QJsonObject& object, const char* key) {
  // An absent key yields an undefined value, which is not a string, so one test covers both a
  // missing field and one of another type.
  const QJsonValue value = object.value(QLatin1String(key));
  if (!value.isString() || value.toString().isEmpty()) return std::nullopt;
  return value.toString();
}

// A required port: a whole number from 1 to 65535 (0 counts as missing).
std::optional<int> requiredPort(const QJsonObject& object, const char* key) {
  const QJsonValue value = object.value(QLatin1String(key));
  // A port sent as the text "8080" is refused: only a JSON number counts.
  if (!value.isDouble()) return std::nullopt;
  const double number = value.toDouble();
  // The range first: a number beyond int has no int to compare it with.
  if (number < 1 || number > 65535 || number != std::floor(number)) return std::nullopt;
  // The cast loses nothing, since the value is whole and in range by now: 8080.0 gives 8080, while
  // 8080.5 was refused above.
  return static_cast<int>(number);
}

}  // namespace

// The context is held by reference and must outlive the controller.
ConfigController::ConfigController(GlobalContext& context, std::shared_ptr<SecretMask> mask,
                                   QString configPath)
    : context(context), mask(std::move(mask)), configPath(std::move(configPath)) {}

// The keys differ from those SetRelay reads (VideoDesIp here, video_des_ip there), so a client
// cannot post this object back unchanged.
QJsonObject ConfigController::relayJson(const Relay& relay) {
  return {{QStringLiteral("VideoConnectType"), relay.VideoConnectType},
          {QStringLiteral("VideoLocalIp"), relay.VideoLocalIp},
          {QStringLiteral("VideoLocalPort"), relay.VideoLocalPort},
          {QStringLiteral("VideoDesIp"), relay.VideoDesIp},
          {QStringLiteral("VideoDesPort"), relay.VideoDesPort},
          {QStringLiteral("ProtocolConnectType"), relay.ProtocolConnectType},
          {QStringLiteral("ProtocolLocalIp"), relay.ProtocolLocalIp},
          {QStringLiteral("ProtocolLocalPort"), relay.ProtocolLocalPort},
          {QStringLiteral("ProtocolDesIp"), relay.ProtocolDesIp},
          {QStringLiteral("ProtocolDesPort"), relay.ProtocolDesPort}};
}

QHttpServerResponse ConfigController::SerDeviceSn(const QByteArray& body) {
  const auto request = bindObject(body);
  if (!request) return Response::Failure(badRequest);
  const auto sn = requiredText(*request, "sn");
  const auto secret = requiredText(*request, "secret");
  // Both become topic levels: a separator or wildcard would widen what is subscribed.
  if (!sn || !secret || !isTopicSegment(*sn) || !isTopicSegment(*secret) ||
      !isLongEnoughLinkCode(*secret))
    return Response::Failure(badRequest);
  // Done only after all checks, so a refused code never replaces the one being masked.
  mask->setLinkCode(*secret);
  Config config = context.config();
  config.Server.DeviceSN = *sn;
  config.Server.Secret = *secret;
  context.setConfig(std::move(config));
  return Response::Success(QStringLiteral("设置成功"));
}

QHttpServerResponse ConfigController::SetRelay(const QByteArray& body) {
  const auto request = bindObject(body);
  if (!request) return Response::Failure(badRequest);
  // The two local IP settings are not read from the request; they keep the values they already
  // have in the configuration.
  const auto videoType = requiredText(*request, "video_connection_type");
  const auto videoLocalPort = requiredPort(*request, "video_local_port");
  const auto videoDesIp = requiredText(*request, "video_des_ip");
  const auto videoDesPort = requiredPort(*request, "video_des_port");
  const auto protocolType = requiredText(*request, "protocol_connection_type");
  const auto protocolDesIp = requiredText(*request, "protocol_des_ip");
  const auto protocolLocalPort = requiredPort(*request, "protocol_local_port");
  const auto protocolDesPort = requiredPort(*request, "protocol_des_port");
  // There is no partial update: one missing or invalid field refuses the whole request.
  if (!videoType || !videoLocalPort || !videoDesIp || !videoDesPort || !protocolType ||
      !protocolDesIp || !protocolLocalPort || !protocolDesPort)
    return Response::Failure(badRequest);

  // Edits go to a local copy, so the returns below can drop them without undoing anything.
  Config config = context.config();
  Relay& relay = config.Relay;
  relay.VideoConnectType = *videoType;
  relay.VideoLocalPort = *videoLocalPort;
  relay.VideoDesIp = *videoDesIp;
  relay.VideoDesPort = *videoDesPort;
  relay.ProtocolConnectType = *protocolType;
  relay.ProtocolDesIp = *protocolDesIp;
  relay.ProtocolLocalPort = *protocolLocalPort;
  relay.ProtocolDesPort = *protocolDesPort;
  // A setting the relay cannot run with would end it at the next connect, and at every
  // start after that.
  if (!CheckRelay(relay)) return Response::Failure(badRequest);
  // Saved first: a failed save changes nothing, in the file or in memory.
  if (auto saved = SaveConfig(config, configPath); !saved) {
    // The cause goes to the log only; the client gets a general failure text.
    LogError("save config error", saved.error());
    return Response::Failure(QStringLiteral("设置失败"));
  }
  // Passed as a copy, not moved, because the reply below still reads config.Relay.
  context.setConfig(config);
  return Response::Success(QStringLiteral("设置成功"), relayJson(config.Relay));
}

QHttpServerResponse ConfigController::GetConfig() const {
  // Read once, so the relay and server parts of the reply come from the same configuration.
  const Config config = context.config();
  const QJsonObject data{{QStringLiteral("relay"), relayJson(config.Relay)},
                         {QStringLiteral("server"),
                          QJsonObject{{QStringLiteral("DeviceSN"), config.Server.DeviceSN}}}};
  return Response::Success(QStringLiteral("获取成功"), data);
}

}  // namespace streamhop
