#include "tool/system/RandStr.h"

#include <QRandomGenerator>

namespace streamhop {
namespace {

constexpr char alphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
constexpr quint32 alphabetSize = sizeof(alphabet) - 1;
// The largest multiple of 62 a byte holds: bytes at or above it are redrawn, so every
// character keeps exactly the same chance (a plain modulo would favour the first ones).
constexpr quint32 acceptBelow = 256 / alphabetSize * alphabetSize;

}  // namespace

QString RandStr(int length) {
  QString text;
  text.reserve(length);
  QRandomGenerator* random = QRandomGenerator::system();
  while (text.size() < length) {
    const quint32 word = random->generate();
    for (int shift = 0; shift < 32 && text.size() < length; shift += 8) {
      const quint32 byte = (word >> shift) & 0xffu;
      if (byte < acceptBelow) text.append(QLatin1Char(alphabet[byte % alphabetSize]));
    }
  }
  return text;
}

}  // namespace streamhop
