/*
 * Cuts the receiver text out of raw datagram bytes and checks or renders it as ASCII.
 */
#include "slam/src/rtk/RtkDatagram.h"

#include <algorithm>

namespace veyrun {

std::optional<QByteArray> rtkCut(const QByteArray& bytes) {
  const qsizetype dollar = bytes.indexOf('$');
  const qsizetype lastCr = bytes.lastIndexOf('\r');
  if (dollar < 0 || lastCr <= 0 || dollar >= lastCr) return std::nullopt;
  // For "xx$GPGGA\r\n" the dollar is at 2 and the return at 8, giving the six bytes "$GPGGA".
  return bytes.sliced(dollar, lastCr - dollar);
}

QString lenientAscii(const QByteArray& bytes) {
  QString text;
  text.reserve(bytes.size());
  for (const char byte : bytes) {
    // Where char is signed, 0xE9 would otherwise compare as negative.
    const auto value = static_cast<unsigned char>(byte);
    text.append(value > 0x7F ? QChar(QChar::ReplacementCharacter) : QChar(value));
  }
  return text;
}

bool isAscii(const QByteArray& bytes) {
  return std::all_of(bytes.begin(), bytes.end(),
                     [](char byte) { return static_cast<unsigned char>(byte) <= 0x7F; });
}

}  // namespace veyrun
