// A control request as the responder reads it off its subscription.
#include <cstddef>
#include <cstdint>

#include <QByteArray>

#include "app/module/server/MqttControlRequestMsg.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QByteArray payload(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  streamhop::MqttControlRequestMsg request;
  (void)streamhop::MqttControlRequestMsg::fromJson(payload, request);
  return 0;
}
