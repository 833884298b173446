// The APN database reader on any bytes: what it accepts keys every row by its own codes, and
// no row lacks one of them.
#include <cstddef>
#include <cstdint>

#include <QByteArray>

#include "FuzzCheck.h"
#include "cosa_reading/res/COSAReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using veyrun::fuzz::check;
  const QByteArray text(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  auto parsed = cosa::COSAReader::parse(text);
  if (!parsed) return 0;
  for (const auto& [key, rows] : parsed->table()) {
    for (const cosa::CosaItem& row : rows) {
      check(!row.mcc.isEmpty() && !row.mnc.isEmpty());
      check(key == row.mnc + QLatin1Char('_') + row.mcc);
      check(!row.toString().isEmpty());
    }
  }
  check(parsed->getCosaList("460", "") == nullptr);
  return 0;
}
