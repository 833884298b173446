// The query of a scanner's record-point callback (GET /on_record_point on the callback port), as
// the server's URL holds it: each field name once, and "index" or "from" a number only when its
// text is one.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <QUrlQuery>

#include "FuzzCheck.h"
#include "slam/helper/RecordPointQuery.h"

namespace {

// Decimal text with an optional sign and blanks around it, as a number of 64 bits.
std::optional<qint64> decimal(const QString& field) {
  const QString text = field.trimmed();
  qsizetype at = 0;
  const bool negative = text.startsWith(QLatin1Char('-'));
  if (negative || text.startsWith(QLatin1Char('+'))) at = 1;
  if (at == text.size()) return std::nullopt;
  // Accumulated as a negative number, whose range reaches the smallest value.
  qint64 value = 0;
  for (; at < text.size(); ++at) {
    const char16_t c = text[at].unicode();
    if (c < u'0' || c > u'9') return std::nullopt;
    const int digit = c - u'0';
    if (value < (std::numeric_limits<qint64>::min() + digit) / 10) return std::nullopt;
    value = value * 10 - digit;
  }
  if (negative) return value;
  if (value == std::numeric_limits<qint64>::min()) return std::nullopt;
  return -value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using veyrun::fuzz::check;
  const QByteArray query(reinterpret_cast<const char*>(data), qsizetype(size));
  const QUrl url = QUrl::fromEncoded("/on_record_point?" + query);
  const QUrlQuery items(url);
  const QMap<QString, QString> fields = veyrun::recordPointFields(items);
  // Each field is a pair the scanner sent.
  const auto sent = items.queryItems(QUrl::FullyDecoded);
  check(fields.size() <= sent.size());
  for (auto it = fields.cbegin(); it != fields.cend(); ++it) {
    check(sent.contains({it.key(), it.value()}));
  }
  for (const QString& key : {QStringLiteral("index"), QStringLiteral("from")}) {
    const qint64 number = veyrun::recordPointNumber(fields, key);
    const std::optional<qint64> expected = decimal(fields.value(key));
    check(number == expected.value_or(-1));
  }
  return 0;
}
