#pragma once

#include <chrono>
#include <optional>

#include <QByteArray>
#include <QJsonObject>
#include <QString>

namespace veyrun::emulator {

// What the emulator does with one request of a scripted path.
struct ScriptedReply {
  enum class Action {
    answer,             // the reply below (or the default answer) in full
    stallAfterHeaders,  // the headers, then silence with the connection open
    closeMidBody,       // the headers and half the body, then a close
    closeWithoutAnswer,
    reset,   // a TCP reset
    silent,  // read the request, never answer, keep the connection
    held,    // read the request, answer in full once the test releases the held answers
  };

  Action action = Action::answer;
  std::optional<int> httpStatus;        // 200 when absent
  std::optional<QJsonObject> envelope;  // any object, sent as the body
  std::optional<QByteArray> rawBody;    // bytes as they stand, instead of an envelope
  std::chrono::milliseconds delay{0};   // before anything is written
  bool sticky = false;                  // stays in place for every later request

  // From a script entry: {"action", "httpStatus", "envelope", "body", "bodyBase64",
  // "bodyRepeat", "delayMs", "sticky"}; none for an entry it cannot read.
  [[nodiscard]] static std::optional<ScriptedReply> fromJson(const QJsonObject& json);

  [[nodiscard]] static ScriptedReply withEnvelope(QJsonObject envelope) {
    ScriptedReply reply;
    reply.envelope = std::move(envelope);
    return reply;
  }
  [[nodiscard]] static ScriptedReply withStatus(int status, QByteArray body = {}) {
    ScriptedReply reply;
    reply.httpStatus = status;
    reply.rawBody = std::move(body);
    return reply;
  }
  [[nodiscard]] static ScriptedReply withBody(QByteArray body) {
    ScriptedReply reply;
    reply.rawBody = std::move(body);
    return reply;
  }
  [[nodiscard]] static ScriptedReply doing(Action action) {
    ScriptedReply reply;
    reply.action = action;
    return reply;
  }
};

}  // namespace veyrun::emulator
