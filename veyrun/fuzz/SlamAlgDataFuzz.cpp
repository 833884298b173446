// The live payload decoder on one frame of any bytes, as the splitter hands it over: a value
// whose payload lies inside the frame, or one of its two errors.
#include <cstddef>
#include <cstdint>

#include "FuzzCheck.h"
#include "slam/src/protocol/SlamAlgData.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using veyrun::fuzz::check;
  const QByteArrayView frame(reinterpret_cast<const char*>(data), qsizetype(size));
  const auto value = veyrun::SlamAlgData::decode(frame);
  if (!value) {
    check(value.error().code == veyrun::SlamAlgDataError::tooShort ||
          value.error().code == veyrun::SlamAlgDataError::outOfRange);
    check(value.error().code != veyrun::SlamAlgDataError::tooShort || frame.size() < 12);
    return 0;
  }
  // The header, the payload and the trailing field all lie inside the frame.
  check(12 + value->data.size() + 4 <= frame.size());
  check(value->data == frame.sliced(12, value->data.size()));
  (void)value->jsonText();
  (void)value->toString();
  return 0;
}
