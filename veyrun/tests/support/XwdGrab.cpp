/*
 * Runs the X command-line tools xwininfo and xwd and parses their output, one for a window id and
 * the other for a pixel count. Both functions block until the tool ends. They give nullopt on a
 * timeout or when the output has nothing usable.
 */
#include "support/XwdGrab.h"
#include "TimeFactor.h"

#include <algorithm>
#include <map>

#include <QProcess>
#include <QRegularExpression>
#include <QtEndian>

namespace veyrun::test {

std::optional<QString> largeWindowId(const QStringList& except) {
  QProcess info;
  info.start("xwininfo", {"-root", "-children"});
  if (!info.waitForFinished(veyrun_test::scaledMs(5000))) return std::nullopt;
  // A line such as `  0x1e00003 "viewer": ()  900x640+10+20  +10+20` yields the id 0x1e00003, the
  // width 900 and the height 640.
  static const QRegularExpression child(R"(^\s+(0x[0-9a-f]+) .*\s(\d+)x(\d+)\+)");
  for (const QString& line : QString::fromUtf8(info.readAllStandardOutput()).split('\n')) {
    const auto match = child.match(line);
    if (match.hasMatch() && match.captured(2).toInt() >= 200 && match.captured(3).toInt() >= 200 &&
        !except.contains(match.captured(1))) {
      return match.captured(1);
    }
  }
  return std::nullopt;
}

std::optional<qsizetype> foregroundPixels(const QString& windowId) {
  QProcess dump;
  dump.start("xwd", {"-silent", "-id", windowId});
  if (!dump.waitForFinished(veyrun_test::scaledMs(10000))) return std::nullopt;
  const QByteArray bytes = dump.readAllStandardOutput();
  if (bytes.size() < 100) return std::nullopt;
  // The header is read as big-endian 32-bit words. The highest index used is 19, which ends at
  // byte 80, within the 100 bytes checked above.
  auto field = [&](int index) { return qFromBigEndian<quint32>(bytes.constData() + index * 4); };
  const quint32 headerSize = field(0);
  const quint32 width = field(4);
  const quint32 height = field(5);
  const quint32 bitsPerPixel = field(11);
  const quint32 bytesPerLine = field(12);
  const quint32 colourMask = field(14) | field(15) | field(16);
  const quint32 colours = field(19);
  // The pixels follow the header and a colour table of 12 bytes an entry: a 160-byte header with
  // 256 colours puts them at 160 + 3072 = 3232.
  const qsizetype start = headerSize + colours * 12;
  if (bitsPerPixel != 32 || bytes.size() < start + qsizetype(bytesPerLine) * height) {
    return std::nullopt;
  }
  std::map<quint32, qsizetype> counts;
  for (quint32 y = 0; y < height; ++y) {
    const char* row = bytes.constData() + start + qsizetype(y) * bytesPerLine;
    for (quint32 x = 0; x < width; ++x) {
      // The mask drops bits outside the three colour channels, so padding can't split one colour
      // into several.
      ++counts[qFromUnaligned<quint32>(row + x * 4) & colourMask];
    }
  }
  const auto background =
      std::max_element(counts.begin(), counts.end(),
                       [](const auto& a, const auto& b) { return a.second < b.second; });
  // If 570000 of 900×640 = 576000 pixels share the commonest colour, the result is 6000.
  return qsizetype(width) * height - background->second;
}

}  // namespace veyrun::test
