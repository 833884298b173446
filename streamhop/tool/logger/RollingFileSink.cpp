/*
 * Writes formatted log records to a file and starts a fresh one before a record would take it past
 * the limit. Each record reaches sink_it_, which compares the running byte count with the limit,
 * calls rollOver when needed and then writes. The base sink holds its mutex around sink_it_ and
 * flush_, so nothing here locks for itself.
 */
#include "tool/logger/RollingFileSink.h"

#include <chrono>
#include <ctime>

#include <fmt/format.h>

namespace streamhop {

RollingFileSink::RollingFileSink(std::filesystem::path path, std::uint64_t maxBytes)
    : path(std::move(path)), maxBytes(maxBytes) {
  open();
}

void RollingFileSink::open() {
  std::error_code ec;
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
  // Append: two starts within one second share the file name.
  file.reset(std::fopen(path.c_str(), "ab"));
  // Appending may continue an existing file, so the count starts from that file's length, or from
  // 0 when the length cannot be read.
  size = 0;
  if (file) {
    const auto existing = std::filesystem::file_size(path, ec);
    if (!ec) size = existing;
  }
}

std::filesystem::path RollingFileSink::rolledName() const {
  const auto now = std::chrono::system_clock::now();
  const auto seconds = std::chrono::system_clock::to_time_t(now);
  const auto millis =
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()) % 1000;
  std::tm local{};
  localtime_r(&seconds, &local);
  const std::string stamp = fmt::format(
      "{:04}-{:02}-{:02}T{:02}-{:02}-{:02}.{:03}", local.tm_year + 1900, local.tm_mon + 1,
      local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, static_cast<int>(millis.count()));
  const std::string stem = path.stem().string();
  const std::string extension = path.extension().string();
  std::filesystem::path candidate = path.parent_path() / (stem + "-" + stamp + extension);
  std::error_code ec;
  // Several roll-overs within one millisecond (tiny limits) must not overwrite each other.
  for (int n = 1; std::filesystem::exists(candidate, ec); ++n) {
    candidate = path.parent_path() / fmt::format("{}-{}-{}{}", stem, stamp, n, extension);
  }
  return candidate;
}

void RollingFileSink::rollOver() {
  // Closed first, so buffered bytes reach the old file before it is renamed. If the rename fails,
  // open() goes on appending to the same file.
  file.reset();
  std::error_code ec;
  std::filesystem::rename(path, rolledName(), ec);
  open();
}

void RollingFileSink::sink_it_(const spdlog::details::log_msg& msg) {
  spdlog::memory_buf_t formatted;
  formatter_->format(msg, formatted);
  // An empty file never rolls, so a record larger than the limit is still written whole. With
  // maxBytes 100 and size 90, a record of 10 bytes fits and one of 11 rolls first.
  if (file && size > 0 && size + formatted.size() > maxBytes) rollOver();
  if (!file) return;
  if (std::fwrite(formatted.data(), 1, formatted.size(), file.get()) == formatted.size()) {
    size += formatted.size();
  }
}

void RollingFileSink::flush_() {
  if (file) std::fflush(file.get());
}

}  // namespace streamhop
