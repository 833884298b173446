/*
 * Computes and checks the XOR field of receiver sentences: hasValidChecksum locates the field,
 * then recomputes the value from the text before it and compares the two.
 */
#include "utils/SentenceChecksum.h"

namespace veyrun {
namespace {

bool isHexDigit(QChar c) {
  const char16_t u = c.unicode();
  return (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F');
}

}  // namespace

QString xorChecksum(QStringView text) {
  unsigned sum = 0;
  for (const QChar c : text) sum ^= c.unicode() & 0xFFu;
  static constexpr char digits[] = "0123456789abcdef";
  // The mask above keeps sum within 0xFF, so both indices fall inside the 16 digits: 0x2F gives
  // "2f".
  const char16_t text2[] = {char16_t(digits[sum >> 4]), char16_t(digits[sum & 0xFu])};
  return QString(reinterpret_cast<const QChar*>(text2), 2);
}

qsizetype checksumFieldIndex(QStringView text, qsizetype from) {
  for (qsizetype i = qMax<qsizetype>(from, 0); i + 2 < text.size(); ++i) {
    if (text[i] == u'*' && isHexDigit(text[i + 1]) && isHexDigit(text[i + 2])) return i;
  }
  return -1;
}

bool hasValidChecksum(QStringView sentence) {
  const qsizetype field = checksumFieldIndex(sentence);
  // Covers -1 for no field, and 0, where field - 1 would be a negative length.
  if (field < 1) return false;
  const QStringView given = sentence.sliced(field + 1, 2);
  return given.compare(xorChecksum(sentence.sliced(1, field - 1)), Qt::CaseInsensitive) == 0;
}

}  // namespace veyrun
