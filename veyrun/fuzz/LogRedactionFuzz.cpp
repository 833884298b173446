// The log redaction on any text: nothing before the first secret-looking stem
// ever changes, and a text without one comes back as it was.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <QString>

#include "kavo/common/log/LogRedaction.h"

namespace {

void check(bool holds) {
  if (!holds) std::abort();
}

// Where the first stem starts, by Qt's case folding, or the text's size.
qsizetype firstStem(const QString& text) {
  qsizetype first = text.size();
  for (const char* stem : {"passw", "pwd", "secret", "token"}) {
    const qsizetype at = text.indexOf(QLatin1String(stem), 0, Qt::CaseInsensitive);
    if (at >= 0) first = std::min(first, at);
  }
  return first;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
  const QString redacted = kavo::redactSecrets(text);
  const qsizetype untouched = firstStem(text);
  if (untouched == text.size()) {
    check(redacted == text);
  } else {
    check(QStringView(redacted).first(std::min(untouched, redacted.size())) ==
          QStringView(text).first(untouched));
  }
  return 0;
}
