#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include <tl/expected.hpp>

#include "../cloud/CloudTypes.h"

namespace ravlo {

enum class LasError { OpenFailed, WriteFailed };

// What one cloud left in the file.
struct LasCloudOutcome {
  std::uint64_t written = 0;
  // Points whose scaled coordinate is not finite or does not fit 32 bits: never wrapped.
  std::uint64_t skipped = 0;
};

// An uncompressed LAS 1.2 file of point data format 1 (28-byte records, scale 0.001, offset
// 0). Records go after the header as clouds come; the header counts them only at a commit,
// once they have reached the disk, so after a crash or a power cut the header never claims a
// record the file lacks (records past its count may follow: a reader ignores them). Owns the
// file descriptor. One thread at a time.
class LasWriter {
 public:
  static constexpr std::uint16_t headerSize = 227;
  static constexpr std::uint16_t recordLength = 28;
  static constexpr double scale = 0.001;

  // Creates or truncates the file and writes an empty header.
  [[nodiscard]] static tl::expected<LasWriter, LasError> open(const std::string& path);

  LasWriter(LasWriter&& other) noexcept;
  LasWriter& operator=(LasWriter&& other) noexcept;
  LasWriter(const LasWriter&) = delete;
  LasWriter& operator=(const LasWriter&) = delete;
  ~LasWriter();

  // x / 0.001 rounded half away from zero in double precision; none when out of range.
  [[nodiscard]] static std::optional<std::int32_t> scaled(float coordinate);

  // Appends the cloud's points in order. On failure the file is cut back to the records of
  // earlier clouds.
  [[nodiscard]] tl::expected<LasCloudOutcome, LasError> writeCloud(const Cloud& cloud);
  // Syncs the records written so far, then writes the header that counts them: one data sync
  // for all the clouds since the last commit. The header itself reaches the disk with the next
  // commit or the close.
  [[nodiscard]] tl::expected<void, LasError> commit();
  // Commits, syncs the header too and closes; the writer is empty afterwards.
  [[nodiscard]] tl::expected<void, LasError> close();

  // Points written, and points the header in the file counts.
  [[nodiscard]] std::uint64_t pointCount() const { return count; }
  [[nodiscard]] std::uint64_t committedCount() const { return committed; }

 private:
  explicit LasWriter(int fd) : fd(fd) {}
  [[nodiscard]] bool writeAt(const std::uint8_t* data, std::size_t size, std::uint64_t offset);
  [[nodiscard]] bool writeHeader();
  void writeBehind(std::uint64_t fileEnd);

  int fd = -1;
  std::uint64_t count = 0;
  std::uint64_t committed = 0;
  std::array<std::int32_t, 3> minimum{};
  std::array<std::int32_t, 3> maximum{};
  // Where the next whole chunk of records, not yet handed to the disk, begins.
  std::uint64_t writebackStart = 0;
};

}  // namespace ravlo
