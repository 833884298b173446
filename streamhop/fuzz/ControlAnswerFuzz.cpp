// A scanner's reply to the offer, as the relay reads it off the result topic: the reply's
// JSON, its "sdp" member (the answer as JSON text) and the SDP inside that.
#include <cstddef>
#include <cstdint>

#include <QByteArray>

#include "GLibCriticals.h"
#include "app/module/server/AnswerDescription.h"
#include "app/module/server/MqttControlResponseMsg.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  streamhop::fuzz::makeCriticalsFatal();
  const QByteArray payload(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  // A reply that does not parse counts as empty data, which holds no answer.
  const auto reply = streamhop::MqttControlResponseMsg::fromJson(payload);
  if (!reply || !reply->error.isEmpty()) return 0;
  const QJsonValue answer = reply->data.value(QStringLiteral("sdp"));
  if (answer.isString()) (void)streamhop::parseAnswerDescription(answer.toString());
  return 0;
}
