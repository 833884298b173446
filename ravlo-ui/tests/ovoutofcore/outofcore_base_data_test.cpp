/*
 * Tests the record behind the tree file on its own, without building a tree: saving, loading, the
 * counts for each level and the reaction to bad files. A saved record must match a stored golden
 * text and parse with Python's JSON tool. The load cases run from a table in which an empty
 * message means success, and a failed load must leave the coordinate system unchanged. Since the
 * record also saves itself on destruction, several tests close a block before they look at the
 * file or the console.
 */
#include "ovoutofcore/outofcore_base_data.h"

#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <pcl/exceptions.h>

#include "BuildPath.h"
#include "ChildProcess.h"
#include "ConsoleCapture.h"
#include "ScratchFolder.h"

namespace {

namespace fs = std::filesystem;
using pcl::ovoutofcore::OutofcoreOctreeBaseMetadata;
using ravlo::test::ConsoleCapture;
using ravlo::test::readBytes;
using ravlo::test::ScratchFolder;
using ravlo::test::writeBytes;

// Begins both the printed messages and the thrown text, so the expectations below are built from
// it.
const std::string loadPrefix =
    "[pcl::ovoutofcore::OutofcoreOctreeBaseMetadata::loadMetadataFromDisk] ";

// A tree record as the tree makes it: depth, zero counts, path, version, "ECEF".
std::unique_ptr<OutofcoreOctreeBaseMetadata> newTree(const fs::path& file, std::uint64_t depth) {
  auto record = std::make_unique<OutofcoreOctreeBaseMetadata>();
  record->setCoordSystem("ECEF");
  record->setTreeDepth(depth);
  // Levels run from 0 to depth, which makes depth + 1 counts. The reader insists on that length.
  record->resetLodPointCounts(depth + 1);
  record->setMetadataFilePath(file);
  record->setOutofcoreVersion(3);
  return record;
}

TEST(OutofcoreBaseDataTest, NewTreeFileMatchesTheGoldenTextAndJsonTool) {
  const ScratchFolder folder;
  const fs::path file = folder.path() / "tree0.octree";
  // The record is a temporary, so its destructor saves a second time at the end of this statement,
  // before the file is read.
  newTree(file, 3)->saveMetadataToDisk();
  // The comparison is byte for byte, so a change in tabs, line breaks or key order fails it even
  // if the JSON stays valid.
  EXPECT_EQ(readBytes(file), readBytes((std::string(RAVLO_GOLDEN_DIR) + "/tree.octree")));
  EXPECT_EQ(ravlo::test::runProgram({"python3", "-m", "json.tool", file.string()}), 0);
}

TEST(OutofcoreBaseDataTest, CountsDepthAndCoordinateSystemSurviveASaveAndALoad) {
  const ScratchFolder folder;
  const fs::path file = folder.path() / "tree0.octree";
  {
    auto record = newTree(file, 3);
    const std::uint64_t counts[] = {10, 80, 640, 5120};
    for (std::uint64_t depth = 0; depth < 4; ++depth) {
      // Passing true adds, and since the counts start at zero the result is the listed value.
      record->setLodPointCount(depth, counts[depth], true);
    }
    // The record's destructor writes the final counts.
  }
  EXPECT_NE(readBytes(file).find("\t\"lod\":\t3,\n\t\"numpts\":\t[10, 80, 640, 5120],\n"),
            std::string::npos);
  EXPECT_EQ(ravlo::test::runProgram({"python3", "-m", "json.tool", file.string()}), 0);

  OutofcoreOctreeBaseMetadata loaded;
  ASSERT_EQ(loaded.loadMetadataFromPath(file), 1);
  EXPECT_EQ(loaded.getTreeDepth(), 3u);
  EXPECT_EQ(loaded.getLodPointCount(0), 10u);
  EXPECT_EQ(loaded.getLodPointCount(3), 5120u);
  EXPECT_EQ(loaded.getCoordSystem(), "ECEF");
}

TEST(OutofcoreBaseDataTest, LodCountsAddSetAndReset) {
  OutofcoreOctreeBaseMetadata record;
  record.resetLodPointCounts(3);
  // With true the value is added, so two calls give 5 + 5 = 10. With false it replaces the count,
  // and the next call brings it back to 5.
  record.setLodPointCount(2, 5, true);
  record.setLodPointCount(2, 5, true);
  EXPECT_EQ(record.getLodPointCount(2), 10u);
  record.setLodPointCount(2, 5, false);
  EXPECT_EQ(record.getLodPointCount(2), 5u);
  // Resetting clears the old counts as well as changing their number, so the 5 at depth 2 must not
  // survive.
  record.resetLodPointCounts(4);
  for (std::uint64_t depth = 0; depth < 4; ++depth) EXPECT_EQ(record.getLodPointCount(depth), 0u);
  // Four counts have the indexes 0 to 3. Index 4 is one past the end and must raise an error
  // instead of reading beyond the list.
  EXPECT_THROW(static_cast<void>(record.getLodPointCount(4)), std::out_of_range);
}

TEST(OutofcoreBaseDataTest, NoCountsWriteNoFile) {
  const ScratchFolder folder;
  const fs::path file = folder.path() / "tree0.octree";
  {
    // The record has a path but no counts. The block ends before the check, so that the save in
    // the destructor is covered as well as the explicit one.
    OutofcoreOctreeBaseMetadata record;
    record.setMetadataFilePath(file);
    record.saveMetadataToDisk();
  }
  EXPECT_FALSE(fs::exists(file));
}

// One file content with the outcome expected from loading it. The name becomes part of the test's
// name.
struct TreeLoadCase {
  std::string name;
  std::string json;
  std::string message;  // the one message expected, %s for the path; empty for a good load
};

class TreeLoadTest : public testing::TestWithParam<TreeLoadCase> {};

TEST_P(TreeLoadTest, ChecksTheTreeFile) {
  const ScratchFolder folder;
  const fs::path file = folder.path() / "tree.octree";
  writeBytes(file, GetParam().json);
  OutofcoreOctreeBaseMetadata record;
  // A marker value: it must be replaced by a good load and still be there after a failed one.
  record.setCoordSystem("before");
  ConsoleCapture console;
  if (GetParam().message.empty()) {
    EXPECT_EQ(record.loadMetadataFromPath(file), 1);
    EXPECT_EQ(console.text(), "");
    EXPECT_EQ(record.getCoordSystem(), "ECEF");
    return;
  }
  try {
    static_cast<void>(record.loadMetadataFromPath(file));
    FAIL() << "no exception";
  } catch (const pcl::PCLException& error) {
    // The exception says only that parsing failed; the exact reason goes to the console, which is
    // compared below.
    EXPECT_NE(std::string(error.what()).find(loadPrefix + "Parse Failure\n"), std::string::npos);
  }
  std::string expected = GetParam().message;
  // Replaces the two characters of the placeholder with the path, which differs on every run.
  expected.replace(expected.find("%s"), 2, file.string());
  // Equality, not a search, so a second message for the same file would fail the case.
  EXPECT_EQ(console.text(), loadPrefix + expected + "\n");
  EXPECT_EQ(record.getCoordSystem(), "before");
}

// Version, depth and counts are passed as raw text, so a case can make them disagree or use a
// fraction. The tail holds the coordinate system and can be left empty to drop that key.
std::string treeWith(const std::string& version, const std::string& lod, const std::string& numpts,
                     const std::string& tail) {
  return "{\"name\": \"\", \"version\": " + version + ", \"pointtype\": \"urp\", \"lod\": " + lod +
         ", \"numpts\": " + numpts + tail + "}";
}

const std::string ecef = ", \"coord_system\": \"ECEF\"";

// A good file has version 2 or 3 and one count more than its depth: lod 1 goes with two counts,
// lod 0 with one. Key names match in any capitals. Version 2.5 shows that the number is not cut
// down to 2 before the check, and text that is not JSON gets the same message as a missing field.
const TreeLoadCase treeLoadCases[] = {
    {"VersionThree", treeWith("3", "1", "[4, 5]", ecef), ""},
    {"VersionTwo", treeWith("2", "1", "[4, 5]", ecef), ""},
    {"KeysInCapitals",
     "{\"NAME\": \"\", \"Version\": 3, \"POINTTYPE\": \"urp\", \"LOD\": 0, \"NumPts\": [1], "
     "\"COORD_SYSTEM\": \"ECEF\"}",
     ""},
    {"VersionTwoAndAHalf", treeWith("2.5", "1", "[4, 5]", ecef),
     "Outofcore version field (just read version:number = 2.5) in %s does not match the current "
     "supported versions"},
    {"VersionFour", treeWith("4", "1", "[4, 5]", ecef),
     "Outofcore version field (just read version:number = 4.0) in %s does not match the current "
     "supported versions"},
    {"ThreeCountsForDepthThree", treeWith("3", "3", "[1, 2, 3]", ecef),
     "lod:num+1=3+1 (i.e. height of tree) does not match size of LOD array (3) in %s"},
    {"NoCoordinateSystem", treeWith("3", "1", "[4, 5]", ""),
     "One of expected metadata fields does not exist in %s"},
    {"NameNotAText",
     "{\"name\": 1, \"version\": 3, \"pointtype\": \"urp\", \"lod\": 0, "
     "\"numpts\": [1], \"coord_system\": \"ECEF\"}",
     "One of metadata fields does not contain its expected type in %s"},
    {"NotJson", "{ broken", "One of expected metadata fields does not exist in %s"},
};

INSTANTIATE_TEST_SUITE_P(Files, TreeLoadTest, testing::ValuesIn(treeLoadCases),
                         [](const testing::TestParamInfo<TreeLoadCase>& info) {
                           return info.param.name;
                         });

TEST(OutofcoreBaseDataTest, MissingTreeFileRaisesTheSizeQueryError) {
  const ScratchFolder folder;
  const fs::path file = folder.path() / "absent.octree";
  OutofcoreOctreeBaseMetadata record;
  try {
    // An absent file fails earlier than a damaged one, when its size is queried, so the error is a
    // filesystem_error and not the PCLException of the parse cases.
    static_cast<void>(record.loadMetadataFromPath(file));
    FAIL() << "no exception";
  } catch (const fs::filesystem_error& error) {
    EXPECT_EQ(error.code(), std::errc::no_such_file_or_directory);
    EXPECT_EQ(error.path1(), file);
  }
}

TEST(OutofcoreBaseDataTest, SaveThatCannotWriteRaisesAndTheDestructorOnlyLogs) {
  const ScratchFolder folder;
  // The folder "absent" is never created, so the file cannot be opened for writing.
  const fs::path file = folder.path() / "absent" / "tree0.octree";
  ConsoleCapture console;
  {
    auto record = newTree(file, 2);
    // The explicit save reports the failure to its caller. The destructor tries again at the end
    // of the block and may only log, because an exception leaving a destructor would end the
    // program.
    EXPECT_THROW(record->saveMetadataToDisk(), pcl::PCLException);
  }
  const std::string printed = console.text();
  // Once from the save, once from the destructor.
  const std::size_t first = printed.find(file.string());
  ASSERT_NE(first, std::string::npos) << printed;
  // Searching from one character after the first match finds a second mention of the path.
  EXPECT_NE(printed.find(file.string(), first + 1), std::string::npos) << printed;
}

}  // namespace
