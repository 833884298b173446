/*
 * Builds PCD files with a binary_compressed body: a text header, then two little-endian lengths
 * and the LZF stream of the points regrouped field by field. The generic and the typed path both
 * test the size limit, split the points into planes and compress these. The file versions put
 * everything together in memory and pass it to replaceFileContent in one call, so a failed
 * compression does not reach the file. They report failures in opposite ways: the generic one
 * throws when generation fails and returns -1 when the file cannot be written, the typed one
 * returns a negative value for the first and throws for the second.
 */
#include "pcd/PCDWriter.h"

#include <cstring>
#include <limits>
#include <locale>
#include <memory>
#include <optional>
#include <source_location>
#include <sstream>
#include <vector>

#include <pcl/common/io.h>
#include <pcl/exceptions.h>
#include <pcl/io/lzf.h>

#include "pcd/ConsoleLog.h"
#include "pcd/FileReplace.h"
#include "pcd/PlaneCopy.h"
#include "pcd/PointFieldLayout.h"

namespace pcl::ovio {

namespace {

const std::string writePrefix = "[pcl::ovio::PCDWriter::writeBinaryCompressed] ";

// C and U are 32-bit and the compressor gets one and a half times U as room.
constexpr std::uint64_t maxUncompressedBytes = 2863311530;
// Passed as nrPoints to mean the cloud's own width and height; other values give a header of one
// row.
constexpr int typedWholeCloud = 2147483647;

// The default argument is evaluated at the call, so the exception names the function that calls
// this helper and not the helper.
[[noreturn]] void throwIOException(
    const std::string& message,
    const std::source_location& where = std::source_location::current()) {
  throw pcl::IOException(message, where.file_name(), where.function_name(), where.line());
}

void logSizeLimit() {
  logError(writePrefix +
           "The input data exceeds the maximum size for compressed version 0.7 pcds of " +
           std::to_string(maxUncompressedBytes) + " bytes.\n");
}

// One header column: a field as lines 3 to 6 describe it.
struct HeaderField {
  std::string name;
  std::uint32_t size = 0;
  char letter = '?';
  std::uint32_t count = 1;
};

std::vector<HeaderField> headerFields(const std::vector<pcl::PCLPointField>& fields,
                                      bool rgbAsUnsigned) {
  std::vector<HeaderField> columns;
  for (const pcl::PCLPointField& field : fields) {
    if (isPaddingField(field)) continue;
    // For typed clouds a field named rgb is declared unsigned whatever its datatype; its size
    // stays that of the datatype.
    const char letter = rgbAsUnsigned && field.name == "rgb" ? 'U' : typeLetter(field.datatype);
    columns.push_back(
        {field.name, elementSize(field.datatype), letter, field.count == 0 ? 1u : field.count});
  }
  return columns;
}

void writeHeaderLines(std::ostream& stream, const std::vector<HeaderField>& columns,
                      std::uint64_t width, std::uint64_t height, std::uint64_t points,
                      const Eigen::Vector4f& origin, const Eigen::Quaternionf& orientation) {
  // The four lines are built in one pass, so the n-th word of each describes the same field.
  std::ostringstream names, sizes, letters, counts;
  for (const HeaderField& column : columns) {
    names << ' ' << column.name;
    sizes << ' ' << column.size;
    letters << ' ' << column.letter;
    counts << ' ' << column.count;
  }
  // Goes on in the line that headerStart leaves open after FIELDS, so that text has to be in the
  // stream first. The quaternion is written with w in front, unlike Eigen's storage order.
  stream << names.str() << "\nSIZE" << sizes.str() << "\nTYPE" << letters.str() << "\nCOUNT"
         << counts.str() << "\nWIDTH " << width << "\nHEIGHT " << height << "\n"
         << "VIEWPOINT " << origin[0] << ' ' << origin[1] << ' ' << origin[2] << ' '
         << orientation.w() << ' ' << orientation.x() << ' ' << orientation.y() << ' '
         << orientation.z() << "\nPOINTS " << points << "\n";
}

constexpr const char* headerStart =
    "# .PCD v0.7 - Point Cloud Data file format\nVERSION 0.7\nFIELDS";

// Fixes the byte order whatever the host: 528 becomes 10 02 00 00 (hex), which the reader's
// littleEndian32 turns back into 528.
void putLittleEndian32(char* to, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) to[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

// Writes C, U and the LZF bytes of the planes to `to`, which has room for 8 bytes and one and a
// half times U; gives the bytes written, 0 when LZF finds no room.
std::size_t compressBlockInto(char* to, const std::uint8_t* planes, std::uint32_t uncompressed) {
  // Two zero lengths stand for an empty body. LZF is not called, and the 8 keeps this case apart
  // from the 0 of a failure.
  if (uncompressed == 0) {
    std::memset(to, 0, 8);
    return 8;
  }
  // Computed in 64 bits, as three times U can pass 32 bits. At the limit of 2863311530 the result
  // is 4294967295, the largest value the cast can keep.
  const std::uint32_t room = static_cast<std::uint32_t>(std::uint64_t{uncompressed} * 3 / 2);
  const unsigned compressed = pcl::lzfCompress(planes, uncompressed, to + 8, room);
  if (compressed == 0) return 0;
  putLittleEndian32(to, compressed);
  putLittleEndian32(to + 4, uncompressed);
  return 8 + std::size_t{compressed};
}

// Appends C, U and the LZF bytes of the planes to content; false when LZF finds no room.
bool appendCompressedBlock(std::string& content, const std::uint8_t* planes,
                           std::uint32_t uncompressed) {
  const std::size_t start = content.size();
  if (uncompressed == 0) {
    content.append(8, '\0');
    return true;
  }
  const std::uint32_t room = static_cast<std::uint32_t>(std::uint64_t{uncompressed} * 3 / 2);
  // Grown to the worst case and cut back after compression. data() is asked for afterwards because
  // the growth may move the buffer.
  content.resize(start + 8 + room);
  const unsigned compressed =
      pcl::lzfCompress(planes, uncompressed, content.data() + start + 8, room);
  if (compressed == 0) {
    content.resize(start);
    return false;
  }
  putLittleEndian32(content.data() + start, compressed);
  putLittleEndian32(content.data() + start + 4, uncompressed);
  content.resize(start + 8 + compressed);
  return true;
}

}  // namespace

int PCDWriter::generateHeaderBinaryCompressed(std::ostream& stream,
                                              const pcl::PCLPointCloud2& cloud,
                                              const Eigen::Vector4f& origin,
                                              const Eigen::Quaternionf& orientation) {
  stream.imbue(std::locale::classic());
  stream << headerStart;
  std::uint64_t fieldBytes = 0;
  for (const pcl::PCLPointField& field : cloud.fields) {
    fieldBytes += std::uint64_t{elementSize(field.datatype)} * field.count;
  }
  // The sum includes padding fields. By now the stream holds the opening lines, so after -1 its
  // content is no header to go on with.
  if (fieldBytes > cloud.point_step) {
    logError("[pcl::ovio::PCDWriter::generateHeaderBinaryCompressed] The size of the fields (" +
             std::to_string(fieldBytes) + ") is larger than point_step (" +
             std::to_string(cloud.point_step) + ")! Something is wrong here...\n");
    return -1;
  }
  writeHeaderLines(stream, headerFields(cloud.fields, false), cloud.width, cloud.height,
                   std::uint64_t{cloud.width} * cloud.height, origin, orientation);
  return 0;
}

int PCDWriter::writeBinaryCompressed(std::ostream& stream, const pcl::PCLPointCloud2& cloud,
                                     const Eigen::Vector4f& origin,
                                     const Eigen::Quaternionf& orientation) {
  if (cloud.data.empty()) logWarning(writePrefix + "Input point cloud has no data!\n");
  if (cloud.fields.empty()) {
    logError(writePrefix + "Input point cloud has no field data!\n");
    return -1;
  }
  if (generateHeaderBinaryCompressed(stream, cloud, origin, orientation) != 0) return -1;

  const std::vector<FieldPlane> planes = planesOf(cloud.fields);
  std::uint64_t planeBytes = 0;
  for (const FieldPlane& plane : planes) planeBytes += plane.bytesPerPoint;
  const std::uint64_t points = std::uint64_t{cloud.width} * cloud.height;
  // Divides so that points * planeBytes is not formed before it is known to fit: 16 bytes per
  // point allow 178956970 points. Passing the limit gives -2, the other failures here -1.
  if (planeBytes != 0 && points > maxUncompressedBytes / planeBytes) {
    logSizeLimit();
    return -2;
  }
  const std::uint64_t uncompressed = points * planeBytes;
  // splitIntoPlanes is not told how many bytes cloud.data has, so the size and the field offsets
  // must be checked here.
  if (fieldOutsidePoint(cloud.fields, cloud.point_step) ||
      cloud.data.size() < points * cloud.point_step) {
    logError(writePrefix + "Input point cloud holds " + std::to_string(cloud.data.size()) +
             " data bytes, fewer than its " + std::to_string(points) + " points of " +
             std::to_string(cloud.point_step) + " bytes need!\n");
    return -1;
  }

  auto planeData = std::make_unique_for_overwrite<std::uint8_t[]>(uncompressed);
  splitIntoPlanes(cloud.data.data(), cloud.point_step, planes.data(), planes.size(), points,
                  planeData.get());
  std::string block;
  // The cast keeps the value because the limit was tested above. The DATA line waits for this to
  // succeed, so it is not written without a block to follow it.
  if (!appendCompressedBlock(block, planeData.get(), static_cast<std::uint32_t>(uncompressed))) {
    return -1;
  }

  stream.imbue(std::locale::classic());
  stream << "DATA binary_compressed\n";
  stream.write(block.data(), static_cast<std::streamsize>(block.size()));
  // Pushes buffered bytes out first, so that good() also reports a failure to write them.
  stream.flush();
  return stream.good() ? 0 : -1;
}

int PCDWriter::writeBinaryCompressed(const std::string& fileName, const pcl::PCLPointCloud2& cloud,
                                     const Eigen::Vector4f& origin,
                                     const Eigen::Quaternionf& orientation) {
  std::ostringstream content;
  // Both -1 and -2 end here, so the size limit also becomes an exception on this path.
  if (writeBinaryCompressed(content, cloud, origin, orientation) != 0) {
    throwIOException(writePrefix + "Error during compression!");
  }
  if (!replaceFileContent(fileName, content.view())) {
    logError(writePrefix + "Error during CreateFile (" + fileName + ")!\n");
    return -1;
  }
  return 0;
}

int PCDWriter::writeBinaryCompressed(const std::string& fileName,
                                     const pcl::PointCloud<pcl::PointXYZRGBA>& cloud) {
  if (cloud.empty()) logWarning(writePrefix + "Input point cloud has no data!\n");
  std::string content = generateTypedHeader(cloud, typedWholeCloud) + "DATA binary_compressed\n";

  const std::vector<pcl::PCLPointField> fields = pcl::getFields<pcl::PointXYZRGBA>();
  const std::vector<FieldPlane> planes = planesOf(fields);
  std::uint64_t planeBytes = 0;
  for (const FieldPlane& plane : planes) planeBytes += plane.bytesPerPoint;
  const std::uint64_t points = cloud.size();
  if (points > maxUncompressedBytes / planeBytes) {
    logSizeLimit();
    return -2;
  }
  const std::uint64_t uncompressed = points * planeBytes;

  auto planeData = std::make_unique_for_overwrite<std::uint8_t[]>(uncompressed);
  // Reads the points where they lie in memory, sizeof apart, at the offsets of the struct. The
  // planes leave out its unused bytes: rgba sits at byte 16 of a 32-byte point, yet a reader of
  // the header finds it at byte 12, right behind x, y and z.
  splitIntoPlanes(reinterpret_cast<const std::uint8_t*>(cloud.points.data()),
                  sizeof(pcl::PointXYZRGBA), planes.data(), planes.size(), points, planeData.get());
  // The header and the compressed block in one buffer that nothing fills in advance.
  const std::size_t headerBytes = content.size();
  // Must be no less than the room compressBlockInto grants LZF, as that function cannot see how
  // large the buffer is.
  const std::size_t room = uncompressed == 0 ? 0 : uncompressed * 3 / 2;
  auto file = std::make_unique_for_overwrite<char[]>(headerBytes + 8 + room);
  content.copy(file.get(), headerBytes);
  const std::size_t blockBytes = compressBlockInto(file.get() + headerBytes, planeData.get(),
                                                   static_cast<std::uint32_t>(uncompressed));
  // An empty cloud gives 8, so 0 means that LZF found no room.
  if (blockBytes == 0) {
    logWarning(writePrefix + "Error during compression!\n");
    return -1;
  }
  if (!replaceFileContent(fileName, std::string_view(file.get(), headerBytes + blockBytes))) {
    throwIOException(writePrefix + "Error during CreateFile!");
  }
  return 0;
}

std::string PCDWriter::generateTypedHeader(const pcl::PointCloud<pcl::PointXYZRGBA>& cloud,
                                           int nrPoints) {
  std::ostringstream stream;
  stream.imbue(std::locale::classic());
  stream << headerStart;
  const std::vector<HeaderField> columns = headerFields(pcl::getFields<pcl::PointXYZRGBA>(), true);
  if (nrPoints == typedWholeCloud) {
    writeHeaderLines(stream, columns, cloud.width, cloud.height, cloud.size(), cloud.sensor_origin_,
                     cloud.sensor_orientation_);
  } else {
    // One row of nrPoints, whatever the cloud's own shape.
    writeHeaderLines(stream, columns, static_cast<std::uint64_t>(nrPoints), 1,
                     static_cast<std::uint64_t>(nrPoints), cloud.sensor_origin_,
                     cloud.sensor_orientation_);
  }
  return stream.str();
}

}  // namespace pcl::ovio
