#pragma once

#include <memory>

#include <spdlog/formatter.h>

namespace streamhop {

// Formats a record as one JSON line: "level", "time" (local, milliseconds) and "caller"
// from the record, then the members the logger already encoded into the payload
// ("msg", "data" and, from "warn" up, "stacktrace").
class JsonFormatter final : public spdlog::formatter {
 public:
  void format(const spdlog::details::log_msg& msg, spdlog::memory_buf_t& dest) override;
  [[nodiscard]] std::unique_ptr<spdlog::formatter> clone() const override;
};

}  // namespace streamhop
