/*
 * Reads a PCD file into a generic cloud or into typed points. Header lines first fill the cloud's
 * fields and sizes and give the position of the body; the encoding then picks the body reader, a
 * stream of lines for ascii, a mapping of the file for the two binary forms. Declared sizes are
 * held against the file's length and maxCloudBytes before body buffers are made. A typed read
 * sends a DirectPoints down the same path: a plain compressed body lands there as finished points,
 * while other bodies become generic bytes that PCL's conversion turns into points afterwards.
 */
#include "pcd/PCDReader.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <optional>
#include <sstream>
#include <string_view>
#include <thread>
#include <vector>

#include <pcl/conversions.h>
#include <pcl/io/lzf.h>

#include "pcd/AsciiElementParser.h"
#include "pcd/ConsoleLog.h"
#include "pcd/PCDHeaderParser.h"
#include "pcd/PlaneCopy.h"
#include "pcd/PointFieldLayout.h"
#include "pcd/ReadOnlyFile.h"

namespace pcl::ovio {

namespace {

const std::string readHeaderPrefix = "[pcl::ovio::PCDReader::readHeader] ";
const std::string asciiPrefix = "[pcl::ovio::PCDReader::readBodyASCII] ";
const std::string readPrefix = "[pcl::ovio::PCDReader::read] ";
const std::string smallerThanExpected =
    readPrefix + "Corrupted PCD file. The file is smaller than expected!\n";

// One LZF back reference of 3 bytes yields at most 264 bytes, so no stream expands further.
constexpr std::uint64_t maxLzfExpansion = 88;
// An ascii element is a word and a separator, at least 2 bytes, for at most 8 bytes of point:
// a well-formed body holds at most 4 bytes of points per byte of text. Twice that leaves room
// for the odd short line, which keeps a whole point of zero bytes.
constexpr std::uint64_t maxAsciiExpansion = 8;

// Absent also when a parent is no folder; other failures of the test reach the caller.
bool fileExists(const std::string& fileName) {
  return std::filesystem::status(fileName).type() != std::filesystem::file_type::not_found;
}

// Tests by division before multiplying, so the product cannot wrap: for a = 2^33 and b = 2^31 the
// quotient is 2^31 - 1, smaller than b, and the result is empty. A zero a skips the division and
// gives 0.
std::optional<std::uint64_t> checkedProduct(std::uint64_t a, std::uint64_t b) {
  if (a != 0 && b > std::numeric_limits<std::uint64_t>::max() / a) return std::nullopt;
  return a * b;
}

// Widened before the multiplication: 65536 x 65536 in 32 bits would give 0.
std::uint64_t pointsOf(const pcl::PCLPointCloud2& cloud) {
  return std::uint64_t{cloud.width} * cloud.height;
}

// Shifts make the result independent of the host's byte order and of alignment: 10 02 00 00 (hex)
// gives 16 + 512 = 528.
std::uint32_t littleEndian32(const std::uint8_t* bytes) {
  return std::uint32_t{bytes[0]} | std::uint32_t{bytes[1]} << 8 | std::uint32_t{bytes[2]} << 16 |
         std::uint32_t{bytes[3]} << 24;
}

// Has to pass before the loops over elements, which add field.offset to the start of a point
// without a test of their own; the last point's field could otherwise reach outside the buffer.
bool layoutFits(const pcl::PCLPointCloud2& cloud, const std::string& prefix) {
  if (const std::optional<std::string> field = fieldOutsidePoint(cloud.fields, cloud.point_step)) {
    logError(prefix + "Field '" + *field + "' reaches past the end of a point of " +
             std::to_string(cloud.point_step) + " bytes!\n");
    return false;
  }
  return true;
}

// A real element whose exponent bits are all ones is infinite or NaN.
bool allRealsFinite(const pcl::PCLPointCloud2& cloud) {
  const std::uint64_t points = pointsOf(cloud);
  for (const pcl::PCLPointField& field : cloud.fields) {
    if (field.datatype != pcl::PCLPointField::FLOAT32 &&
        field.datatype != pcl::PCLPointField::FLOAT64) {
      continue;
    }
    const std::uint32_t size = elementSize(field.datatype);
    for (std::uint64_t p = 0; p < points; ++p) {
      const std::uint8_t* element = cloud.data.data() + p * cloud.point_step + field.offset;
      for (std::uint32_t c = 0; c < field.count; ++c, element += size) {
        if (size == 4) {
          std::uint32_t bits = 0;
          // Copied out rather than read through a pointer, as nothing makes an element's offset a
          // multiple of its size.
          std::memcpy(&bits, element, 4);
          if ((bits & 0x7F800000u) == 0x7F800000u) return false;
        } else {
          std::uint64_t bits = 0;
          std::memcpy(&bits, element, 8);
          if ((bits & 0x7FF0000000000000ull) == 0x7FF0000000000000ull) return false;
        }
      }
    }
  }
  return true;
}

// PCL's conversion, which binds a reference to the first point even of a cloud without any.
void toTypedCloud(const pcl::PCLPointCloud2& blob, pcl::PointCloud<pcl::PointXYZRGBA>& cloud) {
  if (pointsOf(blob) != 0) {
    pcl::fromPCLPointCloud2(blob, cloud);
    return;
  }
  cloud.header = blob.header;
  cloud.points.clear();
  cloud.width = blob.width;
  cloud.height = blob.height;
  cloud.is_dense = blob.is_dense == 1;
}

// The body of our own point files and caches: x, y, z as floats and rgba as an unsigned word,
// nothing else, in that order. A typed read lays such planes straight into typed points.
bool isPlainXyzRgba(const pcl::PCLPointCloud2& cloud) {
  static constexpr std::array<std::string_view, 4> names{"x", "y", "z", "rgba"};
  if (cloud.fields.size() != names.size() || cloud.point_step != 16) return false;
  for (std::size_t i = 0; i < names.size(); ++i) {
    const pcl::PCLPointField& field = cloud.fields[i];
    const std::uint8_t type = i < 3 ? pcl::PCLPointField::FLOAT32 : pcl::PCLPointField::UINT32;
    // Offsets 0, 4, 8 and 12 rule out gaps and a different order, so the i-th plane belongs to the
    // i-th name; planesToPoints finds the planes by that position alone.
    if (field.name != names[i] || field.datatype != type || field.count != 1 ||
        field.offset != 4 * i) {
      return false;
    }
  }
  return true;
}

// Looks at the exponent bits alone: 1.0 is 3F800000 and stays so under the mask, while a NaN such
// as 7FC00000 leaves 7F800000 and is refused.
bool finiteBits(std::uint32_t bits) {
  return (bits & 0x7F800000u) != 0x7F800000u;
}

// Below this many points a thread costs more than it saves.
constexpr std::uint64_t pointsPerThread = 1 << 17;
// Points are handed to the threads in parts of this many, so that a thread held back by a loaded
// system delays one part, not a fixed share.
constexpr std::uint64_t pointsPerPart = 1 << 15;

// x, y, z and rgba planes of points into points made as PCL's conversion makes them (the fourth
// coordinate 1), on a few threads for a large cloud; whether every coordinate is finite.
bool planesToPoints(const std::uint8_t* planes, std::uint64_t points,
                    pcl::PointCloud<pcl::PointXYZRGBA>::VectorType& out) {
  // One thread per full 131072 points, capped by the processor's count: 1000000 points ask for 7.
  // hardware_concurrency may return 0, and clamp needs an upper bound no smaller than its lower
  // one, hence the max with 1.
  const std::uint64_t threads = std::clamp<std::uint64_t>(
      points / pointsPerThread, 1, std::max(1u, std::thread::hardware_concurrency()));
  // Rounded up so that a remainder gets its own part: 100000 points make 4 parts, the last one
  // from 98304 with 1696 points. No points make no parts, and fill returns at once.
  const std::uint64_t parts = (points + pointsPerPart - 1) / pointsPerPart;
  std::atomic<std::uint64_t> nextPart{0};
  std::atomic<bool> allFinite{true};
  const auto fill = [&] {
    // The atomic increment hands a part number to one thread alone, so no two threads write the
    // same points and out needs no lock. out must already have its full size, because nothing here
    // grows it.
    for (std::uint64_t part = nextPart++; part < parts; part = nextPart++) {
      const std::uint64_t end = std::min(points, (part + 1) * pointsPerPart);
      bool finite = true;
      for (std::uint64_t i = part * pointsPerPart; i < end; ++i) {
        std::uint32_t words[4];
        for (std::uint64_t plane = 0; plane < 4; ++plane) {
          // Element i of a plane lies behind the whole planes before it: with 1000 points, z of
          // point 5 is at (2 * 1000 + 5) * 4 = byte 8020.
          std::memcpy(&words[plane], planes + (plane * points + i) * 4, 4);
        }
        finite &= finiteBits(words[0]) && finiteBits(words[1]) && finiteBits(words[2]);
        pcl::PointXYZRGBA& point = out[i];
        // Twelve bytes cover x, y and z; the fourth float keeps the 1 that the point's constructor
        // put there.
        std::memcpy(point.data, words, 12);
        point.rgba = words[3];
      }
      if (!finite) allFinite = false;
    }
  };
  {
    // The calling thread works as well, so a count of one starts no helper. The inner scope
    // matters: the jthread destructors join at its end, and allFinite is final only after that.
    std::vector<std::jthread> helpers;
    for (std::uint64_t helper = 1; helper < threads; ++helper) helpers.emplace_back(fill);
    fill();
  }
  return allFinite;
}

}  // namespace

// The points a typed read lays a plain x, y, z, rgba body into, bypassing the generic cloud's
// bytes; filled says whether it did.
struct detail::DirectPoints {
  pcl::PointCloud<pcl::PointXYZRGBA>::VectorType points;
  bool filled = false;
  bool dense = true;
};

namespace {

// Decompresses the block at dataIndex and lays its planes out as points: into direct's typed
// points when it is given and the body is a plain one, else into the cloud's bytes; 0 or -1.
int unpackCompressed(std::span<const std::uint8_t> file, pcl::PCLPointCloud2& cloud,
                     std::uint64_t dataIndex, std::uint64_t neededBytes, std::uint64_t maxBytes,
                     detail::DirectPoints* direct) {
  // The order of the two tests counts: the subtraction is unsigned and would wrap to a huge number
  // if dataIndex lay past the end. The 8 bytes are the two lengths in front of the LZF stream.
  if (dataIndex > file.size() || file.size() - dataIndex < 8) {
    logError(smallerThanExpected);
    return -1;
  }
  const std::uint8_t* block = file.data() + dataIndex;
  const std::uint32_t compressedSize = littleEndian32(block);
  const std::uint32_t uncompressedSize = littleEndian32(block + 4);
  logDebug(readPrefix + "Read a binary compressed file with " + std::to_string(compressedSize) +
           " bytes compressed and " + std::to_string(uncompressedSize) + " original.\n");
  if (file.size() - dataIndex - 8 < compressedSize) {
    logError(smallerThanExpected);
    return -1;
  }
  for (const pcl::PCLPointField& field : cloud.fields) {
    if (isPaddingField(field)) {
      logError(readPrefix +
               "Binary compressed files with padding fields (\"_\") are not supported!\n");
      return -1;
    }
  }
  const std::vector<FieldPlane> planes = planesOf(cloud.fields);
  std::uint64_t planeBytes = 0;
  for (const FieldPlane& plane : planes) planeBytes += plane.bytesPerPoint;
  // The copy loop takes planeBytes per point from the block, while neededBytes is measured by
  // point_step; if the two differed, the loop could run off the block or leave bytes of the points
  // unset.
  if (planeBytes != cloud.point_step) {
    logError(readPrefix + "The fields of the compressed planes (" + std::to_string(planeBytes) +
             " bytes per point) do not fill the point size (" + std::to_string(cloud.point_step) +
             ")!\n");
    return -1;
  }

  // A block may hold more than the points need but not less. For 1000 points of 16 bytes, 15999 is
  // refused since the last plane would be cut short, while 20000 passes with a warning and makes
  // dataSize 20000, which also turns off the typed path below.
  std::uint64_t dataSize = neededBytes;
  if (uncompressedSize != dataSize) {
    if (uncompressedSize < dataSize) {
      logError(readPrefix + "The saved uncompressed value (" + std::to_string(uncompressedSize) +
               ") is smaller than the estimated cloud.data size (" + std::to_string(dataSize) +
               ")! Data corruption?\n");
      return -1;
    }
    logWarning(readPrefix + "The estimated cloud.data size (" + std::to_string(dataSize) +
               ") is different than the saved uncompressed value (" +
               std::to_string(uncompressedSize) + ")! Data corruption?\n");
    dataSize = uncompressedSize;
  }
  if (dataSize == 0) {
    logWarning(readPrefix + "Binary compressed file has data size of zero.\n");
    cloud.data.clear();
    return 0;
  }
  if (uncompressedSize > maxBytes) {
    logError(readPrefix + "The saved uncompressed value (" + std::to_string(uncompressedSize) +
             ") is more than a read may allocate (" + std::to_string(maxBytes) + ")!\n");
    return -1;
  }
  // Refuses an impossible claim before allocating for it: 100 compressed bytes yield at most 8800,
  // so 10000 fails here. maxLzfExpansion is 64 bits wide, so the product cannot wrap.
  if (uncompressedSize > maxLzfExpansion * compressedSize) {
    logError(readPrefix + "Size of decompressed lzf data (0) does not match value stored in PCD " +
             "header (" + std::to_string(uncompressedSize) + "). Errno: " + std::to_string(EINVAL) +
             "\n");
    return -1;
  }

  const std::uint64_t points = pointsOf(cloud);
  const bool typed = direct != nullptr && dataSize == neededBytes && isPlainXyzRgba(cloud);
  // The typed points of a large cloud are made (and their pages mapped) while the block
  // decompresses.
  std::exception_ptr sizingFailure;
  // Declared after sizingFailure and so destroyed before it: if the allocation below throws, the
  // jthread's destructor joins while the variable its thread may write still exists.
  std::jthread sizing;
  if (typed && points < pointsPerThread) {
    direct->points.resize(points);
  } else if (typed) {
    sizing = std::jthread([direct, points, &sizingFailure] {
      // An exception that left the thread's function would end the program, so it is carried over
      // in sizingFailure and thrown again after the join.
      try {
        direct->points.resize(points);
      } catch (...) {
        sizingFailure = std::current_exception();
      }
    });
  }
  auto planeData = std::make_unique_for_overwrite<std::uint8_t[]>(uncompressedSize);
  // The decompressor returns 0 on failure and gives the reason in errno. An old value is cleared
  // first, and the new one is saved before the join can overwrite it.
  errno = 0;
  const unsigned decompressed =
      pcl::lzfDecompress(block + 8, compressedSize, planeData.get(), uncompressedSize);
  const int decompressError = errno;
  if (sizing.joinable()) {
    // Must come before planesToPoints: until the thread has ended, the points may not exist yet
    // and sizingFailure may not be read.
    sizing.join();
    if (sizingFailure) std::rethrow_exception(sizingFailure);
  }
  if (decompressed != uncompressedSize) {
    const int error = decompressError;
    if (typed) direct->points = {};
    logError(readPrefix + "Size of decompressed lzf data (" + std::to_string(decompressed) +
             ") does not match value stored in PCD header (" + std::to_string(uncompressedSize) +
             "). Errno: " + std::to_string(error) + "\n");
    return -1;
  }

  if (typed) {
    direct->dense = planesToPoints(planeData.get(), points, direct->points);
    direct->filled = true;
    // The generic cloud keeps its width, height and fields but no bytes, so callers have to look
    // at direct->filled before touching cloud.data.
    cloud.data.clear();
    return 0;
  }
  cloud.data.assign(dataSize, 0);
  const std::uint8_t* from = planeData.get();
  // from moves on by a whole plane, so planes must come in the order in which the block stores
  // them: with 1000 points, 4-byte planes start at 0, 4000 and 8000.
  for (const FieldPlane& plane : planes) {
    copyStrided(from, plane.bytesPerPoint, cloud.data.data() + plane.offset, cloud.point_step,
                plane.bytesPerPoint, points);
    from += std::uint64_t{plane.bytesPerPoint} * points;
  }
  return 0;
}

}  // namespace

int PCDReader::readHeader(std::istream& stream, pcl::PCLPointCloud2& cloud, Eigen::Vector4f& origin,
                          Eigen::Quaternionf& orientation, int& pcdVersion, int& encoding,
                          std::uint64_t& dataIndex) {
  pcdVersion = 0;
  encoding = asciiEncoding;
  dataIndex = 0;
  origin = Eigen::Vector4f::Zero();
  orientation = Eigen::Quaternionf::Identity();
  cloud.width = cloud.height = cloud.point_step = cloud.row_step = 0;
  cloud.data.clear();

  PCDHeaderParser parser(cloud, origin, orientation, pcdVersion, encoding);
  const std::streamoff start = stream.tellg();
  std::uint64_t position = start > 0 ? static_cast<std::uint64_t>(start) : 0;
  std::string line;
  while (std::getline(stream, line)) {
    // The position is counted by hand: getline drops the line feed, so 1 is added unless the
    // stream's end came instead. VERSION 0.7 and its line feed move it by 12. A carriage return
    // stays in line and is counted there, provided the stream was opened as binary.
    position += line.size() + (stream.eof() ? 0 : 1);
    const PCDHeaderParser::Step step = parser.take(line, position);
    if (step == PCDHeaderParser::Step::failed) {
      dataIndex = parser.dataIndex();
      logError(readHeaderPrefix + parser.failureText() + "\n");
      return -1;
    }
    // Stops right behind the header, before body bytes are taken for a line. A stream that ends
    // without this step also leaves the loop, and finish gives the verdict.
    if (step == PCDHeaderParser::Step::end) break;
  }
  dataIndex = parser.dataIndex();
  return parser.finish() ? 0 : -1;
}

int PCDReader::readHeader(const std::string& fileName, pcl::PCLPointCloud2& cloud,
                          Eigen::Vector4f& origin, Eigen::Quaternionf& orientation, int& pcdVersion,
                          int& encoding, std::uint64_t& dataIndex, int offset) {
  if (fileName.empty() || !fileExists(fileName)) {
    logError(readHeaderPrefix + "Could not find file '" + fileName + "'.\n");
    return -1;
  }
  std::ifstream stream(fileName, std::ios::binary);
  if (!stream.is_open()) {
    logError(readHeaderPrefix + "Could not open file '" + fileName +
             "'! Error : " + std::strerror(errno) + "\n");
    return -1;
  }
  if (stream.peek() == std::ifstream::traits_type::eof()) {
    logError(readHeaderPrefix + "File '" + fileName + "' is empty.\n");
    return -1;
  }
  // The stream version starts counting at tellg, so dataIndex is a position in the file: offset
  // 512 and a header of 200 bytes give 712.
  stream.seekg(offset);
  return readHeader(stream, cloud, origin, orientation, pcdVersion, encoding, dataIndex);
}

int PCDReader::readBodyASCII(std::istream& stream, pcl::PCLPointCloud2& cloud, int) {
  const std::uint64_t points = pointsOf(cloud);
  std::uint64_t elementsPerLine = 0;
  for (const pcl::PCLPointField& field : cloud.fields) elementsPerLine += field.count;
  logDebug(asciiPrefix + "Will check that each line in the PCD file has " +
           std::to_string(elementsPerLine) + " elements.\n");
  if (!layoutFits(cloud, readPrefix)) return -1;

  const std::size_t pointStep = cloud.point_step;
  bool dense = true;
  cloud.data.clear();
  // Grown line by line, so a header that promises more points than follow allocates nothing.
  cloud.data.reserve(std::min<std::uint64_t>(points * pointStep, std::uint64_t{1} << 26));
  std::string line;
  std::vector<std::string_view> words;
  std::uint64_t index = 0;
  while (index < points && std::getline(stream, line)) {
    if (line.empty()) continue;
    splitPcdWords(line, words);
    // New bytes are zero, which is what a malformed line or an unknown type leaves behind. The
    // resize has to precede point, since it may move the buffer.
    cloud.data.resize((index + 1) * pointStep);
    if (words.size() != elementsPerLine) {
      // A malformed line still uses up its point, so the following ones keep their places;
      // counting first makes the number in the message start at 1.
      ++index;
      logWarning(asciiPrefix + "Possibly malformed PCD file: point number " +
                 std::to_string(index) + " has " + std::to_string(words.size()) +
                 " elements, but should have " + std::to_string(elementsPerLine) + "\n");
      continue;
    }
    std::size_t word = 0;
    std::uint8_t* point = cloud.data.data() + index * pointStep;
    for (const pcl::PCLPointField& field : cloud.fields) {
      const std::uint32_t size = elementSize(field.datatype);
      if (!isPaddingField(field)) {
        for (std::uint32_t c = 0; c < field.count; ++c) {
          if (size == 0) {
            logWarning(readPrefix + "Incorrect field data type specified (" +
                       std::to_string(field.datatype) + ")!\n");
          } else if (!parseAsciiElement(words[word + c], field.datatype,
                                        point + field.offset + c * size)) {
            dense = false;
          }
        }
      }
      // Moves past padding words as well, which stand in the line though they are not parsed:
      // after x with count 1 and a padding field with count 4, the next field starts at word 5.
      word += field.count;
    }
    ++index;
  }
  cloud.is_dense = dense;
  // Lines beyond the declared number stay unread and are no error; too few are one, though the
  // points read so far remain in cloud.
  if (index != points) {
    logError(readPrefix + "Number of points read (" + std::to_string(index) +
             ") is different than expected (" + std::to_string(points) + ")\n");
    return -1;
  }
  return 0;
}

int PCDReader::readBodyMapped(std::span<const std::uint8_t> file, pcl::PCLPointCloud2& cloud,
                              int pcdVersion, bool compressed, std::uint64_t dataIndex) {
  return readBodyMapped(file, cloud, pcdVersion, compressed, dataIndex, nullptr);
}

int PCDReader::readBodyMapped(std::span<const std::uint8_t> file, pcl::PCLPointCloud2& cloud, int,
                              bool compressed, std::uint64_t dataIndex, DirectPoints* direct) {
  if (!layoutFits(cloud, readPrefix) || !withinLimit(cloud, direct != nullptr)) return -1;
  const std::optional<std::uint64_t> needed = checkedProduct(pointsOf(cloud), cloud.point_step);
  if (!needed) {
    logError(smallerThanExpected);
    return -1;
  }
  if (compressed) {
    if (unpackCompressed(file, cloud, dataIndex, *needed, maxCloudBytes, direct) != 0) return -1;
  } else {
    if (dataIndex > file.size() || file.size() - dataIndex < *needed) {
      logError(smallerThanExpected);
      return -1;
    }
    const std::uint8_t* body = file.data() + dataIndex;
    // Copied, because the cloud has to outlive the mapping behind file. An uncompressed body
    // leaves direct unfilled, so a typed read converts it later.
    cloud.data.assign(body, body + *needed);
  }
  // With direct filled, cloud.data is empty although width and height promise points, so
  // allRealsFinite must not run on it; planesToPoints has judged the coordinates already.
  cloud.is_dense = direct != nullptr && direct->filled ? direct->dense : allRealsFinite(cloud);
  return 0;
}

int PCDReader::readAsciiFile(const std::string& fileName, pcl::PCLPointCloud2& cloud,
                             int pcdVersion, std::uint64_t dataIndex) {
  std::ifstream stream(fileName, std::ios::binary);
  if (!stream.is_open()) {
    logError(readPrefix + "Could not open file " + fileName + ".\n");
    return -1;
  }
  stream.seekg(0, std::ios::end);
  const std::streamoff length = stream.tellg();
  const std::uint64_t bodyBytes = length > 0 && static_cast<std::uint64_t>(length) > dataIndex
                                      ? static_cast<std::uint64_t>(length) - dataIndex
                                      : 0;
  // Each point is a line of at least one character and its line feed (the last may lack it).
  const std::optional<std::uint64_t> needed = checkedProduct(pointsOf(cloud), cloud.point_step);
  // Ten points need 19 bytes, nine lines of 2 and one of 1; with 18, (18 + 1) / 2 is 9 and the
  // file is refused. By the last test, 100 points of 32 bytes need 400 bytes of text; it divides
  // because bodyBytes times 8 might wrap.
  if (pointsOf(cloud) > (bodyBytes + 1) / 2 || !needed || *needed / maxAsciiExpansion > bodyBytes) {
    logError(smallerThanExpected);
    return -1;
  }
  stream.seekg(static_cast<std::streamoff>(dataIndex));
  return readBodyASCII(stream, cloud, pcdVersion);
}

int PCDReader::readBinaryFile(const std::string& fileName, pcl::PCLPointCloud2& cloud,
                              int pcdVersion, bool compressed, std::uint64_t dataIndex,
                              DirectPoints* direct) {
  std::optional<ReadOnlyFile> file = ReadOnlyFile::open(fileName);
  if (!file) {
    logError(readPrefix + "Failure to open file " + fileName + "\n");
    return -1;
  }
  std::uint64_t needed = dataIndex;
  bool fits = true;
  if (compressed) {
    std::uint8_t lengthBytes[4] = {};
    // If the file ends within these four bytes their value does not matter: needed becomes at
    // least dataIndex + 8, which is past the end, and the length test refuses the file.
    if (file->readAt(dataIndex, lengthBytes, sizeof lengthBytes) < 0) {
      const int error = errno;
      logError(readPrefix + "read errno: " + std::to_string(error) +
               " strerror: " + std::strerror(error) + "\n");
      logError(readPrefix + "Error during read()!\n");
      return -1;
    }
    needed += 8 + std::uint64_t{littleEndian32(lengthBytes)};
  } else {
    const std::optional<std::uint64_t> body = checkedProduct(pointsOf(cloud), cloud.point_step);
    fits = body && *body <= std::numeric_limits<std::uint64_t>::max() - needed;
    if (fits) needed += *body;
  }
  if (!fits || needed > file->length()) {
    logError(smallerThanExpected);
    return -1;
  }
  if (!file->map()) {
    logError(readPrefix + "Error mapping view of file, " + fileName + "\n");
    return -1;
  }
  // file is destroyed on return, so nothing may keep the span; readBodyMapped copies or
  // decompresses what it needs into cloud or direct.
  return readBodyMapped(file->bytes(), cloud, pcdVersion, compressed, dataIndex, direct);
}

int PCDReader::read(const std::string& fileName, pcl::PCLPointCloud2& cloud,
                    Eigen::Vector4f& origin, Eigen::Quaternionf& orientation, int& pcdVersion,
                    int offset) {
  return readFile(fileName, cloud, origin, orientation, pcdVersion, offset, nullptr);
}

int PCDReader::readFile(const std::string& fileName, pcl::PCLPointCloud2& cloud,
                        Eigen::Vector4f& origin, Eigen::Quaternionf& orientation, int& pcdVersion,
                        int offset, DirectPoints* direct) {
  const auto started = std::chrono::steady_clock::now();
  if (fileName.empty() || !fileExists(fileName)) {
    logError(readPrefix + "Could not find file '" + fileName + "'.\n");
    return -1;
  }
  int encoding = asciiEncoding;
  std::uint64_t dataIndex = 0;
  int result =
      readHeader(fileName, cloud, origin, orientation, pcdVersion, encoding, dataIndex, offset);
  if (result < 0) return result;
  if (!withinLimit(cloud, direct != nullptr)) return -1;

  // direct goes to the binary reader alone; a typed read of an ascii file is converted from
  // generic bytes afterwards.
  result = encoding == asciiEncoding
               ? readAsciiFile(fileName, cloud, pcdVersion, dataIndex)
               : readBinaryFile(fileName, cloud, pcdVersion, encoding == compressedEncoding,
                                dataIndex, direct);

  const std::chrono::duration<double, std::milli> elapsed =
      std::chrono::steady_clock::now() - started;
  std::ostringstream message;
  message.imbue(std::locale::classic());
  message << readPrefix << "Loaded " << fileName << " as a "
          << (cloud.is_dense ? "dense" : "non-dense") << " cloud in " << elapsed.count()
          << " ms with " << pointsOf(cloud) << " points. Available dimensions: ";
  for (std::size_t i = 0; i < cloud.fields.size(); ++i) {
    message << (i == 0 ? "" : " ") << cloud.fields[i].name;
  }
  message << ".\n";
  logDebug(message.str());
  return result;
}

bool PCDReader::withinLimit(const pcl::PCLPointCloud2& cloud, bool typed) const {
  const std::optional<std::uint64_t> body = checkedProduct(pointsOf(cloud), cloud.point_step);
  // For a generic read the factor 0 makes this test pass. For a typed one both count: 600 million
  // points of 16 bytes need 9.6 GB of body and pass the default limit of 16 GiB, but their 32-byte
  // typed points need 19.2 GB and do not.
  const std::optional<std::uint64_t> points =
      checkedProduct(pointsOf(cloud), typed ? sizeof(pcl::PointXYZRGBA) : 0);
  if (body && *body <= maxCloudBytes && points && *points <= maxCloudBytes) return true;
  logError(readPrefix + "The " + std::to_string(pointsOf(cloud)) +
           " points declared need more than a read may allocate (" + std::to_string(maxCloudBytes) +
           " bytes)!\n");
  return false;
}

int PCDReader::read(const std::string& fileName, pcl::PointCloud<pcl::PointXYZRGBA>& cloud) {
  pcl::PCLPointCloud2 blob;
  int pcdVersion = 0;
  DirectPoints direct;
  // The viewpoint goes straight into the caller's cloud, so it can change even if the body fails;
  // points, width and height are set only after success.
  const int result = readFile(fileName, blob, cloud.sensor_origin_, cloud.sensor_orientation_,
                              pcdVersion, 0, &direct);
  if (result != 0) return result;
  // blob has no bytes in this case, so it must not reach the conversion below.
  if (direct.filled) {
    // What PCL's conversion sets besides the points.
    cloud.header = blob.header;
    cloud.points.swap(direct.points);
    cloud.width = blob.width;
    cloud.height = blob.height;
    cloud.is_dense = blob.is_dense == 1;
    return 0;
  }
  // The conversion makes a typed point of 32 bytes for every point the header declares, and
  // points of no bytes would let a few header lines ask for billions of them.
  if (blob.point_step == 0 && pointsOf(blob) != 0) {
    logError(readPrefix + "The " + std::to_string(pointsOf(blob)) + " points of " + fileName +
             " have no bytes!\n");
    return -1;
  }
  // The conversion reads rows row_step apart, and the header's row size is the one of its WIDTH
  // line, which a later SIZE or COUNT line leaves stale; the bodies lie row after row.
  blob.row_step = static_cast<std::uint32_t>(std::uint64_t{blob.point_step} * blob.width);
  toTypedCloud(blob, cloud);
  return 0;
}

int loadCloudFile(const std::string& fileName, pcl::PCLPointCloud2& cloud) {
  PCDReader reader;
  Eigen::Vector4f origin;
  Eigen::Quaternionf orientation;
  int pcdVersion = 0;
  const int result = reader.read(fileName, cloud, origin, orientation, pcdVersion, 0);
  return result >= 0 ? 0 : result;
}

}  // namespace pcl::ovio
