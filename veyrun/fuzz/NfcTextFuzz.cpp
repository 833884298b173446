// The NFC provisioning text on any bytes: a scanner record or one of the two errors, and the
// record's text form never shows the password.
#include <cstddef>
#include <cstdint>

#include <QString>

#include "FuzzCheck.h"
#include "slam/models/BaseSlamDevice.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using veyrun::fuzz::check;
  const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
  const auto device = veyrun::BaseSlamDevice::fromString(text);
  if (!device) {
    check(device.error().code == veyrun::NfcTextError::tooFewItems ||
          device.error().code == veyrun::NfcTextError::notWholeNumber);
    return 0;
  }
  check(device->ssid && device->password && device->sn);
  // The same record with another password reads alike.
  veyrun::BaseSlamDevice other = *device;
  other.password = QStringLiteral("x");
  check(device->toString() == other.toString());
  return 0;
}
