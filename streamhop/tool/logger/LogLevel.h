#pragma once

#include <QString>

#include <spdlog/common.h>

namespace streamhop {

enum class LogLevel { Debug, Info, Warn, Error, Fatal };

// "debug", "info", "warn", "error" or "fatal"; any other name counts as "info".
[[nodiscard]] LogLevel levelFromName(const QString& name);
[[nodiscard]] const char* levelName(LogLevel level);
[[nodiscard]] spdlog::level::level_enum toSpdlog(LogLevel level);
[[nodiscard]] const char* levelName(spdlog::level::level_enum level);

}  // namespace streamhop
