// The PCD reader against files written by PCL's own writer, and against damaged files.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <pcl/io/pcd_io.h>

#include "ConsoleCapture.h"
#include "ScratchFolder.h"
#include "pcd/PCDReader.h"
#include "pcd/PCDWriter.h"

namespace {

using ravlo::test::ConsoleCapture;
using ravlo::test::readBytes;
using ravlo::test::ScratchFolder;
using ravlo::test::writeBytes;

const std::string readPrefix = "[pcl::ovio::PCDReader::read] ";
// Shared by several damage tests: the header promises more body bytes than the file has.
const std::string smallerThanExpected =
    readPrefix + "Corrupted PCD file. The file is smaller than expected!\n";

// Equal arguments give an equal cloud, and tests use that to build the expected points again
// instead of storing them. The order of the draws is part of this: x, y, z, then the color bits.
pcl::PointCloud<pcl::PointXYZRGBA> randomCloud(std::size_t size, unsigned seed) {
  std::mt19937 engine(seed);
  std::uniform_real_distribution<float> coordinate(-500.0f, 500.0f);
  pcl::PointCloud<pcl::PointXYZRGBA> cloud;
  for (std::size_t i = 0; i < size; ++i) {
    pcl::PointXYZRGBA point;
    point.x = coordinate(engine);
    point.y = coordinate(engine);
    point.z = coordinate(engine);
    point.rgba = static_cast<std::uint32_t>(engine());
    cloud.push_back(point);
  }
  return cloud;
}

// A generic cloud with one field of most element types, a count of 3 among them.
pcl::PCLPointCloud2 mixedCloud(std::uint32_t points, unsigned seed) {
  pcl::PCLPointCloud2 cloud;
  // Appends a field at the current end of the point and grows point_step by its size. The calls
  // below give offsets 0, 1, 7, 15, 19 and 27 and a point of 28 bytes. The copies in the fill loop
  // use these offsets as literals, so a change to the fields has to be made in both places.
  const auto add = [&](const char* name, std::uint8_t type, std::uint32_t count,
                       std::uint32_t size) {
    pcl::PCLPointField field;
    field.name = name;
    field.offset = cloud.point_step;
    field.datatype = type;
    field.count = count;
    cloud.fields.push_back(field);
    cloud.point_step += count * size;
  };
  add("a", pcl::PCLPointField::INT8, 1, 1);
  add("b", pcl::PCLPointField::UINT16, 3, 2);
  add("c", pcl::PCLPointField::FLOAT64, 1, 8);
  add("d", pcl::PCLPointField::INT32, 1, 4);
  add("e", pcl::PCLPointField::FLOAT32, 2, 4);
  add("f", pcl::PCLPointField::UINT8, 1, 1);
  cloud.width = points;
  cloud.height = 1;
  cloud.row_step = cloud.point_step * points;
  cloud.is_dense = true;
  cloud.data.resize(std::size_t{cloud.row_step});
  std::mt19937 engine(seed);
  for (std::uint32_t p = 0; p < points; ++p) {
    std::uint8_t* point = cloud.data.data() + std::size_t{p} * cloud.point_step;
    // The subtraction is unsigned and may wrap, but the low eight bits still give a value from
    // -128 to 127: a remainder of 0 becomes -128.
    const std::int8_t a = static_cast<std::int8_t>(engine() % 256 - 128);
    std::memcpy(point + 0, &a, 1);
    for (int i = 0; i < 3; ++i) {
      const std::uint16_t b = static_cast<std::uint16_t>(engine());
      // The fields are packed without padding, so most of them are misaligned, and the bytes are
      // copied instead of written through a typed pointer.
      std::memcpy(point + 1 + 2 * i, &b, 2);
    }
    const double c = static_cast<double>(static_cast<std::int32_t>(engine())) / 64.0;
    std::memcpy(point + 7, &c, 8);
    const std::int32_t d = static_cast<std::int32_t>(engine());
    std::memcpy(point + 15, &d, 4);
    // Built from whole numbers divided by 8, so the values stay finite and the cloud really is
    // dense.
    const float e[2] = {static_cast<float>(engine() % 4096) / 8.0f, -0.25f};
    std::memcpy(point + 19, e, 8);
    point[27] = static_cast<std::uint8_t>(engine());
  }
  return cloud;
}

// What one read returned, stored and printed, so that a test can check the three together.
struct ReadResult {
  int result = 0;
  pcl::PCLPointCloud2 cloud;
  std::string console;
};

ReadResult readWithOurs(const std::string& file) {
  ReadResult read;
  Eigen::Vector4f origin;
  Eigen::Quaternionf orientation;
  int version = 0;
  pcl::ovio::PCDReader reader;
  // The capture covers just the read. Its text is copied out before the function returns, so a
  // caller's own failure messages are not swallowed.
  ConsoleCapture console;
  read.result = reader.read(file, read.cloud, origin, orientation, version);
  read.console = console.text();
  return read;
}

void expectSameFields(const pcl::PCLPointCloud2& ours, const pcl::PCLPointCloud2& theirs) {
  // A fatal failure here leaves just this helper, which protects the loop from running past the
  // shorter list. The calling test goes on. The body bytes are left for the callers to compare.
  ASSERT_EQ(ours.fields.size(), theirs.fields.size());
  for (std::size_t i = 0; i < ours.fields.size(); ++i) {
    EXPECT_EQ(ours.fields[i].name, theirs.fields[i].name);
    EXPECT_EQ(ours.fields[i].offset, theirs.fields[i].offset);
    EXPECT_EQ(ours.fields[i].datatype, theirs.fields[i].datatype);
    EXPECT_EQ(ours.fields[i].count, theirs.fields[i].count);
  }
  EXPECT_EQ(ours.width, theirs.width);
  EXPECT_EQ(ours.height, theirs.height);
  EXPECT_EQ(ours.point_step, theirs.point_step);
  EXPECT_EQ(ours.is_dense, theirs.is_dense);
}

enum class Encoding { ascii, binary, compressed };

// Runs each test once per encoding of the same cloud.
class PclWrittenFileTest : public testing::TestWithParam<Encoding> {
 protected:
  // PCL's writer makes the file; PCL's reader and ours must then agree.
  void writeWithPcl(const std::string& file, const pcl::PCLPointCloud2& cloud) {
    pcl::PCDWriter writer;
    // A pose other than zero origin and identity rotation, so a reader that ignored the VIEWPOINT
    // line would be noticed. The four halves form a unit quaternion.
    const Eigen::Vector4f origin(1.0f, 2.0f, 3.0f, 0.0f);
    const Eigen::Quaternionf orientation(0.5f, 0.5f, 0.5f, 0.5f);
    switch (GetParam()) {
      case Encoding::ascii:
        // Eight digits can round a value, so the text need not give back the original cloud. The
        // tests therefore compare the two readers on the same file and not a reader with the
        // source. The fatal assertions are allowed because this function returns void.
        ASSERT_EQ(writer.writeASCII(file, cloud, origin, orientation, 8), 0);
        break;
      case Encoding::binary:
        ASSERT_EQ(writer.writeBinary(file, cloud, origin, orientation), 0);
        break;
      case Encoding::compressed:
        ASSERT_EQ(writer.writeBinaryCompressed(file, cloud, origin, orientation), 0);
        break;
    }
  }
};

TEST_P(PclWrittenFileTest, TypedCloudReadsLikePclReadsIt) {
  const ScratchFolder folder;
  const std::string file = folder.file("typed.pcd");
  pcl::PCLPointCloud2 blob;
  pcl::toPCLPointCloud2(randomCloud(500, 11), blob);
  writeWithPcl(file, blob);

  pcl::PCLPointCloud2 theirs;
  ASSERT_EQ(pcl::io::loadPCDFile(file, theirs), 0);
  const ReadResult ours = readWithOurs(file);
  ASSERT_EQ(ours.result, 0) << ours.console;
  expectSameFields(ours.cloud, theirs);
  // Compares raw bytes, which also covers anything between the fields and tells apart values that
  // compare equal, such as 0 and -0.
  EXPECT_EQ(ours.cloud.data, theirs.data);

  pcl::PointCloud<pcl::PointXYZRGBA> theirPoints;
  pcl::PointCloud<pcl::PointXYZRGBA> ourPoints;
  ASSERT_EQ(pcl::io::loadPCDFile(file, theirPoints), 0);
  pcl::ovio::PCDReader reader;
  // The typed overload takes its own path from file to points, so it is checked apart from the
  // generic read above.
  ASSERT_EQ(reader.read(file, ourPoints), 0);
  ASSERT_EQ(ourPoints.size(), theirPoints.size());
  for (std::size_t i = 0; i < ourPoints.size(); ++i) {
    // Twelve bytes are x, y and z. The fourth float of data is padding and is left out.
    EXPECT_EQ(std::memcmp(ourPoints[i].data, theirPoints[i].data, 12), 0) << "point " << i;
    EXPECT_EQ(ourPoints[i].rgba, theirPoints[i].rgba) << "point " << i;
  }
  EXPECT_EQ(ourPoints.sensor_origin_, theirPoints.sensor_origin_);
  EXPECT_TRUE(
      ourPoints.sensor_orientation_.coeffs().isApprox(theirPoints.sensor_orientation_.coeffs()));
}

// Brings in what the typed cloud lacks: integer and double fields, counts above 1 and odd offsets.
// An error in stepping from one element to the next would shift everything after it.
TEST_P(PclWrittenFileTest, MixedFieldTypesReadLikePclReadsThem) {
  const ScratchFolder folder;
  const std::string file = folder.file("mixed.pcd");
  writeWithPcl(file, mixedCloud(300, 5));

  pcl::PCLPointCloud2 theirs;
  ASSERT_EQ(pcl::io::loadPCDFile(file, theirs), 0);
  const ReadResult ours = readWithOurs(file);
  ASSERT_EQ(ours.result, 0) << ours.console;
  expectSameFields(ours.cloud, theirs);
  EXPECT_EQ(ours.cloud.data, theirs.data);
}

INSTANTIATE_TEST_SUITE_P(Encodings, PclWrittenFileTest,
                         testing::Values(Encoding::ascii, Encoding::binary, Encoding::compressed),
                         [](const testing::TestParamInfo<Encoding>& info) {
                           switch (info.param) {
                             case Encoding::ascii:
                               return "ascii";
                             case Encoding::binary:
                               return "binary";
                             // The compressed case falls under default so that the function
                             // returns a value on every path.
                             default:
                               return "binary_compressed";
                           }
                         });

TEST(PCDReaderTest, MissingFileAndEmptyNameAreNotFound) {
  const ScratchFolder folder;
  for (const std::string& name : {folder.file("absent.pcd"), std::string()}) {
    const ReadResult read = readWithOurs(name);
    EXPECT_EQ(read.result, -1);
    EXPECT_NE(read.console.find(readPrefix + "Could not find file '" + name + "'.\n"),
              std::string::npos)
        << read.console;
    pcl::PCLPointCloud2 cloud;
    ConsoleCapture console;
    // The free function must report the same failure. The capture keeps its messages out of the
    // test output.
    EXPECT_EQ(pcl::ovio::loadCloudFile(name, cloud), -1);
  }
}

// A binary_compressed file of our writer for 4 points, to be damaged by a test.
std::string compressedFile(const ScratchFolder& folder) {
  const std::string file = folder.file("node.pcd");
  pcl::PointCloud<pcl::PointXYZRGBA> cloud = randomCloud(4, 3);
  pcl::ovio::PCDWriter writer;
  // A nonfatal check, because gtest's fatal assertions cannot be used in a function that returns a
  // value.
  EXPECT_EQ(writer.writeBinaryCompressed(file, cloud), 0);
  return file;
}

// Gives the offset of the first body byte. There the file has a 4-byte compressed length, a 4-byte
// uncompressed length and then the LZF block, so the block starts at this position plus 8. The
// marker must be present: npos plus its length would wrap around to a small offset.
std::size_t bodyPosition(const std::string& bytes) {
  const std::string marker = "DATA binary_compressed\n";
  return bytes.find(marker) + marker.size();
}

// Overwrites four bytes in place, lowest byte first: 1000 becomes E8 03 00 00. The string must
// already reach to at + 3.
void putLittleEndian32(std::string& bytes, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(value >> (8 * i));
}

TEST(PCDReaderTest, UncompressedLengthLargerThanPointsWarnsAndUnpacksByTheHeader) {
  const ScratchFolder folder;
  const std::string file = compressedFile(folder);
  std::string bytes = readBytes(file);
  // The block holds 4 points; the header now claims 2.
  bytes.replace(bytes.find("WIDTH 4"), 7, "WIDTH 2");
  // Both replacements keep the length of the line, so the body stays where it was and its saved
  // lengths remain valid.
  bytes.replace(bytes.find("POINTS 4"), 8, "POINTS 2");
  writeBytes(file, bytes);
  const ReadResult read = readWithOurs(file);
  EXPECT_EQ(read.result, 0) << read.console;
  EXPECT_NE(read.console.find(readPrefix + "The estimated cloud.data size (32) is different than "
                                           "the saved uncompressed value (64)! Data corruption?\n"),
            std::string::npos)
      << read.console;
  // The buffer keeps the 4 x 16 = 64 bytes that the block unpacks to, though the header's 2 points
  // need just 32. Code that derives the number of points from data.size() would get it wrong here.
  EXPECT_EQ(read.cloud.data.size(), 64u);
  EXPECT_EQ(read.cloud.width, 2u);
}

// POINTS far beyond the file: 2^28 points of 16 bytes wrap to 0 in 32 bits.
class CorruptedPointsTest : public testing::TestWithParam<const char*> {};

TEST_P(CorruptedPointsTest, FailsBeforeAllocatingTheBody) {
  const ScratchFolder folder;
  const std::string file = folder.file("huge.pcd");
  // The 64 body bytes give each encoding something to read. For binary_compressed the first eight
  // of them are taken as two lengths of 16843009 each, far more than the file holds.
  writeBytes(file, std::string("FIELDS x y z w\nSIZE 4 4 4 4\nTYPE F F F F\nCOUNT 1 1 1 1\n"
                               "WIDTH 268435456\nHEIGHT 1\nPOINTS 268435456\nDATA ") +
                       GetParam() + "\n" + std::string(64, '\x01'));
  const ReadResult read = readWithOurs(file);
  EXPECT_EQ(read.result, -1);
  // Either message is accepted, because the encodings can notice the shortage at different checks.
  // What counts is that one of them stops the read.
  EXPECT_TRUE(read.console.find(smallerThanExpected) != std::string::npos ||
              read.console.find("is smaller than the estimated") != std::string::npos)
      << read.console;
}

INSTANTIATE_TEST_SUITE_P(Encodings, CorruptedPointsTest,
                         testing::Values("ascii", "binary", "binary_compressed"));

// A file past 2 GiB (sparse, so it costs no disk) whose length no 32-bit offset holds.
TEST(PCDReaderTest, FileOfThreeGibibytesReadsItsBlock) {
  const ScratchFolder folder;
  const std::string file = compressedFile(folder);
  // Grows the file to 3221225472 bytes with zeros behind the block, which is above the 2147483647
  // that a signed 32-bit offset can reach. The reader must take the block's length from the body
  // and not from the end of the file.
  std::filesystem::resize_file(file, std::uint64_t{3} << 30);
  pcl::PointCloud<pcl::PointXYZRGBA> cloud;
  pcl::ovio::PCDReader reader;
  ASSERT_EQ(reader.read(file, cloud), 0);
  // Must repeat the size and seed used in compressedFile, since the expected points are generated
  // again.
  const pcl::PointCloud<pcl::PointXYZRGBA> expected = randomCloud(4, 3);
  ASSERT_EQ(cloud.size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(std::memcmp(cloud[i].data, expected[i].data, 12), 0) << "point " << i;
    EXPECT_EQ(cloud[i].rgba, expected[i].rgba) << "point " << i;
  }
}

TEST(PCDReaderTest, InfinityBitsInABinaryBodyMakeTheCloudNonDense) {
  const ScratchFolder folder;
  const std::string header =
      "FIELDS x y\nSIZE 4 4\nTYPE F F\nCOUNT 1 1\nWIDTH 2\nHEIGHT 1\nPOINTS 2\nDATA binary\n";
  const float finite[4] = {1.0f, 2.0f, 3.0f, 4.0f};
  std::string body(reinterpret_cast<const char*>(finite), sizeof finite);
  writeBytes(folder.file("finite.pcd"), header + body);
  // The finite twin of the file shows that the flag changes because of the one replaced value and
  // nothing else.
  EXPECT_TRUE(readWithOurs(folder.file("finite.pcd")).cloud.is_dense);

  const std::uint32_t infinity = 0x7F800000u;
  // Byte 12 is y of the second point: 8 bytes for the first point and 4 for the second x. The bits
  // are positive infinity in IEEE single precision, with a full exponent and an empty fraction.
  std::memcpy(body.data() + 12, &infinity, 4);
  writeBytes(folder.file("infinite.pcd"), header + body);
  const ReadResult read = readWithOurs(folder.file("infinite.pcd"));
  EXPECT_EQ(read.result, 0) << read.console;
  EXPECT_FALSE(read.cloud.is_dense);
}

// Five points of 12 bytes. Tests add the body lines.
const std::string asciiHeader =
    "FIELDS x y z\nSIZE 4 4 4\nTYPE F F F\nCOUNT 1 1 1\nWIDTH 5\nHEIGHT 1\nPOINTS 5\nDATA ascii\n";

TEST(PCDReaderTest, AsciiShortLineCountsAsAPointWithZeroBytes) {
  const ScratchFolder folder;
  const std::string file = folder.file("short-line.pcd");
  // The second line is one number short. The message counts points from 1, so it speaks of point
  // number 2.
  writeBytes(file, asciiHeader + "1 2 3\n4 5\n7 8 9\n10 11 12\n13 14 15\n");
  const ReadResult read = readWithOurs(file);
  ASSERT_EQ(read.result, 0) << read.console;
  EXPECT_NE(read.console.find("[pcl::ovio::PCDReader::readBodyASCII] Possibly malformed PCD file: "
                              "point number 2 has 2 elements, but should have 3\n"),
            std::string::npos)
      << read.console;
  ASSERT_EQ(read.cloud.data.size(), 60u);
  float values[15];
  std::memcpy(values, read.cloud.data.data(), sizeof values);
  EXPECT_EQ(values[2], 3.0f);
  // The whole point is zero, not just the missing z: the 4 and 5 that were read are dropped. The
  // next line still fills the next point, so values[6] is 7 and nothing has shifted.
  EXPECT_EQ(values[3], 0.0f);
  EXPECT_EQ(values[5], 0.0f);
  EXPECT_EQ(values[6], 7.0f);
  EXPECT_EQ(values[14], 15.0f);
}

// A damaged file and the one error the reader prints for it; "%s" stands for the file's path.
struct DamagedFileCase {
  std::string name;
  // Creates the damaged file and returns its path. It runs inside the test, because the scratch
  // folder does not exist yet when the table is built.
  std::function<std::string(const ScratchFolder&)> write;
  std::string message;
};

// Found by gtest through the type's namespace. Without it a failing case would be printed as the
// raw bytes of the struct.
void PrintTo(const DamagedFileCase& row, std::ostream* out) {
  *out << row.name;
}

class DamagedFileTest : public testing::TestWithParam<DamagedFileCase> {};

TEST_P(DamagedFileTest, FailsWithOneError) {
  const ScratchFolder folder;
  const std::string file = GetParam().write(folder);
  std::string message = GetParam().message;
  // The path is known only once the file has been written, so it is put into the message here.
  // Rows without the mark are used as they are.
  if (const std::size_t at = message.find("%s"); at != std::string::npos) {
    message.replace(at, 2, file);
  }
  const ReadResult read = readWithOurs(file);
  EXPECT_EQ(read.result, -1);
  // Full equality, so a second message or a leading warning would fail the test too.
  EXPECT_EQ(read.console, message);
}

// Writes bytes as damaged.pcd.
std::function<std::string(const ScratchFolder&)> fileOf(std::string bytes) {
  // Captured by value, because the returned function lives in the table long after the parameter
  // is gone.
  return [bytes](const ScratchFolder& folder) {
    const std::string file = folder.file("damaged.pcd");
    writeBytes(file, bytes);
    return file;
  };
}

// Our writer's 4-point binary_compressed file, then damage applied to its bytes.
std::function<std::string(const ScratchFolder&)> compressedWith(
    std::function<void(std::string&)> damage) {
  // Starts from a valid file each time, so a row's damage is its sole defect.
  return [damage](const ScratchFolder& folder) {
    const std::string file = compressedFile(folder);
    std::string bytes = readBytes(file);
    damage(bytes);
    writeBytes(file, bytes);
    return file;
  };
}

// Each row fails at a different check. The padding row passes an explicit length of 13, since its
// body contains zero bytes that would end a plain C string. That body is valid: compressed length
// 5, uncompressed length 4, then a literal run holding the four bytes of 1.0f. The ASCII row with
// blank lines shows that they do not count as points: three are read, however many empty lines
// follow.
const std::vector<DamagedFileCase> damagedFiles{
    {"empty", fileOf(""), "[pcl::ovio::PCDReader::readHeader] File '%s' is empty.\n"},
    {"compressedLengthBeyondTheFile", compressedWith([](std::string& bytes) {
       // The length now claims 1000 bytes, more than are left in this small file.
       putLittleEndian32(bytes, bodyPosition(bytes), 1000);
     }),
     smallerThanExpected},
    {"uncompressedLengthBelowThePoints", compressedWith([](std::string& bytes) {
       // Eight points of 16 bytes need 128, while the block still says 64. Too little data is an
       // error, whereas too much just gives a warning, as the test with 2 points shows.
       bytes.replace(bytes.find("WIDTH 4"), 7, "WIDTH 8");
       bytes.replace(bytes.find("POINTS 4"), 8, "POINTS 8");
     }),
     readPrefix + "The saved uncompressed value (64) is smaller than the estimated cloud.data "
                  "size (128)! Data corruption?\n"},
    // A back reference before the start of the output.
    {"lzfReferenceBeforeTheStart",
     compressedWith([](std::string& bytes) { bytes[bodyPosition(bytes) + 8] = '\xFF'; }),
     readPrefix + "Size of decompressed lzf data (0) does not match value stored in PCD header "
                  "(64). Errno: 22\n"},
    {"compressedWithPaddingField",
     fileOf("FIELDS x _\nSIZE 4 4\nTYPE F F\nCOUNT 1 1\nWIDTH 1\nHEIGHT 1\nPOINTS 1\n"
            "DATA binary_compressed\n" +
            std::string("\x05\0\0\0\x04\0\0\0\x03\0\0\x80\x3f", 13)),
     readPrefix + "Binary compressed files with padding fields (\"_\") are not supported!\n"},
    {"binaryBodyOneByteShort",
     [](const ScratchFolder& folder) {
       const std::string file = folder.file("short.pcd");
       pcl::PCDWriter writer;
       EXPECT_EQ(writer.writeBinary(file, randomCloud(10, 1)), 0);
       std::string bytes = readBytes(file);
       // One missing byte in the last point is enough to refuse the file; no shortened cloud is
       // accepted.
       bytes.resize(bytes.size() - 1);
       writeBytes(file, bytes);
       return file;
     },
     smallerThanExpected},
    {"asciiBodyEndingAfterThreeOfFive", fileOf(asciiHeader + "1 2 3\n4 5 6\n7 8 9\n\n\n\n\n\n\n"),
     readPrefix + "Number of points read (3) is different than expected (5)\n"},
    // One field of 536870911 floats: each point would take 2 GiB, the file has 142 bytes.
    {"asciiPointsWiderThanTheFile",
     fileOf("# .PCD v0.7\nVERSION 0.7\nFIELDS x\nSIZE 4\nTYPE F\nCOUNT 536870911\nWIDTH 2\n"
            "HEIGHT 1\nVIEWPOINT 0 0 0 1 0 0 0\nPOINTS 2\nDATA ascii\n1 2 3 4 5 6 7 8\n1\n"),
     smallerThanExpected},
};

INSTANTIATE_TEST_SUITE_P(Damage, DamagedFileTest, testing::ValuesIn(damagedFiles),
                         [](const testing::TestParamInfo<DamagedFileCase>& info) {
                           return info.param.name;
                         });

// A single word of an ASCII body and the field it is read into. size and type are pasted into the
// header as text.
struct AsciiElementCase {
  std::string name;
  std::string size;
  std::string type;
  std::string word;
  double expected;  // the element read back, widened to double; NaN for NaN
  // Expected is_dense. A word that reads as NaN clears it even for integer fields, which cannot
  // store a NaN.
  bool dense;
};

class AsciiElementTest : public testing::TestWithParam<AsciiElementCase> {};

// Reads the first field of the first point, so the cloud must hold at least one element. One-byte
// types are read directly, the wider ones through the lambda below.
double elementAsDouble(const pcl::PCLPointCloud2& cloud) {
  const std::uint8_t* element = cloud.data.data();
  switch (cloud.fields.front().datatype) {
    case pcl::PCLPointField::INT8:
      return *reinterpret_cast<const std::int8_t*>(element);
    case pcl::PCLPointField::UINT8:
      return *element;
    case pcl::PCLPointField::BOOL:
      return *element;
    default:
      break;
  }
  // The argument serves for its type alone: its bytes are overwritten by the copy, which works at
  // any alignment. Widening a 64-bit integer to double can round.
  const auto read = [element](auto value) {
    std::memcpy(&value, element, sizeof value);
    return static_cast<double>(value);
  };
  switch (cloud.fields.front().datatype) {
    case pcl::PCLPointField::INT16:
      return read(std::int16_t{});
    case pcl::PCLPointField::UINT16:
      return read(std::uint16_t{});
    case pcl::PCLPointField::INT32:
      return read(std::int32_t{});
    case pcl::PCLPointField::UINT32:
      return read(std::uint32_t{});
    case pcl::PCLPointField::INT64:
      return read(std::int64_t{});
    case pcl::PCLPointField::UINT64:
      return read(std::uint64_t{});
    case pcl::PCLPointField::FLOAT32:
      return read(float{});
    default:
      return read(double{});
  }
}

TEST_P(AsciiElementTest, ConvertsTheWord) {
  const AsciiElementCase& row = GetParam();
  const ScratchFolder folder;
  const std::string file = folder.file("element.pcd");
  // The header leaves out WIDTH and HEIGHT and relies on POINTS to give one row of one point.
  writeBytes(file, "FIELDS v\nSIZE " + row.size + "\nTYPE " + row.type +
                       "\nCOUNT 1\nPOINTS 1\nDATA ascii\n" + row.word + "\n");
  const ReadResult read = readWithOurs(file);
  ASSERT_EQ(read.result, 0) << read.console;
  const double value = elementAsDouble(read.cloud);
  // NaN is unequal to itself, so EXPECT_EQ could not succeed for it.
  if (std::isnan(row.expected)) {
    EXPECT_TRUE(std::isnan(value)) << value;
  } else {
    // For the largest unsigned 64-bit value both sides round to 2^64, so they compare equal.
    EXPECT_EQ(value, row.expected);
  }
  EXPECT_EQ(static_cast<bool>(read.cloud.is_dense), row.dense);
}

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();

// The rows show how the types differ outside their range. A signed byte keeps the low eight bits,
// 300 - 256 = 44, while 16-, 32- and 64-bit integers stop at their limit, such as 70000 to 32767.
// Integer parsing ends at the first character that is no digit, so 1e30 gives 1 and 3.7 gives 3.
// NaN becomes 0 in integer and boolean fields and clears the dense flag. A float too large for its
// type becomes infinity and clears it as well.
const AsciiElementCase asciiElementCases[] = {
    {"FloatNanLowerCase", "4", "F", "nan", nan, false},
    {"FloatNanMixedCase", "4", "F", "NaN", nan, false},
    {"DoubleNanUpperCase", "8", "F", "NAN", nan, false},
    {"FloatBeyondItsRange", "4", "F", "1e39", infinity, false},
    {"FloatPlainValue", "4", "F", "-2.5", -2.5, true},
    {"ByteKeepsLowBits", "1", "I", "300", 44, true},
    {"UnsignedByteNan", "1", "U", "nan", 0, false},
    {"ShortSaturatesHigh", "2", "I", "70000", 32767, true},
    {"ShortSaturatesLow", "2", "I", "-70000", -32768, true},
    {"UnsignedShortNegative", "2", "U", "-1", 0, true},
    {"IntNan", "4", "I", "nan", 0, false},
    {"IntBeyondItsRange", "4", "I", "99999999999", 2147483647, true},
    {"IntStopsAtTheExponent", "4", "I", "1e30", 1, true},
    {"IntStopsAtThePoint", "4", "I", "3.7", 3, true},
    {"UnsignedIntBeyondItsRange", "4", "U", "4294967296", 4294967295.0, true},
    {"LongBeyondItsRange", "8", "I", "-99999999999999999999", -9223372036854775808.0, true},
    {"UnsignedLongBeyondItsRange", "8", "U", "99999999999999999999", 18446744073709551615.0, true},
    {"BooleanOne", "1", "B", "1", 1, true},
    {"BooleanTwo", "1", "B", "2", 1, true},
    {"BooleanNan", "1", "B", "nan", 0, false},
};

INSTANTIATE_TEST_SUITE_P(Types, AsciiElementTest, testing::ValuesIn(asciiElementCases),
                         [](const testing::TestParamInfo<AsciiElementCase>& info) {
                           return info.param.name;
                         });

// The WIDTH line comes while x still counts 4 elements (a row of 56 bytes); the COUNT line after
// it makes points of 16 bytes, and the body holds its two rows without a gap.
TEST(PCDReaderTest, TypedReadTakesRowsAsTheBodyLaysThemOut) {
  const ScratchFolder folder;
  const std::string file = folder.file("organized.pcd");
  float values[16];
  // Sixteen different values, so an element taken from the wrong place cannot match by chance.
  for (int i = 0; i < 16; ++i) values[i] = static_cast<float>(i) + 0.5f;
  writeBytes(file,
             "FIELDS x y z rgba\nSIZE 4 4 4 4\nTYPE F F F U\nCOUNT 4 1 1 1\nWIDTH 2\n"
             "COUNT 1 1 1 1\nHEIGHT 2\nPOINTS 4\nDATA binary\n" +
                 std::string(reinterpret_cast<const char*>(values), sizeof values));
  pcl::PointCloud<pcl::PointXYZRGBA> cloud;
  pcl::ovio::PCDReader reader;
  ASSERT_EQ(reader.read(file, cloud), 0);
  ASSERT_EQ(cloud.size(), 4u);
  for (std::size_t p = 0; p < 4; ++p) {
    // The second row starts at byte 2 x 16 = 32, which is values[8] for point 2. Using the 56
    // bytes computed at the WIDTH line would land on values[14].
    EXPECT_EQ(cloud[p].x, values[4 * p]) << "point " << p;
    EXPECT_EQ(cloud[p].y, values[4 * p + 1]) << "point " << p;
    EXPECT_EQ(cloud[p].z, values[4 * p + 2]) << "point " << p;
  }
}

// The FIELDS line after POINTS leaves no field: a thousand points that take no byte of the file,
// each of which would become a typed point of 32 bytes.
TEST(PCDReaderTest, TypedReadRefusesPointsWithoutBytes) {
  const ScratchFolder folder;
  const std::string file = folder.file("no-fields.pcd");
  writeBytes(file,
             "FIELDS x y z rgba\nSIZE 4 4 4 4\nTYPE F F F U\nCOUNT 1 1 1 1\nWIDTH 1000\n"
             "HEIGHT 1\nPOINTS 1000\nFIELDS\nDATA binary\n");
  pcl::PointCloud<pcl::PointXYZRGBA> cloud;
  pcl::ovio::PCDReader reader;
  ConsoleCapture console;
  EXPECT_EQ(reader.read(file, cloud), -1);
  const std::string text = console.text();
  // The count of bytes cannot limit such a cloud, because zero bytes per point fit into any file.
  // The refusal needs its own check and its own message.
  EXPECT_NE(text.find(readPrefix + "The 1000 points of " + file + " have no bytes!\n"),
            std::string::npos)
      << text;
  EXPECT_TRUE(cloud.empty());
}

// An unknown line ends the header before WIDTH and POINTS: a valid cloud without points, whose
// typed read must not touch a first point.
TEST(PCDReaderTest, TypedReadOfNoPointsGivesAnEmptyCloud) {
  const ScratchFolder folder;
  const std::string file = folder.file("no-points.pcd");
  writeBytes(file, "FIELDS x y z\nSIZE 4 4 4\nTYPE F F F\nONCT 1 1 1\nWIDTH 2\nPOINTS 2\n1 2 3\n");
  // Starts with three points, so an empty cloud afterwards shows that the read replaced the old
  // content.
  pcl::PointCloud<pcl::PointXYZRGBA> cloud = randomCloud(3, 1);
  pcl::ovio::PCDReader reader;
  ASSERT_EQ(reader.read(file, cloud), 0);
  EXPECT_TRUE(cloud.empty());
  EXPECT_EQ(cloud.width, 0u);
  EXPECT_EQ(cloud.height, 1u);
}

TEST(PCDReaderTest, HeaderReadOfAHugeCloudAllocatesNothing) {
  const ScratchFolder folder;
  const std::string file = folder.file("huge-header.pcd");
  writeBytes(file,
             "FIELDS x y z rgba\nSIZE 4 4 4 4\nTYPE F F F U\nCOUNT 1 1 1 1\nWIDTH 1000000\n"
             "HEIGHT 1000000\nPOINTS 1000000000000\nDATA binary_compressed\n" +
                 std::string(8, '\0'));
  pcl::PCLPointCloud2 cloud;
  Eigen::Vector4f origin;
  Eigen::Quaternionf orientation;
  int version = 0;
  int encoding = 0;
  std::uint64_t dataIndex = 0;
  pcl::ovio::PCDReader reader;
  ASSERT_EQ(reader.readHeader(file, cloud, origin, orientation, version, encoding, dataIndex), 0);
  // One factor is widened first, because 10^12 does not fit into 32 bits. At 16 bytes a point the
  // body would take 16 TB, so allocating it from the header could not go unnoticed.
  EXPECT_EQ(std::uint64_t{cloud.width} * cloud.height, 1000000000000u);
  EXPECT_TRUE(cloud.data.empty());
  // The full read of the same file has to fail, since eight zero bytes cannot supply these points.
  EXPECT_EQ(readWithOurs(file).result, -1);
}

// A binary_compressed file of `points` zero points with the given fields: one literal and then
// LZF's longest back references, 88 times smaller than the points.
std::string zeroPointsFile(const std::string& fields, std::uint64_t points,
                           std::uint32_t pointBytes, std::uint64_t extraBytes = 0) {
  // extraBytes makes the block larger than the points need, which lets a small cloud carry a huge
  // saved size. The total must be at least 1, as the loop starts from bytes - 1.
  const std::uint64_t bytes = points * pointBytes + extraBytes;
  // A control byte of 0 announces one literal byte, and the second 0 is that byte. The back
  // references need it as their source.
  std::string body(2, '\0');
  for (std::uint64_t left = bytes - 1; left > 0;) {
    // 264 is the longest match LZF can express. It takes three bytes, which gives the ratio of 88.
    const std::uint64_t length = std::min<std::uint64_t>(left, 264);
    if (length >= 9) {
      // The long form: three high bits set, then the length minus 9, then a low offset of 0, which
      // means one byte back. Length 264 stores 255. Copying from one byte back repeats the zero
      // just written.
      body += {'\xE0', static_cast<char>(length - 9), '\0'};
    } else if (length >= 3) {
      // The short form keeps the length minus 2 in the three high bits, so it covers 3 to 8:
      // length 3 gives 0x20 and length 8 gives 0xC0.
      body += {static_cast<char>((length - 2) << 5), '\0'};
    } else {
      // One or two bytes are too few for a match, so each becomes a one-byte literal, written as a
      // pair of zeros.
      body += std::string(2 * length, '\0');
    }
    left -= length;
  }
  // Writes the low 32 bits, lowest byte first, as the two lengths before the block need it.
  const auto le32 = [](std::uint64_t value) {
    std::string word(4, '\0');
    for (int i = 0; i < 4; ++i) word[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    return word;
  };
  return fields + "WIDTH " + std::to_string(points) + "\nHEIGHT 1\nPOINTS " +
         std::to_string(points) + "\nDATA binary_compressed\n" + le32(body.size()) + le32(bytes) +
         body;
}

TEST(PCDReaderTest, AReadAboveTheCallersLimitIsRefusedBeforeItAllocates) {
  const std::string oneByte = "FIELDS x\nSIZE 1\nTYPE U\nCOUNT 1\n";
  const std::string xyzRgba = "FIELDS x y z rgba\nSIZE 4 4 4 4\nTYPE F F F U\nCOUNT 1 1 1 1\n";
  constexpr std::uint64_t limit = std::uint64_t{256} << 20;
  struct Case {
    const char* name;
    std::string content;
    std::uint64_t limit;
    int result;
  };
  // A typed point takes 32 bytes in memory, whatever its size in the file. So 1000 points need
  // 32000 bytes: a limit of exactly that passes and 31999 fails. In the huge block row the ten
  // points fit easily, and it is the saved size of 268435616 bytes that exceeds the limit of
  // 268435456.
  const Case cases[] = {
      // 909 KB asking for 2.5 GB of typed points, 3.6 MB for 640 MB.
      {"80 M one-byte points", zeroPointsFile(oneByte, 80'000'000, 1), limit, -1},
      {"20 M x y z rgba points", zeroPointsFile(xyzRgba, 20'000'000, 16), limit, -1},
      // A few points whose saved uncompressed size asks for far more.
      {"a small cloud's huge block", zeroPointsFile(xyzRgba, 10, 16, limit), limit, -1},
      {"typed points at the limit", zeroPointsFile(xyzRgba, 1000, 16), 32'000, 0},
      {"typed points over the limit", zeroPointsFile(xyzRgba, 1000, 16), 31'999, -1},
      {"the default takes large clouds", zeroPointsFile(xyzRgba, 1'000'000, 16),
       pcl::ovio::PCDReader::defaultMaxCloudBytes, 0},
  };
  const ScratchFolder folder;
  for (const Case& c : cases) {
    const std::string file = folder.file("zeros.pcd");
    writeBytes(file, c.content);
    pcl::ovio::PCDReader reader;
    // Set before the read, which checks against it.
    reader.setMaxCloudBytes(c.limit);
    pcl::PointCloud<pcl::PointXYZRGBA> cloud;
    ConsoleCapture console;
    EXPECT_EQ(reader.read(file, cloud), c.result) << c.name;
    // The accepted rows have nothing more to check; the message below belongs to refusals.
    if (c.result == 0) continue;
    EXPECT_TRUE(cloud.empty()) << c.name;
    EXPECT_NE(console.text().find("more than a read may allocate"), std::string::npos)
        << c.name << ": " << console.text();
  }
}

struct LargeTypedCase {
  std::string name;
  // The one point with a non-finite coordinate on that axis, if any.
  std::optional<std::size_t> nonFinitePoint;
  // Index into the point's data: 0 for x, 1 for y, 2 for z. It and value have no effect when no
  // point is given.
  int axis;
  float value;
};

class LargeTypedReadTest : public testing::TestWithParam<LargeTypedCase> {};

// A cloud large enough to be laid out on several threads, organized in rows, written by PCL:
// every point, the rows and the density as PCL's own typed read gives them.
TEST_P(LargeTypedReadTest, ReadsLikePclReadsIt) {
  const ScratchFolder folder;
  const std::string file = folder.file("large.pcd");
  pcl::PointCloud<pcl::PointXYZRGBA> cloud = randomCloud(600000, 17);
  // 1200 x 500 must equal the 600000 points, or width and height would no longer describe the
  // cloud.
  cloud.width = 1200;
  cloud.height = 500;
  if (const auto point = GetParam().nonFinitePoint) {
    cloud[*point].data[GetParam().axis] = GetParam().value;
  }
  ASSERT_EQ(pcl::io::savePCDFileBinaryCompressed(file, cloud), 0);

  pcl::PointCloud<pcl::PointXYZRGBA> theirs;
  ASSERT_EQ(pcl::io::loadPCDFile(file, theirs), 0);
  pcl::PointCloud<pcl::PointXYZRGBA> ours;
  pcl::ovio::PCDReader reader;
  ASSERT_EQ(reader.read(file, ours), 0);
  ASSERT_EQ(ours.size(), theirs.size());
  EXPECT_EQ(ours.width, theirs.width);
  EXPECT_EQ(ours.height, theirs.height);
  EXPECT_EQ(ours.is_dense, theirs.is_dense);
  // The odd point lies at the very start, in the middle or at the very end, so the result of every
  // part of the work has to reach the flag. Losing the finding of one thread would leave the cloud
  // marked dense.
  EXPECT_EQ(ours.is_dense, !GetParam().nonFinitePoint.has_value());
  std::size_t differing = 0;
  for (std::size_t i = 0; i < ours.size(); ++i) {
    // Compares 16 bytes, so the fourth float that pads the coordinates must match PCL's as well.
    if (std::memcmp(ours[i].data, theirs[i].data, 16) != 0 || ours[i].rgba != theirs[i].rgba) {
      ADD_FAILURE() << "point " << i;
      // Ten reports are enough to show a pattern; a shifted layout would otherwise print up to
      // 600000.
      if (++differing == 10) break;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Clouds, LargeTypedReadTest,
                         testing::Values(LargeTypedCase{"finite", std::nullopt, 0, 0.0f},
                                         LargeTypedCase{"nanXAtTheStart", 0, 0, std::nanf("")},
                                         LargeTypedCase{"infinityYInTheMiddle", 299999, 1,
                                                        std::numeric_limits<float>::infinity()},
                                         LargeTypedCase{"nanZAtTheEnd", 599999, 2, std::nanf("")}),
                         [](const auto& info) { return info.param.name; });

// A typed read that fails on the block leaves the caller's points as they were.
TEST(PCDReaderTest, TypedReadOfADamagedBlockKeepsTheCloud) {
  const ScratchFolder folder;
  const std::string file = compressedFile(folder);
  std::string bytes = readBytes(file);
  // The byte after the two lengths is the first control byte of the block. 0xFF makes it a back
  // reference while nothing has been unpacked yet, so decompression fails at once with 0 bytes.
  bytes[bodyPosition(bytes) + 8] = '\xFF';
  writeBytes(file, bytes);
  pcl::PointCloud<pcl::PointXYZRGBA> cloud = randomCloud(3, 9);
  // A copy made before the read, because the test compares the same object with its earlier
  // content.
  const pcl::PointCloud<pcl::PointXYZRGBA> before = cloud;
  pcl::ovio::PCDReader reader;
  ConsoleCapture console;
  EXPECT_EQ(reader.read(file, cloud), -1);
  EXPECT_EQ(console.text(), readPrefix +
                                "Size of decompressed lzf data (0) does not match value stored in "
                                "PCD header (64). Errno: 22\n");
  // The sizes must agree first, since the loop indexes both clouds.
  ASSERT_EQ(cloud.size(), before.size());
  for (std::size_t i = 0; i < cloud.size(); ++i) {
    EXPECT_EQ(std::memcmp(cloud[i].data, before[i].data, 16), 0) << "point " << i;
  }
}

}  // namespace
