/*
 * Turns one JSON script entry into a ScriptedReply. Absent fields keep the struct's defaults, and
 * only an unknown action rejects the entry.
 */
#include "ScriptedReply.h"

#include <map>

#include <QJsonValue>

namespace veyrun::emulator {

std::optional<ScriptedReply> ScriptedReply::fromJson(const QJsonObject& json) {
  static const std::map<QString, Action> actions = {
      {"answer", Action::answer},
      {"stallAfterHeaders", Action::stallAfterHeaders},
      {"closeMidBody", Action::closeMidBody},
      {"closeWithoutAnswer", Action::closeWithoutAnswer},
      {"reset", Action::reset},
      {"silent", Action::silent},
      {"held", Action::held},
  };
  ScriptedReply reply;
  if (json.contains("action")) {
    // An action that isn't a string reads as empty text, matches nothing and is rejected as well.
    const auto action = actions.find(json.value("action").toString());
    if (action == actions.end()) return std::nullopt;
    reply.action = action->second;
  }
  if (json.contains("httpStatus")) reply.httpStatus = json.value("httpStatus").toInt();
  if (json.value("envelope").isObject()) reply.envelope = json.value("envelope").toObject();
  if (json.value("body").isString()) reply.rawBody = json.value("body").toString().toUtf8();
  // Comes after "body", so the Base64 form wins when an entry has both.
  if (json.value("bodyBase64").isString()) {
    reply.rawBody = QByteArray::fromBase64(json.value("bodyBase64").toString().toLatin1());
  }
  // Applies to either body form: "ab" repeated 3 times becomes "ababab". A count that isn't a
  // number leaves one copy.
  if (reply.rawBody && json.contains("bodyRepeat")) {
    reply.rawBody = reply.rawBody->repeated(json.value("bodyRepeat").toInt(1));
  }
  reply.delay = std::chrono::milliseconds(json.value("delayMs").toInt(0));
  reply.sticky = json.value("sticky").toBool(false);
  return reply;
}

}  // namespace veyrun::emulator
