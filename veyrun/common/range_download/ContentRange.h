#pragma once

#include <optional>

#include <QByteArray>
#include <QtGlobal>

namespace veyrun {

// A "content-range" answer header of one satisfied byte range: "bytes FIRST-LAST/TOTAL".
struct ContentRange {
  qint64 first = 0;
  qint64 last = 0;
  qint64 total = 0;

  bool operator==(const ContentRange&) const = default;
};

// Strict: digits only, first <= last < total, no unknown ("*") total. None otherwise.
[[nodiscard]] std::optional<ContentRange> parseContentRange(const QByteArray& header);
// A "content-length" header: digits only; none otherwise.
[[nodiscard]] std::optional<qint64> parseContentLength(const QByteArray& header);

}  // namespace veyrun
