/*
 * Maps log levels between text, LogLevel and spdlog's levels. A setting goes in through
 * levelFromName and toSpdlog, and a record's level comes back as text through the spdlog overload
 * of levelName. Fatal travels as spdlog's critical and is printed as "fatal" again, so the two
 * switches must stay in step.
 */
#include "tool/logger/LogLevel.h"

namespace streamhop {

// The comparison is case-sensitive: "WARN" counts as info.
LogLevel levelFromName(const QString& name) {
  if (name == QLatin1String("debug")) return LogLevel::Debug;
  if (name == QLatin1String("warn")) return LogLevel::Warn;
  if (name == QLatin1String("error")) return LogLevel::Error;
  if (name == QLatin1String("fatal")) return LogLevel::Fatal;
  return LogLevel::Info;
}

const char* levelName(LogLevel level) {
  switch (level) {
    case LogLevel::Debug:
      return "debug";
    case LogLevel::Info:
      return "info";
    case LogLevel::Warn:
      return "warn";
    case LogLevel::Error:
      return "error";
    case LogLevel::Fatal:
      return "fatal";
  }
  // Reached only by a value outside the enum.
  return "info";
}

spdlog::level::level_enum toSpdlog(LogLevel level) {
  switch (level) {
    case LogLevel::Debug:
      return spdlog::level::debug;
    case LogLevel::Info:
      return spdlog::level::info;
    case LogLevel::Warn:
      return spdlog::level::warn;
    case LogLevel::Error:
      return spdlog::level::err;
    case LogLevel::Fatal:
      return spdlog::level::critical;
  }
  return spdlog::level::info;
}

const char* levelName(spdlog::level::level_enum level) {
  switch (level) {
    // LogLevel has no trace, so spdlog's trace shares the name of debug.
    case spdlog::level::trace:
    case spdlog::level::debug:
      return "debug";
    case spdlog::level::warn:
      return "warn";
    case spdlog::level::err:
      return "error";
    case spdlog::level::critical:
      return "fatal";
    default:
      return "info";
  }
}

}  // namespace streamhop
