// The ".cs" reader on any bytes: what it accepts writes a text that reads back to the same text.
#include <cstddef>
#include <cstdint>

#include <QString>

#include "FuzzCheck.h"
#include "kavo/data/models/coord/CoordinateSystemConfig.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using veyrun::fuzz::check;
  const QString text =
      QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const auto config = kavo::CoordinateSystemConfig::fromString(text);
  if (!config) return 0;
  const QString written = config->toConfigString();
  const auto again = kavo::CoordinateSystemConfig::fromString(written);
  check(again.has_value());
  if (again) check(again->toConfigString() == written);
  return 0;
}
