// The control-point file reader on any bytes. A file it reads is written again and must read
// back to the same points, so what a load keeps always survives the next save.
#include <cstddef>
#include <cstdint>

#include <QByteArray>

#include "FuzzCheck.h"
#include "QuietMessages.h"
#include "slam/src/gcp/GcpFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using veyrun::GcpFile;
  using veyrun::fuzz::check;
  veyrun::fuzz::quietMessages();
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const auto parsed = GcpFile::parse(bytes);
  if (!parsed) return 0;
  const auto again = GcpFile::parse(GcpFile::serialize(*parsed));
  check(again.has_value());
  check(again->points.size() == parsed->points.size());
  for (std::size_t i = 0; i < parsed->points.size(); ++i) {
    const veyrun::GcpPoint& before = parsed->points[i];
    const veyrun::GcpPoint& after = again->points[i];
    check(before.index == after.index && before.x == after.x && before.y == after.y &&
          before.z == after.z);
  }
  return 0;
}
