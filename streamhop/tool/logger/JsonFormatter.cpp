/*
 * Writes a record into spdlog's buffer as text, piece by piece, which fixes the member order. The
 * caller path is escaped here, while the payload must arrive as finished JSON.
 */
#include "tool/logger/JsonFormatter.h"

#include <ctime>
#include <filesystem>

#include <fmt/format.h>

#include "tool/logger/LogLevel.h"

namespace streamhop {
namespace {

void appendEscaped(spdlog::memory_buf_t& dest, std::string_view text) {
  for (const char c : text) {
    switch (c) {
      case '"':
        dest.append(std::string_view("\\\""));
        break;
      case '\\':
        dest.append(std::string_view("\\\\"));
        break;
      case '\n':
        dest.append(std::string_view("\\n"));
        break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          fmt::format_to(std::back_inserter(dest), "\\u{:04x}", static_cast<unsigned char>(c));
        } else {
          dest.push_back(c);
        }
    }
  }
}

// The full path of a source file. A compiler cache may compile with paths relative to the
// build folder; those are resolved against it.
std::string sourcePath(const char* file) {
  const std::filesystem::path path(file);
  if (path.is_absolute()) return path.string();
  // With a build folder /w/build, ../tool/a.cpp becomes /w/tool/a.cpp; the disk is not consulted.
  return (std::filesystem::path(STREAMHOP_COMPILE_DIR) / path).lexically_normal().string();
}

}  // namespace

void JsonFormatter::format(const spdlog::details::log_msg& msg, spdlog::memory_buf_t& dest) {
  const auto seconds = std::chrono::system_clock::to_time_t(msg.time);
  const auto millis =
      std::chrono::duration_cast<std::chrono::milliseconds>(msg.time.time_since_epoch()) % 1000;
  // localtime_r fills a local struct, so threads share no buffer. A tm_year of 124 and a tm_mon of
  // 2 print as 2024-03.
  std::tm local{};
  localtime_r(&seconds, &local);

  fmt::format_to(std::back_inserter(dest), R"({{"level":"{}","time":")", levelName(msg.level));
  fmt::format_to(std::back_inserter(dest), "{:04}-{:02}-{:02} {:02}:{:02}:{:02}.{:03}",
                 local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                 local.tm_sec, static_cast<int>(millis.count()));
  dest.append(std::string_view(R"(","caller":")"));
  // Without a source location, caller stays an empty string.
  if (msg.source.filename != nullptr) {
    appendEscaped(dest, sourcePath(msg.source.filename));
    fmt::format_to(std::back_inserter(dest), ":{}", msg.source.line);
  }
  dest.append(std::string_view("\","));
  // Copied verbatim: a raw newline in it would break the one-line rule.
  dest.append(msg.payload);
  dest.append(std::string_view("}\n"));
}

// spdlog clones a formatter to give sinks their own; with no state to copy, a new one is equal.
std::unique_ptr<spdlog::formatter> JsonFormatter::clone() const {
  return std::make_unique<JsonFormatter>();
}

}  // namespace streamhop
