// A scanner's or the cloud's calibration file read for its version and serial number: any
// bytes give facts or an error value, never an exception.
#include <cstddef>
#include <cstdint>

#include <QByteArray>

#include "QuietMessages.h"
#include "slam/helper/CalibYaml.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  veyrun::fuzz::quietMessages();
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  (void)veyrun::readCalibYaml(bytes);
  return 0;
}
