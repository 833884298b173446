// The download's reading of a partial answer's "content-range" and "content-length" headers on
// any bytes: whatever it accepts is a range that fits its total.
#include <cstddef>
#include <cstdint>

#include <QByteArray>

#include "FuzzCheck.h"
#include "common/range_download/ContentRange.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using veyrun::fuzz::check;
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  if (const auto range = veyrun::parseContentRange(bytes)) {
    check(range->first >= 0 && range->first <= range->last && range->last < range->total);
  }
  if (const auto length = veyrun::parseContentLength(bytes)) check(*length >= 0);
  return 0;
}
