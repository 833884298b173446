/*
 * Turns two HTTP answer headers into numbers. Both parsers pass their digits through one strict
 * helper, and an empty optional is their only sign of a malformed value.
 */
#include "common/range_download/ContentRange.h"

#include <limits>

namespace veyrun {

namespace {

// A run of decimal digits that fits a qint64; none for anything else.
std::optional<qint64> rangeNumber(QByteArrayView text) {
  // Eighteen digits stay below 10^18, so the multiplication below cannot overflow.
  if (text.isEmpty() || text.size() > 18) return std::nullopt;
  qint64 value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

}  // namespace

std::optional<ContentRange> parseContentRange(const QByteArray& header) {
  const QByteArray text = header.trimmed();
  if (!text.startsWith("bytes ")) return std::nullopt;
  const QByteArrayView spec = QByteArrayView(text).sliced(6);
  const auto dash = spec.indexOf('-');
  const auto slash = spec.indexOf('/');
  // Both positions must be non-empty: "0-99/1000" has its dash at 1 and its slash at 4, while
  // "-99/1000" and "0-/1000" are refused.
  if (dash <= 0 || slash <= dash + 1) return std::nullopt;
  const auto first = rangeNumber(spec.first(dash));
  const auto last = rangeNumber(spec.sliced(dash + 1, slash - dash - 1));
  const auto total = rangeNumber(spec.sliced(slash + 1));
  if (!first || !last || !total || *first > *last || *last >= *total) return std::nullopt;
  return ContentRange{.first = *first, .last = *last, .total = *total};
}

std::optional<qint64> parseContentLength(const QByteArray& header) {
  return rangeNumber(QByteArrayView(header.trimmed()));
}

}  // namespace veyrun
