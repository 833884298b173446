// A receiver notification as the BLE link takes it: decoded, trimmed, and masked for the log.
// A kept text is never empty nor padded, and masking changes nothing without a maker sentence.
#include <cstddef>
#include <cstdint>

#include <QByteArray>

#include "FuzzCheck.h"
#include "kavo/rtk/core/SentenceRedaction.h"
#include "kavo/rtk/core/connection/bluetooth/BluetoothLEConnection.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QByteArray value(reinterpret_cast<const char*>(data), qsizetype(size));
  bool malformed = false;
  const auto text = kavo::BluetoothLEConnection::notificationText(value, &malformed);
  if (!text) return 0;
  veyrun::fuzz::check(!malformed && !text->isEmpty() && *text == text->trimmed());
  const QString masked = kavo::redactSentences(*text);
  if (!text->contains(QStringLiteral("$OV,"))) veyrun::fuzz::check(masked == *text);
  return 0;
}
