/*
 * Exercises the container that keeps one node's points in a PCD file: appending, counting, naming
 * its own file and refusing work it cannot finish. Points are generated from their index, so what
 * a file should hold after several insertions can be written as one longer run. The files are read
 * back with PCL's own loader instead of the container, which keeps the check independent. The
 * failure tests compare the file's bytes before and after, since a refused insertion must leave
 * the old points as they were.
 */
#include "ovoutofcore/octree_disk_container.h"

#include <cstring>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>
#include <pcl/exceptions.h>
#include <pcl/io/pcd_io.h>

#include "ChildProcess.h"
#include "ConsoleCapture.h"
#include "ScratchFolder.h"
#include "UuidForm.h"
#include "pcd/PCDReader.h"

namespace {

namespace fs = std::filesystem;
using Container = pcl::ovoutofcore::OutofcoreOctreeDiskContainer<pcl::PointXYZRGBA>;
using ravlo::test::ConsoleCapture;
using ravlo::test::readBytes;
using ravlo::test::ScratchFolder;

// Each point depends only on its index, so points(0, 5) followed by points(5, 7) equals points(0,
// 12). For index 2 this gives (1, -4, 2.25) and the colour 0x02040608. The coordinates are
// multiples of a quarter, which float holds exactly at these sizes, and the unsigned product
// simply wraps for large indexes.
Container::AlignedPointTVector points(int first, int count) {
  Container::AlignedPointTVector list;
  for (int i = first; i < first + count; ++i) {
    pcl::PointXYZRGBA point;
    point.x = i * 0.5f;
    point.y = -i * 2.0f;
    point.z = i + 0.25f;
    point.rgba = 0x01020304u * static_cast<std::uint32_t>(i);
    list.push_back(point);
  }
  return list;
}

void expectFileHolds(const std::string& file, const Container::AlignedPointTVector& expected) {
  // PCL's own reader as the independent check of what lies on disk.
  pcl::PointCloud<pcl::PointXYZRGBA> cloud;
  ASSERT_EQ(pcl::io::loadPCDFile(file, cloud), 0);
  // Has to be fatal, because the loop indexes both lists with one counter. It leaves only this
  // helper, though, and the calling test runs on.
  ASSERT_EQ(cloud.size(), expected.size());
  EXPECT_EQ(cloud.height, 1u);
  for (std::size_t i = 0; i < cloud.size(); ++i) {
    // Twelve bytes are x, y and z. The fourth float of data is padding and is not one of the
    // stored fields.
    EXPECT_EQ(std::memcmp(cloud[i].data, expected[i].data, 12), 0) << "point " << i;
    EXPECT_EQ(cloud[i].rgba, expected[i].rgba) << "point " << i;
  }
}

TEST(OctreeDiskContainerTest, InsertionsAppendInOrder) {
  const ScratchFolder folder;
  const std::string file = folder.file("id_node.pcd");
  Container container(file);
  EXPECT_TRUE(container.isEmpty());

  container.insertPoints(points(0, 5));
  expectFileHolds(file, points(0, 5));
  container.insertPoints(points(5, 7));
  expectFileHolds(file, points(0, 12));

  // The two counts differ on purpose. storedPointCount() looks at the file and finds 12, while
  // pointCount() on this object still has the 0 from before the first insertion. A new container
  // on the same file starts with 12.
  EXPECT_EQ(container.storedPointCount(), 12u);
  EXPECT_EQ(container.pointCount(), 0u);
  EXPECT_EQ(Container(file).pointCount(), 12u);
}

TEST(OctreeDiskContainerTest, MissingFileStoresNothing) {
  const ScratchFolder folder;
  const Container container(folder.file("never_written.pcd"));
  ConsoleCapture console;
  // A missing file counts as zero points with a message, not as an exception, and asking must not
  // create it.
  EXPECT_EQ(container.storedPointCount(), 0u);
  EXPECT_NE(console.text().find("Could not find file"), std::string::npos);
  EXPECT_FALSE(fs::exists(folder.file("never_written.pcd")));
}

TEST(OctreeDiskContainerTest, FolderGetsAFreshNodeFileIdInside) {
  const ScratchFolder folder;
  // Given a folder instead of a file, the container picks the file name itself: a bare UUID
  // without a suffix.
  Container container(folder.path());
  container.insertPoints(points(0, 3));
  std::vector<fs::path> entries(fs::directory_iterator(folder.path()), fs::directory_iterator());
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_TRUE(ravlo::test::isVersionFourUuid(entries[0].filename().string())) << entries[0];
  EXPECT_EQ(container.storedPointCount(), 3u);
}

TEST(OctreeDiskContainerTest, NodeFileConvertsToAsciiWithPclTools) {
  const ScratchFolder folder;
  const std::string file = folder.file("node.pcd");
  const std::string ascii = folder.file("node-ascii.pcd");
  Container container(file);
  container.insertPoints(points(0, 40));
  // The 0 selects ASCII output and the 9 its precision. Nine significant digits are enough to
  // restore any float exactly, so the bitwise comparison below still holds.
  ASSERT_EQ(ravlo::test::runProgram({"pcl_convert_pcd_ascii_binary", file, ascii, "0", "9"}), 0);
  ASSERT_NE(readBytes(ascii).find("DATA ascii\n"), std::string::npos);
  expectFileHolds(ascii, points(0, 40));
}

TEST(OctreeDiskContainerTest, UnreadableFileRefusesTheInsertionAndStaysAsItWas) {
  const ScratchFolder folder;
  const std::string file = folder.file("broken.pcd");
  // C promises 16 compressed bytes that the file does not hold.
  const std::string damaged =
      "FIELDS x y z rgba\nSIZE 4 4 4 4\nTYPE F F F U\nCOUNT 1 1 1 1\nPOINTS 9\n"
      "DATA binary_compressed\n" +
      std::string("\x10\0\0\0", 4);
  // The four size bytes include zeros, so the string is built with an explicit length; a plain
  // literal would end at the first zero.
  ravlo::test::writeBytes(file, damaged);
  Container container(file);
  ConsoleCapture console;
  // An insertion first needs the points already stored. If they cannot be read, it must throw,
  // because writing the new points alone would replace the old data.
  EXPECT_THROW(container.insertPoints(points(0, 2)), pcl::PCLException);
  EXPECT_NE(console.text().find("Could not read " + file), std::string::npos);
  EXPECT_EQ(readBytes(file), damaged);
}

TEST(OctreeDiskContainerTest, FailedWriteRefusesTheInsertionAndKeepsTheOldPoints) {
  const ScratchFolder folder;
  const std::string file = folder.file("node.pcd");
  Container(file).insertPoints(points(0, 4));
  const std::string before = readBytes(file);

  const int result = ravlo::test::runWithFileSizeLimit(4096, [&] {
    try {
      // 50000 points of 16 bytes come to 800000 bytes before compression, far over the limit of
      // 4096.
      Container(file).insertPoints(points(4, 50000));
    } catch (const pcl::PCLException&) {
      return 0;
    }
    return 1;
  });
  EXPECT_EQ(result, 0);
  // Identical bytes show that the failed write did not cut the old file short or leave part of the
  // new one in its place.
  EXPECT_EQ(readBytes(file), before);
}

TEST(OctreeDiskContainerTest, PathThatCannotBeExaminedRaisesTheStatusError) {
  const ScratchFolder folder;
  // The two links point at each other, so resolving either never ends at a file. The status query
  // then fails outright, which is different from finding nothing, and the constructor passes that
  // error on.
  fs::create_symlink("loop-b", folder.path() / "loop-a");
  fs::create_symlink("loop-a", folder.path() / "loop-b");
  try {
    Container container(folder.path() / "loop-a");
    FAIL() << "no exception";
  } catch (const fs::filesystem_error& error) {
    EXPECT_NE(std::string(error.what()).find("status"), std::string::npos) << error.what();
  }
}

}  // namespace
