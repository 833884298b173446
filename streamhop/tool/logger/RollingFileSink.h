#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>

#include <spdlog/sinks/base_sink.h>

namespace streamhop {

// Appends formatted records to one file; when the next record would pass maxBytes, the
// file is renamed with the local time ("name-2024-03-05T14-07-09.123.log", uncompressed,
// none removed) and a new file takes the original name. A file that cannot be created or
// written loses its records without failing the caller.
class RollingFileSink final : public spdlog::sinks::base_sink<std::mutex> {
 public:
  static constexpr std::uint64_t defaultMaxBytes = 500ull * 1024 * 1024;

  RollingFileSink(std::filesystem::path path, std::uint64_t maxBytes = defaultMaxBytes);

 protected:
  void sink_it_(const spdlog::details::log_msg& msg) override;
  void flush_() override;

 private:
  struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
  };

  void open();
  void rollOver();
  [[nodiscard]] std::filesystem::path rolledName() const;

  std::filesystem::path path;
  std::uint64_t maxBytes;
  std::unique_ptr<std::FILE, FileCloser> file;
  std::uint64_t size = 0;
};

}  // namespace streamhop
