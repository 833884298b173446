#pragma once

#include <concepts>
#include <memory>
#include <source_location>
#include <string>
#include <string_view>

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include "app/model/common/Result.h"
#include "tool/logger/LogLevel.h"
#include "tool/logger/SecretMask.h"

// The relay's structured log: one JSON object per record, on the console and in a file
// that rolls over by size. Usable from any thread; records before Init go to the console.
namespace streamhop {

// Opens "<folder>/log/<yyyyMMddhhmmss>.log" (local start time) at the given level; with
// console set every record is also written to standard output. Text of every record
// passes mask. A file that cannot be created loses its records; the console goes on.
void Init(const QString& folder, const QString& level, bool console,
          std::shared_ptr<const SecretMask> mask);

// Flushes both outputs.
void FlushLog();

// The JSON form of one logged value.
inline QJsonValue toLogValue(const QString& text) {
  return text;
}
inline QJsonValue toLogValue(const char* text) {
  return QString::fromUtf8(text);
}
inline QJsonValue toLogValue(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}
inline QJsonValue toLogValue(const std::string& text) {
  return QString::fromStdString(text);
}
inline QJsonValue toLogValue(bool value) {
  return value;
}
template <std::integral T>
requires(!std::same_as<T, bool>) QJsonValue toLogValue(T value) {
  return static_cast<qint64>(value);
}
inline QJsonValue toLogValue(double value) {
  return value;
}
inline QJsonValue toLogValue(const QJsonValue& value) {
  return value;
}
inline QJsonValue toLogValue(const QJsonObject& value) {
  return value;
}
inline QJsonValue toLogValue(const QJsonArray& value) {
  return value;
}
inline QJsonValue toLogValue(const Error& error) {
  return QJsonObject{{QStringLiteral("error"), error.message}};
}

template <class... T>
QJsonArray toLogArray(const T&... values) {
  QJsonArray data;
  (data.append(toLogValue(values)), ...);
  return data;
}

// One record; msg and the strings of data are masked.
void writeLog(LogLevel level, const QString& msg, const QJsonArray& data,
              const std::source_location& caller);

// Calls read as functions: LogInfo("connected", port); LogError("tcp connect error", error).
// They are types so that the caller's location can follow the values.
template <class... T>
struct LogInfo {
  explicit LogInfo(const T&... values,
                   std::source_location caller = std::source_location::current()) {
    writeLog(LogLevel::Info, {}, toLogArray(values...), caller);
  }
};
template <class... T>
LogInfo(const T&...) -> LogInfo<T...>;

template <class... T>
struct LogDebug {
  explicit LogDebug(const QString& msg, const T&... values,
                    std::source_location caller = std::source_location::current()) {
    writeLog(LogLevel::Debug, msg, toLogArray(values...), caller);
  }
};
template <class... T>
LogDebug(const QString&, const T&...) -> LogDebug<T...>;

template <class... T>
struct LogWarn {
  explicit LogWarn(const QString& msg, const T&... values,
                   std::source_location caller = std::source_location::current()) {
    writeLog(LogLevel::Warn, msg, toLogArray(values...), caller);
  }
};
template <class... T>
LogWarn(const QString&, const T&...) -> LogWarn<T...>;

template <class... T>
struct LogError {
  explicit LogError(const QString& msg, const T&... values,
                    std::source_location caller = std::source_location::current()) {
    writeLog(LogLevel::Error, msg, toLogArray(values...), caller);
  }
};
template <class... T>
LogError(const QString&, const T&...) -> LogError<T...>;

}  // namespace streamhop
