#include "kavo/rtk/core/model/FieldParse.h"

namespace kavo::fieldparse {

std::optional<int> plainInt(const std::optional<QString>& text) {
  if (!text || text->isEmpty()) return std::nullopt;
  const qsizetype start = text->startsWith(QLatin1Char('-')) ? 1 : 0;
  if (start == text->size()) return std::nullopt;
  for (qsizetype i = start; i < text->size(); ++i) {
    const char16_t c = text->at(i).unicode();
    if (c < u'0' || c > u'9') return std::nullopt;
  }
  bool ok = false;
  const int value = text->toInt(&ok);
  return ok ? std::optional<int>(value) : std::nullopt;
}

std::optional<double> real(const std::optional<QString>& text) {
  if (!text || text->trimmed().isEmpty()) return std::nullopt;
  bool ok = false;
  const double value = text->toDouble(&ok);
  return ok ? std::optional<double>(value) : std::nullopt;
}

bool containsDigit(const std::optional<QString>& text) {
  if (!text) return false;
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
  if (body->size() < count) {
    return veyrun::failure(DecodeError::tooFewFields, QStringLiteral("%1 needs %2 fields, got %3")
                                                          .arg(what.toString())
                                                          .arg(count)
                                                          .arg(body->size()));
  }
  return &*body;
}

QString show(const std::optional<QString>& text) {
  return text ? *text : QStringLiteral("null");
}

QString show(const std::optional<double>& value) {
  return value ? QString::number(*value, 'g', 17) : QStringLiteral("null");
}

QString show(const std::optional<int>& value) {
  return value ? QString::number(*value) : QStringLiteral("null");
}

}  // namespace kavo::fieldparse
