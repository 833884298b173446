#include "LasWriter.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace ravlo {

namespace {

static_assert(std::endian::native == std::endian::little, "LAS fields are little-endian");

template <class T>
void put(std::uint8_t* out, std::size_t offset, T value) {
  std::memcpy(out + offset, &value, sizeof(T));
}

// Return number 1 in bits 0-2, number of returns 1 in bits 3-5.
constexpr std::uint8_t singleReturn = 1u | (1u << 3);

// The records are handed to the disk in chunks of this size as soon as they are written.
constexpr std::uint64_t writebackChunk = std::uint64_t{8} << 20;

}  // namespace

tl::expected<LasWriter, LasError> LasWriter::open(const std::string& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    return tl::unexpected(LasError::OpenFailed);
  }
  LasWriter writer(fd);
  if (!writer.writeHeader()) {
    return tl::unexpected(LasError::WriteFailed);
  }
  return writer;
}

LasWriter::LasWriter(LasWriter&& other) noexcept
    : fd(std::exchange(other.fd, -1)),
      count(other.count),
      committed(other.committed),
      minimum(other.minimum),
      maximum(other.maximum),
      writebackStart(other.writebackStart) {}

LasWriter& LasWriter::operator=(LasWriter&& other) noexcept {
  if (this != &other) {
    if (fd >= 0) {
      ::close(fd);
    }
    fd = std::exchange(other.fd, -1);
    count = other.count;
    committed = other.committed;
    minimum = other.minimum;
    maximum = other.maximum;
    writebackStart = other.writebackStart;
  }
  return *this;
}

LasWriter::~LasWriter() {
  if (fd >= 0) {
    ::close(fd);
  }
}

std::optional<std::int32_t> LasWriter::scaled(float coordinate) {
  const double value = std::round(static_cast<double>(coordinate) / scale);
  if (!std::isfinite(value) || value < std::numeric_limits<std::int32_t>::min() ||
      value > std::numeric_limits<std::int32_t>::max()) {
    return std::nullopt;
  }
  return static_cast<std::int32_t>(value);
}

tl::expected<LasCloudOutcome, LasError> LasWriter::writeCloud(const Cloud& cloud) {
  if (fd < 0) {
    return tl::unexpected(LasError::WriteFailed);
  }
  std::vector<std::uint8_t> records;
  records.reserve(cloud.points.size() * recordLength);
  LasCloudOutcome outcome;
  std::array<std::int32_t, 3> low = minimum;
  std::array<std::int32_t, 3> high = maximum;
  for (const Point& p : cloud.points) {
    const std::array<std::optional<std::int32_t>, 3> xyz{scaled(p.x), scaled(p.y), scaled(p.z)};
    if (!xyz[0] || !xyz[1] || !xyz[2]) {
      ++outcome.skipped;
      continue;
    }
    std::array<std::uint8_t, recordLength> record{};
    for (std::size_t axis = 0; axis < 3; ++axis) {
      const std::int32_t v = *xyz[axis];
      put(record.data(), axis * 4, v);
      const bool first = count == 0 && outcome.written == 0;
      low[axis] = first ? v : std::min(low[axis], v);
      high[axis] = first ? v : std::max(high[axis], v);
    }
    record[14] = singleReturn;
    records.insert(records.end(), record.begin(), record.end());
    ++outcome.written;
  }
  if (outcome.written == 0) {
    return outcome;
  }
  const std::uint64_t end = headerSize + count * recordLength;
  if (!writeAt(records.data(), records.size(), end)) {
    // Keep the file consistent with the header of the earlier clouds.
    (void)::ftruncate(fd, static_cast<off_t>(end));
    return tl::unexpected(LasError::WriteFailed);
  }
  writeBehind(end + records.size());
  count += outcome.written;
  minimum = low;
  maximum = high;
  return outcome;
}

tl::expected<void, LasError> LasWriter::commit() {
  if (fd < 0) {
    return tl::unexpected(LasError::WriteFailed);
  }
  if (committed == count) {
    return {};
  }
  // The records first: a header written before they are on the disk could reach it before them.
  if (::fdatasync(fd) != 0 && errno != EINVAL) {
    return tl::unexpected(LasError::WriteFailed);
  }
  if (!writeHeader()) {
    return tl::unexpected(LasError::WriteFailed);
  }
  committed = count;
  return {};
}

tl::expected<void, LasError> LasWriter::close() {
  if (fd < 0) {
    return {};
  }
  const bool header = commit().has_value();
  const bool synced = ::fsync(fd) == 0 || errno == EINVAL;
  const bool closed = ::close(fd) == 0;
  fd = -1;
  if (!header || !synced || !closed) {
    return tl::unexpected(LasError::WriteFailed);
  }
  return {};
}

bool LasWriter::writeAt(const std::uint8_t* data, std::size_t size, std::uint64_t offset) {
  while (size > 0) {
    const ssize_t n = ::pwrite(fd, data, size, static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n <= 0) {
      return false;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
    offset += static_cast<std::uint64_t>(n);
  }
  return true;
}

// Past a gigabyte the kernel's dirty-page limit throttles a writer that leaves all writeback
// to it, and the closing fsync has the whole tail to write. So each whole chunk is started on
// the disk at once, and the chunk before it, on disk by then, is awaited and dropped from the
// cache. The first chunk stays cached: the header in its first page is rewritten at every
// commit. Advice only: a failure here changes nothing in the file.
void LasWriter::writeBehind(std::uint64_t fileEnd) {
  while (fileEnd - writebackStart >= writebackChunk) {
    (void)::sync_file_range(fd, static_cast<off_t>(writebackStart),
                            static_cast<off_t>(writebackChunk), SYNC_FILE_RANGE_WRITE);
    if (writebackStart >= 2 * writebackChunk) {
      const auto previous = static_cast<off_t>(writebackStart - writebackChunk);
      (void)::sync_file_range(
          fd, previous, static_cast<off_t>(writebackChunk),
          SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER);
      (void)::posix_fadvise(fd, previous, static_cast<off_t>(writebackChunk), POSIX_FADV_DONTNEED);
    }
    writebackStart += writebackChunk;
  }
}

bool LasWriter::writeHeader() {
  std::array<std::uint8_t, headerSize> h{};
  std::memcpy(h.data(), "LASF", 4);
  h[24] = 1;
  h[25] = 2;
  put<std::uint16_t>(h.data(), 94, headerSize);
  put<std::uint32_t>(h.data(), 96, headerSize);
  put<std::uint32_t>(h.data(), 100, 0);
  h[104] = 1;
  put<std::uint16_t>(h.data(), 105, recordLength);
  // The 1.2 header counts in 32 bits; a larger recording keeps the saturated count.
  const auto count32 = static_cast<std::uint32_t>(
      std::min<std::uint64_t>(count, std::numeric_limits<std::uint32_t>::max()));
  put<std::uint32_t>(h.data(), 107, count32);
  put<std::uint32_t>(h.data(), 111, count32);
  for (std::size_t axis = 0; axis < 3; ++axis) {
    put<double>(h.data(), 131 + axis * 8, scale);
    put<double>(h.data(), 155 + axis * 8, 0.0);
    const double high = count == 0 ? 0.0 : maximum[axis] * scale;
    const double low = count == 0 ? 0.0 : minimum[axis] * scale;
    put<double>(h.data(), 179 + axis * 16, high);
    put<double>(h.data(), 187 + axis * 16, low);
  }
  return writeAt(h.data(), h.size(), 0);
}

}  // namespace ravlo
