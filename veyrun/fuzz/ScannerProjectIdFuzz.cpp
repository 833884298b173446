// A scanner's task or description file as any bytes: the identifier taken is the text's first
// lower-case UUID, and a text with none gives none.
#include <cstddef>
#include <cstdint>

#include <QByteArray>
#include <QString>

#include "FuzzCheck.h"
#include "common/project/ScannerProjectId.h"

namespace {

bool lowerHex(QChar c) {
  return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f');
}

// Whether a lower-case UUID starts at this place of the text.
bool idAt(const QString& text, qsizetype at) {
  constexpr qsizetype length = 36;
  if (at + length > text.size()) return false;
  for (qsizetype i = 0; i < length; ++i) {
    const QChar c = text[at + i];
    const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
    if (dash ? c != u'-' : !lowerHex(c)) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using veyrun::fuzz::check;
  const QString text =
      QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  qsizetype first = 0;
  while (first < text.size() && !idAt(text, first)) ++first;
  const auto id = veyrun::firstProjectId(text);
  if (first == text.size()) {
    check(!id);
    return 0;
  }
  check(id && *id == text.mid(first, 36));
  return 0;
}
