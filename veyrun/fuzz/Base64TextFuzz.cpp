// The live servers' base64 decoder on any text, beside Qt's decoder it stands in for: both
// take the same texts and give the same bytes.
#include <cstddef>
#include <cstdint>

#include <QByteArray>

#include "FuzzCheck.h"
#include "slam/helper/Base64Text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QByteArray text =
      QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
  const auto decoded = veyrun::decodeBase64Text(text);
  const auto expected =
      QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
  veyrun::fuzz::check(decoded.has_value() == bool(expected));
  if (decoded) veyrun::fuzz::check(*decoded == *expected);
  return 0;
}
