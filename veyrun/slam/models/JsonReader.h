#pragma once

#include <optional>

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QtGlobal>

#include "utils/Result.h"

namespace veyrun {

// Why a record could not be built from a scanner's JSON object.
enum class RecordError {
  missingKey,  // a required key is absent
  wrongType,   // a key holds a value of another type (null included for required keys)
  unusable,    // a key holds a value of the right type that the record cannot work with
};

template <class T>
using RecordResult = Result<T, RecordError>;

// Typed reads of one JSON object, shared by every record so that all of them judge types
// alike. The first failed read is kept (its detail names the key) and later reads answer
// defaults, so a factory reads all its keys and then returns `finish(record)`.
//
// Integers: Qt's JSON reader hands over whole-valued numbers (2.0, 1e3) as doubles or
// integers alike, so any whole number within the signed 64-bit range is an integer; a
// fraction or a larger number is a wrong type. Optional reads treat null like absence.
class JsonReader {
 public:
  // `path` prefixes key names in error details ("config.Status").
  explicit JsonReader(QJsonObject object, QString path = {});

  [[nodiscard]] qint64 requiredInt(const char* key);
  [[nodiscard]] std::optional<qint64> optionalInt(const char* key);
  // Any number, made real.
  [[nodiscard]] double number(const char* key);
  [[nodiscard]] std::optional<double> optionalNumber(const char* key);
  [[nodiscard]] QString text(const char* key);
  [[nodiscard]] std::optional<QString> optionalText(const char* key);
  [[nodiscard]] bool boolean(const char* key);
  [[nodiscard]] std::optional<bool> optionalBool(const char* key);
  // A nested object, read by its own reader whose failures name the whole path.
  [[nodiscard]] JsonReader object(const char* key);
  [[nodiscard]] std::optional<JsonReader> optionalObject(const char* key);

  // Takes over the first failure of a nested reader when this one has none yet.
  void adopt(const JsonReader& nested);

  [[nodiscard]] const QJsonObject& json() const { return source; }
  [[nodiscard]] bool ok() const { return !failure.has_value(); }
  [[nodiscard]] const std::optional<Error<RecordError>>& error() const { return failure; }

  // The record when every read so far succeeded, else the first failure.
  template <class T>
  [[nodiscard]] RecordResult<T> finish(T record) const {
    if (failure) return tl::unexpected(*failure);
    return record;
  }

  // Whether a JSON value is a whole number within the qint64 range.
  [[nodiscard]] static std::optional<qint64> integerOf(const QJsonValue& value);

 private:
  // The value of a required key, or none after recording why it is unusable.
  [[nodiscard]] std::optional<QJsonValue> present(const char* key);
  // The value of an optional key, none when absent or null.
  [[nodiscard]] std::optional<QJsonValue> given(const char* key) const;
  void fail(RecordError code, const char* key, const char* expected);

  QJsonObject source{};
  QString path{};
  std::optional<Error<RecordError>> failure{};
};

}  // namespace veyrun
