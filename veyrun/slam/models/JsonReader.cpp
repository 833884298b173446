/*
 * Each typed read fetches its key through present or given, checks the JSON type, and reports a
 * mismatch to fail, which stores it in the one failure slot. Reads go on after a failure, so
 * callers must look at ok, error or finish before they use the values. A nested reader has a
 * failure slot of its own, which reaches the parent only through adopt.
 */
#include "slam/models/JsonReader.h"

namespace veyrun {

JsonReader::JsonReader(QJsonObject object, QString path)
    : source(std::move(object)), path(std::move(path)) {}

std::optional<qint64> JsonReader::integerOf(const QJsonValue& value) {
  if (!value.isDouble()) return std::nullopt;
  // toInteger answers its default for fractions and out-of-range numbers; two different
  // defaults tell those apart from a real 0 or 1.
  const qint64 low = value.toInteger(0);
  // For 2.5 the two calls give 0 and 1, so the value is rejected; for 7 both give 7.
  if (low != value.toInteger(1)) return std::nullopt;
  return low;
}

std::optional<QJsonValue> JsonReader::present(const char* key) {
  const QJsonValue value = source.value(QLatin1String(key));
  // Only a missing key stops here. A null is passed on and then fails the caller's type check, so
  // it is reported as wrongType.
  if (value.isUndefined()) {
    fail(RecordError::missingKey, key, nullptr);
    return std::nullopt;
  }
  return value;
}

std::optional<QJsonValue> JsonReader::given(const char* key) const {
  const QJsonValue value = source.value(QLatin1String(key));
  if (value.isUndefined() || value.isNull()) return std::nullopt;
  return value;
}

void JsonReader::fail(RecordError code, const char* key, const char* expected) {
  // The first failure wins, so the order of reads decides which key the error names.
  if (failure) return;
  const QString name = path.isEmpty() ? QString::fromLatin1(key)
                                      : path + QLatin1Char('.') + QString::fromLatin1(key);
  // The expected text is used only for other codes than missingKey, which is why present can pass
  // null for it.
  const QString why = code == RecordError::missingKey
                          ? QStringLiteral("missing")
                          : QStringLiteral("expected %1").arg(QLatin1String(expected));
  failure = Error<RecordError>{code, QStringLiteral("\"%1\": %2").arg(name, why)};
}

qint64 JsonReader::requiredInt(const char* key) {
  const auto value = present(key);
  if (!value) return 0;
  const auto integer = integerOf(*value);
  if (!integer) fail(RecordError::wrongType, key, "an integer");
  // A failed read and a real 0 look the same here; only the failure slot tells them apart.
  return integer.value_or(0);
}

std::optional<qint64> JsonReader::optionalInt(const char* key) {
  const auto value = given(key);
  if (!value) return std::nullopt;
  const auto integer = integerOf(*value);
  if (!integer) fail(RecordError::wrongType, key, "an integer");
  // None stands for an absent key, a null or a wrong type, and only the last of these records a
  // failure.
  return integer;
}

double JsonReader::number(const char* key) {
  const auto value = present(key);
  if (!value) return 0;
  if (!value->isDouble()) {
    fail(RecordError::wrongType, key, "a number");
    return 0;
  }
  return value->toDouble();
}

std::optional<double> JsonReader::optionalNumber(const char* key) {
  const auto value = given(key);
  if (!value) return std::nullopt;
  if (!value->isDouble()) {
    fail(RecordError::wrongType, key, "a number");
    return std::nullopt;
  }
  return value->toDouble();
}

QString JsonReader::text(const char* key) {
  const auto value = present(key);
  if (!value) return {};
  if (!value->isString()) {
    fail(RecordError::wrongType, key, "a text");
    return {};
  }
  return value->toString();
}

std::optional<QString> JsonReader::optionalText(const char* key) {
  const auto value = given(key);
  if (!value) return std::nullopt;
  if (!value->isString()) {
    fail(RecordError::wrongType, key, "a text");
    return std::nullopt;
  }
  return value->toString();
}

bool JsonReader::boolean(const char* key) {
  const auto value = present(key);
  if (!value) return false;
  if (!value->isBool()) {
    fail(RecordError::wrongType, key, "a boolean");
    return false;
  }
  return value->toBool();
}

std::optional<bool> JsonReader::optionalBool(const char* key) {
  const auto value = given(key);
  if (!value) return std::nullopt;
  if (!value->isBool()) {
    fail(RecordError::wrongType, key, "a boolean");
    return std::nullopt;
  }
  return value->toBool();
}

JsonReader JsonReader::object(const char* key) {
  const QString nestedPath = path.isEmpty() ? QString::fromLatin1(key)
                                            : path + QLatin1Char('.') + QString::fromLatin1(key);
  const auto value = present(key);
  if (value && !value->isObject()) fail(RecordError::wrongType, key, "an object");
  // On failure the caller still gets a reader, over an empty object. Its required reads then fail
  // too, but adopt ignores them because this reader already holds the earlier failure.
  return JsonReader(value && value->isObject() ? value->toObject() : QJsonObject{}, nestedPath);
}

std::optional<JsonReader> JsonReader::optionalObject(const char* key) {
  const auto value = given(key);
  if (!value) return std::nullopt;
  if (!value->isObject()) {
    fail(RecordError::wrongType, key, "an object");
    return std::nullopt;
  }
  const QString nestedPath = path.isEmpty() ? QString::fromLatin1(key)
                                            : path + QLatin1Char('.') + QString::fromLatin1(key);
  return JsonReader(value->toObject(), nestedPath);
}

void JsonReader::adopt(const JsonReader& nested) {
  // Call this after the nested reads are done, since the failure is copied at this moment and
  // later ones in the nested reader are not seen.
  if (!failure && nested.failure) failure = nested.failure;
}

}  // namespace veyrun
