// The PCD writer: exact bytes, LZF blocks decoded by liblzf, files read back by PCL and by
// pcl_convert_pcd_ascii_binary, and failures that must leave the old file in place.
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <sstream>
#include <string>

#include <gtest/gtest.h>
#include <liblzf/lzf.h>
#include <pcl/exceptions.h>
#include <pcl/io/pcd_io.h>

#include "ChildProcess.h"
#include "ConsoleCapture.h"
#include "ScratchFolder.h"
#include "pcd/PCDReader.h"
#include "pcd/PCDWriter.h"

namespace {

namespace fs = std::filesystem;
using ravlo::test::ConsoleCapture;
using ravlo::test::readBytes;
using ravlo::test::ScratchFolder;
using ravlo::test::writeBytes;

// Expected in front of every message checked here, both in the console text and in the text of a
// thrown IOException.
const std::string writePrefix = "[pcl::ovio::PCDWriter::writeBinaryCompressed] ";

pcl::PointXYZRGBA point(float x, float y, float z, std::uint32_t rgba) {
  pcl::PointXYZRGBA p;
  p.x = x;
  p.y = y;
  p.z = z;
  p.rgba = rgba;
  return p;
}

// Expected header for a cloud with the default pose: origin 0 0 0 and the identity quaternion,
// written w first. The three counts are separate arguments so that an empty cloud can be described
// as well. The text ends with the newline after the DATA line, so its length is also the offset of
// the first size word.
std::string typedHeader(std::uint64_t width, std::uint64_t height, std::uint64_t points) {
  return "# .PCD v0.7 - Point Cloud Data file format\nVERSION 0.7\nFIELDS x y z rgba\n"
         "SIZE 4 4 4 4\nTYPE F F F U\nCOUNT 1 1 1 1\nWIDTH " +
         std::to_string(width) + "\nHEIGHT " + std::to_string(height) +
         "\nVIEWPOINT 0 0 0 1 0 0 0\nPOINTS " + std::to_string(points) +
         "\nDATA binary_compressed\n";
}

// Builds the number from the highest byte down: 20 00 00 00 in hex gives 32. The cast to an
// unsigned byte matters where char is signed, since a byte of 0x80 or more would otherwise spread
// ones over the upper bits. Four bytes must exist from `at` onwards.
std::uint32_t littleEndian32(const std::string& bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<std::uint8_t>(bytes[at + i]);
  return value;
}

// Points on a quarter grid and whole colours, so a text round trip keeps every bit.
pcl::PointCloud<pcl::PointXYZRGBA> gridCloud(int size) {
  pcl::PointCloud<pcl::PointXYZRGBA> cloud;
  for (int i = 0; i < size; ++i) {
    // Point 2, for example, is (0.5, -3, 98) with colour 0xFF0007A2. The minus applies to the
    // integer, so point 0 gets a plain +0.0 for y. For big clouds the unsigned colour sum runs
    // into the top byte and wraps, which is well defined.
    cloud.push_back(point(i * 0.25f, -i * 1.5f, 100.0f - i, 0xFF000000u + 977u * i));
  }
  return cloud;
}

void expectSamePoints(const pcl::PointCloud<pcl::PointXYZRGBA>& actual,
                      const pcl::PointCloud<pcl::PointXYZRGBA>& expected) {
  // The loop indexes both clouds by the size of one, so unequal sizes have to stop here. ASSERT
  // leaves only this helper; the calling test continues, already marked as failed.
  ASSERT_EQ(actual.size(), expected.size());
  for (std::size_t i = 0; i < actual.size(); ++i) {
    // Compares the 12 bytes of x, y and z and leaves out the fourth float, which is padding.
    // Comparing bytes lets a NaN match itself, which == would deny, and tells -0.0 from +0.0.
    EXPECT_EQ(std::memcmp(actual[i].data, expected[i].data, 12), 0) << "point " << i;
    EXPECT_EQ(actual[i].rgba, expected[i].rgba) << "point " << i;
  }
}

TEST(PCDWriterTest, TwoPointsGiveTheHeaderAndTheFourPlanes) {
  const ScratchFolder folder;
  const std::string file = folder.file("two.pcd");
  pcl::PointCloud<pcl::PointXYZRGBA> cloud;
  cloud.push_back(point(1, 2, 3, 0xAABBCCDDu));
  cloud.push_back(point(4, 5, 6, 0x11223344u));
  pcl::ovio::PCDWriter writer;
  ASSERT_EQ(writer.writeBinaryCompressed(file, cloud), 0);

  const std::string bytes = readBytes(file);
  const std::string header = typedHeader(2, 1, 2);
  ASSERT_EQ(bytes.substr(0, header.size()), header);
  // Two 32-bit words follow the header: the compressed size, then the uncompressed one, here 2
  // points of 16 bytes = 32.
  const std::uint32_t compressed = littleEndian32(bytes, header.size());
  ASSERT_EQ(littleEndian32(bytes, header.size() + 4), 32u);
  // Nothing may follow the block. The check also proves that the compressed bytes handed to liblzf
  // below all lie inside the string.
  ASSERT_EQ(bytes.size(), header.size() + 8 + compressed);

  std::uint8_t planes[32];
  // Returns the number of bytes unpacked, or 0 on error, so 32 means that the planes are
  // completely filled.
  ASSERT_EQ(lzf_decompress(bytes.data() + header.size() + 8, compressed, planes, sizeof planes),
            32u);
  float reals[6];
  // The values are grouped by field, not by point: both x, then both y, then both z. Points (1, 2,
  // 3) and (4, 5, 6) become 1 4 2 5 3 6.
  std::memcpy(reals, planes, sizeof reals);
  EXPECT_EQ(reals[0], 1.0f);
  EXPECT_EQ(reals[1], 4.0f);
  EXPECT_EQ(reals[2], 2.0f);
  EXPECT_EQ(reals[3], 5.0f);
  EXPECT_EQ(reals[4], 3.0f);
  EXPECT_EQ(reals[5], 6.0f);
  std::uint32_t colours[2];
  // The colours start after three planes of 2 x 4 bytes, at byte 24.
  std::memcpy(colours, planes + 24, sizeof colours);
  EXPECT_EQ(colours[0], 0xAABBCCDDu);
  EXPECT_EQ(colours[1], 0x11223344u);
}

TEST(PCDWriterTest, EmptyCloudIsTheHeaderAndEightZeroBytes) {
  const ScratchFolder folder;
  const std::string file = folder.file("empty.pcd");
  pcl::PointCloud<pcl::PointXYZRGBA> cloud;
  cloud.width = 0;
  cloud.height = 0;
  pcl::ovio::PCDWriter writer;
  ConsoleCapture console;
  // An empty cloud brings a warning but still counts as a success, and the file is written.
  ASSERT_EQ(writer.writeBinaryCompressed(file, cloud), 0);
  EXPECT_NE(console.text().find(writePrefix + "Input point cloud has no data!\n"),
            std::string::npos);
  // Both size words are zero and no compressed block follows them.
  EXPECT_EQ(readBytes(file), typedHeader(0, 0, 0) + std::string(8, '\0'));

  pcl::PCLPointCloud2 read;
  ConsoleCapture quiet;
  ASSERT_EQ(pcl::ovio::loadCloudFile(file, read), 0);
  // The field list comes from the header, so it survives even though there are no points.
  EXPECT_EQ(read.fields.size(), 4u);
  EXPECT_EQ(read.width, 0u);
  EXPECT_EQ(read.height, 0u);
  EXPECT_TRUE(read.data.empty());
}

TEST(PCDWriterTest, PclReadsOurFileBitForBit) {
  const ScratchFolder folder;
  const std::string file = folder.file("pcl.pcd");
  pcl::PointCloud<pcl::PointXYZRGBA> cloud;
  for (int i = 0; i < 5000; ++i) {
    // Large, tiny and fractional coordinates together with colours that wrap through 32 bits, so
    // an error in any byte of a plane is likely to show.
    cloud.push_back(point(std::sin(i * 0.01f) * 1e4f, i * 1e-7f, -std::cos(i * 0.3f),
                          0x9E3779B9u * static_cast<std::uint32_t>(i)));
  }
  cloud[7].x = std::numeric_limits<float>::quiet_NaN();
  cloud[8].y = std::numeric_limits<float>::infinity();
  // Only the first three origin values go into VIEWPOINT, followed by the quaternion as w x y z;
  // the single negative value, y, would give a wrong order away. 1234567 is printed with six
  // significant digits as 1.23457e+06, so the pose is checked as header text and not against the
  // cloud read back.
  cloud.sensor_origin_ = Eigen::Vector4f(0.25f, 1234567.0f, -1.5f, 0.0f);
  cloud.sensor_orientation_ = Eigen::Quaternionf(0.5f, 0.5f, -0.5f, 0.5f);
  pcl::ovio::PCDWriter writer;
  ASSERT_EQ(writer.writeBinaryCompressed(file, cloud), 0);
  EXPECT_NE(readBytes(file).find("\nVIEWPOINT 0.25 1.23457e+06 -1.5 0.5 0.5 -0.5 0.5\n"),
            std::string::npos);

  pcl::PointCloud<pcl::PointXYZRGBA> theirs;
  ASSERT_EQ(pcl::io::loadPCDFile(file, theirs), 0);
  expectSamePoints(theirs, cloud);
}

TEST(PCDWriterTest, PclConvertTurnsOurFileIntoAsciiWithTheSamePoints) {
  const ScratchFolder folder;
  const std::string ours = folder.file("node.pcd");
  const std::string ascii = folder.file("node-ascii.pcd");
  const pcl::PointCloud<pcl::PointXYZRGBA> cloud = gridCloud(300);
  pcl::ovio::PCDWriter writer;
  ASSERT_EQ(writer.writeBinaryCompressed(ours, cloud), 0);
  // The arguments "0" and "9" ask for ASCII output with nine significant digits, enough to restore
  // any float exactly.
  ASSERT_EQ(ravlo::test::runProgram({"pcl_convert_pcd_ascii_binary", ours, ascii, "0", "9"}), 0);
  // Makes sure the converter really produced text; otherwise the read below would not test the
  // ASCII path.
  ASSERT_NE(readBytes(ascii).find("DATA ascii\n"), std::string::npos);

  pcl::PointCloud<pcl::PointXYZRGBA> back;
  pcl::ovio::PCDReader reader;
  ASSERT_EQ(reader.read(ascii, back), 0);
  expectSamePoints(back, cloud);
}

TEST(PCDWriterTest, GenericCloudRoundTripsThroughOurReaderAndPcl) {
  const ScratchFolder folder;
  const std::string file = folder.file("generic.pcd");
  pcl::PCLPointCloud2 cloud;
  pcl::toPCLPointCloud2(gridCloud(64), cloud);
  pcl::ovio::PCDWriter writer;
  ASSERT_EQ(writer.writeBinaryCompressed(file, cloud), 0);

  pcl::PCLPointCloud2 ours;
  ASSERT_EQ(pcl::ovio::loadCloudFile(file, ours), 0);
  pcl::PCLPointCloud2 theirs;
  ASSERT_EQ(pcl::io::loadPCDFile(file, theirs), 0);
  EXPECT_EQ(ours.data, theirs.data);
  // PCL lays the typed point out with padding; the file and both readers keep only the 16 bytes.
  ASSERT_EQ(ours.point_step, 16u);
  // Width alone is the number of points, because a cloud filled by push_back has height 1.
  for (std::uint32_t p = 0; p < cloud.width; ++p) {
    EXPECT_EQ(std::memcmp(ours.data.data() + p * 16, cloud.data.data() + p * cloud.point_step, 12),
              0);
    // The colour sits at byte 16 of the in-memory point, behind the padding float, but at byte 12
    // of the packed one.
    EXPECT_EQ(std::memcmp(ours.data.data() + p * 16 + 12,
                          cloud.data.data() + p * cloud.point_step + 16, 4),
              0);
  }
}

// More points than one block of the plane split and fields of 1, 2, 8 and 3 x 4 bytes with a
// padding byte between them: PCL reads back every field of every point.
TEST(PCDWriterTest, GenericCloudOfManyPointsAndOddFieldsComesBackWhole) {
  const ScratchFolder folder;
  const std::string file = folder.file("odd.pcd");
  pcl::PCLPointCloud2 cloud;
  const auto field = [](const char* name, std::uint32_t offset, std::uint8_t type,
                        std::uint32_t count) {
    pcl::PCLPointField made;
    made.name = name;
    made.offset = offset;
    made.datatype = type;
    made.count = count;
    return made;
  };
  // The fields take bytes 0, 2-3, 4-11 and 12-23 of a 24-byte point; byte 1 belongs to none of
  // them.
  cloud.fields = {field("a", 0, pcl::PCLPointField::UINT8, 1),
                  field("b", 2, pcl::PCLPointField::INT16, 1),
                  field("c", 4, pcl::PCLPointField::FLOAT64, 1),
                  field("d", 12, pcl::PCLPointField::FLOAT32, 3)};
  cloud.point_step = 24;
  cloud.width = 5003;
  cloud.height = 1;
  cloud.row_step = cloud.point_step * cloud.width;
  cloud.data.resize(cloud.row_step);
  for (std::size_t i = 0; i < cloud.data.size(); ++i) {
    // A repeatable pattern that also fills the padding: byte 1 becomes 187, so a padding byte
    // copied by mistake would shift visible data. Some floats may turn out as NaN, hence the byte
    // comparison below.
    cloud.data[i] = static_cast<std::uint8_t>(i * 2654435761u >> 13);
  }
  pcl::ovio::PCDWriter writer;
  ASSERT_EQ(writer.writeBinaryCompressed(file, cloud), 0);

  pcl::PCLPointCloud2 theirs;
  ASSERT_EQ(pcl::io::loadPCDFile(file, theirs), 0);
  ASSERT_EQ(theirs.width, cloud.width);
  // 1 + 2 + 8 + 12 bytes: the padding byte is not stored.
  ASSERT_EQ(theirs.point_step, 23u);
  for (std::uint32_t p = 0; p < cloud.width; ++p) {
    const std::uint8_t* mine = cloud.data.data() + p * 24;
    const std::uint8_t* read = theirs.data.data() + p * 23;
    EXPECT_EQ(read[0], mine[0]) << "point " << p;
    // From "b" on the fields are contiguous on both sides, 2 + 8 + 12 = 22 bytes, but start one
    // byte earlier in the packed point.
    EXPECT_EQ(std::memcmp(read + 1, mine + 2, 22), 0) << "point " << p;
  }
}

TEST(PCDWriterTest, GenericCloudWithoutFieldsRaisesAndCreatesNoFile) {
  const ScratchFolder folder;
  const std::string file = folder.file("nofields.pcd");
  pcl::PCLPointCloud2 cloud;
  pcl::ovio::PCDWriter writer;
  ConsoleCapture console;
  try {
    // Missing fields make even the generic form throw, whereas its other failures tested here come
    // back as a negative code. The console names the cause; the exception carries only the general
    // message.
    static_cast<void>(writer.writeBinaryCompressed(file, cloud));
    FAIL() << "no exception";
  } catch (const pcl::IOException& error) {
    EXPECT_NE(std::string(error.what()).find(writePrefix + "Error during compression!"),
              std::string::npos);
  }
  EXPECT_NE(console.text().find(writePrefix + "Input point cloud has no field data!\n"),
            std::string::npos);
  EXPECT_FALSE(fs::exists(file));
}

TEST(PCDWriterTest, MoreThanTheCompressedSizeLimitIsMinusTwo) {
  pcl::PCLPointCloud2 cloud;
  pcl::PCLPointField field;
  field.name = "x";
  field.datatype = pcl::PCLPointField::FLOAT32;
  field.count = 1;
  cloud.fields.push_back(field);
  cloud.point_step = 4;
  // One point fewer would give 2863311528 bytes, which is within the limit. The size fits an
  // unsigned 32-bit number but not a signed one.
  cloud.width = 715827883;  // 2863311532 bytes, two beyond the limit; no data is needed to refuse
  cloud.height = 1;
  std::ostringstream stream;
  pcl::ovio::PCDWriter writer;
  ConsoleCapture console;
  // The cloud holds no data at all, and too little data gives -1, so -2 shows that the size limit
  // is what refused it.
  EXPECT_EQ(writer.writeBinaryCompressed(stream, cloud), -2);
  EXPECT_NE(console.text().find("2863311530 bytes"), std::string::npos);
}

TEST(PCDWriterTest, GenericCloudWithTooLittleDataIsRefused) {
  pcl::PCLPointCloud2 cloud;
  pcl::toPCLPointCloud2(gridCloud(10), cloud);
  // One byte short of what width and point_step promise; the last point is incomplete.
  cloud.data.resize(cloud.data.size() - 1);
  std::ostringstream stream;
  pcl::ovio::PCDWriter writer;
  ConsoleCapture console;
  EXPECT_EQ(writer.writeBinaryCompressed(stream, cloud), -1);
}

TEST(PCDWriterTest, MissingFolderFailsBothForms) {
  const ScratchFolder folder;
  const std::string file = folder.file("absent/node.pcd");
  pcl::ovio::PCDWriter writer;
  pcl::PCLPointCloud2 blob;
  pcl::toPCLPointCloud2(gridCloud(3), blob);
  {
    // The scope ends the capture before the typed form is tried. The generic form reports the
    // failure with -1 and a message naming the file.
    ConsoleCapture console;
    EXPECT_EQ(writer.writeBinaryCompressed(file, blob), -1);
    EXPECT_NE(console.text().find(writePrefix + "Error during CreateFile (" + file + ")!\n"),
              std::string::npos);
  }
  // The typed form reports the same failure by throwing, and its text does not include the path.
  try {
    static_cast<void>(writer.writeBinaryCompressed(file, gridCloud(3)));
    FAIL() << "no exception";
  } catch (const pcl::IOException& error) {
    EXPECT_NE(std::string(error.what()).find(writePrefix + "Error during CreateFile!"),
              std::string::npos);
  }
}

TEST(PCDWriterTest, FileWhereAFolderIsExpectedFails) {
  const ScratchFolder folder;
  // Here the parent path exists but is a regular file, so nothing can be created beneath it.
  writeBytes(folder.file("plain"), "not a folder");
  pcl::PCLPointCloud2 blob;
  pcl::toPCLPointCloud2(gridCloud(3), blob);
  pcl::ovio::PCDWriter writer;
  ConsoleCapture console;
  EXPECT_EQ(writer.writeBinaryCompressed(folder.file("plain/node.pcd"), blob), -1);
}

TEST(PCDWriterTest, WritingOverAFileReplacesItWhole) {
  const ScratchFolder folder;
  const std::string file = folder.file("node.pcd");
  pcl::ovio::PCDWriter writer;
  ASSERT_EQ(writer.writeBinaryCompressed(file, gridCloud(500)), 0);
  // The second cloud is much smaller than the first, so the read would expose points left over
  // from the 500.
  ASSERT_EQ(writer.writeBinaryCompressed(file, gridCloud(3)), 0);
  pcl::PointCloud<pcl::PointXYZRGBA> back;
  pcl::ovio::PCDReader reader;
  ASSERT_EQ(reader.read(file, back), 0);
  expectSamePoints(back, gridCloud(3));
  // Exactly one entry in the folder means that no temporary or backup file stays beside the
  // result.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 1);
}

// A write that fails half-way (the file-size limit) must leave the old file and no stray file.
TEST(PCDWriterTest, FailedWriteLeavesTheOldFile) {
  const ScratchFolder folder;
  const std::string file = folder.file("node.pcd");
  pcl::ovio::PCDWriter writer;
  ASSERT_EQ(writer.writeBinaryCompressed(file, gridCloud(10)), 0);
  const std::string before = readBytes(file);

  // 100000 points are 1.6 million bytes. LZF packs at most 264 bytes into 3, so at least about
  // 18000 remain and the 4096-byte limit is certain to be hit while writing.
  const int typed = ravlo::test::runWithFileSizeLimit(4096, [&] {
    pcl::ovio::PCDWriter childWriter;
    try {
      static_cast<void>(childWriter.writeBinaryCompressed(file, gridCloud(100000)));
    } catch (const pcl::IOException&) {
      // The exception is turned into the result 0 inside the lambda; 1 means that the write
      // claimed success despite the limit.
      return 0;
    }
    return 1;
  });
  EXPECT_EQ(typed, 0);
  const int generic = ravlo::test::runWithFileSizeLimit(4096, [&] {
    pcl::PCLPointCloud2 blob;
    pcl::toPCLPointCloud2(gridCloud(100000), blob);
    pcl::ovio::PCDWriter childWriter;
    // The generic form has to report the same failure with -1, which is mapped to 0 here.
    return childWriter.writeBinaryCompressed(file, blob) == -1 ? 0 : 1;
  });
  EXPECT_EQ(generic, 0);

  // Checked after both failed attempts, so neither form may have touched the file.
  EXPECT_EQ(readBytes(file), before);
  EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 1);
}

}  // namespace
