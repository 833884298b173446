// The device cloud's reply envelope on any bytes: what it accepts has an integer status and
// writes back as an object with its three keys.
#include <cstddef>
#include <cstdint>

#include <QByteArray>

#include "FuzzCheck.h"
#include "orvel_aiot/model/Models.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using veyrun::fuzz::check;
  const QByteArray body(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const auto parsed = orvel_aiot::ResultData::fromBody(body);
  if (!parsed) return 0;
  const auto again = orvel_aiot::ResultData::fromBody(parsed->toJsonText());
  check(again.has_value() && again->status == parsed->status);
  check(again->message == parsed->message);
  return 0;
}
