/*
 * Converts single text fields of a receiver sentence to numbers and checks a body's length before
 * a record reads it by index. A field that does not parse gives an empty optional, and the caller
 * decides whether that spoils the record. Both number parsers try from_chars on a small stack
 * copy; only real has a slower fallback.
 */
#include "kavo/rtk/core/model/FieldParse.h"

#include <array>
#include <charconv>
#include <cmath>

namespace kavo::fieldparse {

namespace {
// The field as Latin-1 in `out` when it is short and plain ASCII; false otherwise.
bool toAscii(const QString& text, std::array<char, 64>& out) {
  if (text.size() >= qsizetype(out.size())) return false;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t c = text.at(i).unicode();
    if (c > 127) return false;
    out[i] = char(c);
  }
  return true;
}
}  // namespace

std::optional<int> plainInt(const std::optional<QString>& text) {
  if (!text || text->isEmpty()) return std::nullopt;
  std::array<char, 64> ascii{};
  if (!toAscii(*text, ascii)) return std::nullopt;
  const char* begin = ascii.data();
  const char* end = begin + text->size();
  // from_chars takes a leading "-" but no "+", which is what a plain integer allows.
  int value = 0;
  const auto [stop, error] = std::from_chars(begin, end, value);
  // The whole field must be used up: "12a" stops early and "99999999999" is out of range, so both
  // give none, while "007" gives 7.
  if (error != std::errc() || stop != end) return std::nullopt;
  return value;
}

std::optional<double> real(const std::optional<QString>& text) {
  // Ensures the field is not empty, which front() and back() below require.
  if (!text || text->trimmed().isEmpty()) return std::nullopt;
  std::array<char, 64> ascii{};
  if (toAscii(*text, ascii) && !text->startsWith(QLatin1Char('+')) && !text->front().isSpace() &&
      !text->back().isSpace()) {
    const char* end = ascii.data() + text->size();
    double value = 0;
    const auto [stop, error] = std::from_chars(ascii.data(), end, value);
    if (error == std::errc() && stop == end && std::isfinite(value)) return value;
  }
  // Anything from_chars does not take (a sign, spaces, inf) goes the locale-free slow way.
  bool ok = false;
  const double value = text->toDouble(&ok);
  return ok ? std::optional<double>(value) : std::nullopt;
}

bool containsDigit(const std::optional<QString>& text) {
  if (!text) return false;
  // Counts ASCII digits only, so digits of other scripts do not make a field numeric.
  for (const QChar c : *text) {
    if (c.unicode() >= u'0' && c.unicode() <= u'9') return true;
  }
  return false;
}

bool containsDecimal(const std::optional<QString>& text) {
  if (!text) return false;
  const auto isDigit = [&](qsizetype i) {
    return i >= 0 && i < text->size() && text->at(i).unicode() >= u'0' &&
           text->at(i).unicode() <= u'9';
  };
  // Starts at 1 and stops one short of the end because the point needs a digit on both sides:
  // "4.4" passes, while "4.", ".5" and "24" do not.
  for (qsizetype i = 1; i + 1 < text->size(); ++i) {
    if (text->at(i) == QLatin1Char('.') && isDigit(i - 1) && isDigit(i + 1)) return true;
  }
  return false;
}

QString textOr(const Fields& fields, qsizetype index, const QString& absent) {
  return fieldAt(fields, index).value_or(absent);
}

veyrun::Result<const Fields*, DecodeError> need(const std::optional<Fields>& body, qsizetype count,
                                                QStringView what) {
  if (!body)
    return veyrun::failure(DecodeError::missingBody,
                           what.toString() + QStringLiteral(" needs a body"));
  // Extra fields are accepted. Ten fields for a GGA read "GGA needs 11 fields, got 10".
  if (body->size() < count) {
    return veyrun::failure(DecodeError::tooFewFields, QStringLiteral("%1 needs %2 fields, got %3")
                                                          .arg(what.toString())
                                                          .arg(count)
                                                          .arg(body->size()));
  }
  // Points into the caller's body, which must outlive the result; indices below count are then
  // valid.
  return &*body;
}

QString show(const std::optional<QString>& text) {
  return text ? *text : QStringLiteral("null");
}

QString show(const std::optional<double>& value) {
  // Seventeen significant digits identify a double exactly, so 0.1 shows as 0.10000000000000001.
  return value ? QString::number(*value, 'g', 17) : QStringLiteral("null");
}

QString show(const std::optional<int>& value) {
  return value ? QString::number(*value) : QStringLiteral("null");
}

}  // namespace kavo::fieldparse
