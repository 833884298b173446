// The reading of a transformation service's reply on any bytes: what it accepts is three
// finite numbers, and a geodetic one lies on the globe.
#include <cmath>
#include <cstddef>
#include <cstdint>

#include <QByteArray>

#include "FuzzCheck.h"
#include "kavo/data/CoordinateTransformation.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using veyrun::fuzz::check;
  const QByteArray body(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  for (auto target : {kavo::CoordForm::blh, kavo::CoordForm::enu, kavo::CoordForm::ecef}) {
    const auto parsed = kavo::parseTransformationReply(body, target);
    if (!parsed.numbers) continue;
    for (double value : *parsed.numbers) check(std::isfinite(value));
    if (target == kavo::CoordForm::blh) {
      check(std::abs((*parsed.numbers)[0]) <= 90 && std::abs((*parsed.numbers)[1]) <= 180);
    }
  }
  return 0;
}
