/*
 * Saves index records to scratch folders, loads them back and compares the fields, the exact file
 * text and the console output. sampleRecord gives the tests a filled record whose index path and
 * bin path lie in the test's own folder. Tests of bad input write the JSON by hand and then check
 * three things together: the return value or exception, the printed message, and what is left in
 * the record. A missing file or a folder gives 0, a successful load gives 1, and a file with a
 * missing or unusable member raises pcl::PCLException. The final test checks that a failed save
 * leaves the earlier file intact.
 */
#include "ovoutofcore/outofcore_node_data.h"

#include <filesystem>
#include <string>

#include <gtest/gtest.h>
#include <pcl/exceptions.h>

#include "BuildPath.h"
#include "ChildProcess.h"
#include "ConsoleCapture.h"
#include "ScratchFolder.h"

namespace {

namespace fs = std::filesystem;
using pcl::ovoutofcore::OutofcoreOctreeNodeMetadata;
using ravlo::test::ConsoleCapture;
using ravlo::test::readBytes;
using ravlo::test::ScratchFolder;
using ravlo::test::writeBytes;

const std::string binName = "0f8fad5b-d9cb-469f-a165-70867728950e_node.pcd";
// Ends with an opening quote, so a test appends the member's name and then `" field of node
// metadata ` to get a whole message. The class name appears twice because the printed text has it
// twice.
const std::string failedPrefix =
    "[pcl::ovoutofcore::OutofcoreOctreeNodeMetadata::pcl::ovoutofcore::OutofcoreOctreeNodeMetadata:"
    ":"
    "loadMetadataFromDisk] Failed to parse \"";

// The corner coordinates are exact in binary, so tests may compare them with plain equality after
// a round trip through text. Changing a value here also changes the golden file comparison and the
// expected midpoint.
OutofcoreOctreeNodeMetadata sampleRecord(const fs::path& folder) {
  OutofcoreOctreeNodeMetadata record;
  record.version_ = 3;
  record.bb_min_ = Eigen::Vector3d(-1.5, 0, 2.25);
  record.bb_max_ = Eigen::Vector3d(10, 20.5, 3);
  record.setIndexFilePath(folder / "id_node.oct_idx");
  record.bin_path_ = folder / binName;
  record.cloud_size_ = 1234;
  return record;
}

// json.tool exits with a nonzero status when the text does not parse, so this is a check by a
// parser independent of the one under test. It needs python3 to be found on the machine that runs
// the tests.
bool pythonAccepts(const fs::path& file) {
  return ravlo::test::runProgram({"python3", "-m", "json.tool", file.string()}) == 0;
}

// Compares bytes, so a change of tabs, member order or line ends fails here even when the JSON
// still means the same.
TEST(OutofcoreNodeDataTest, IndexFileMatchesTheGoldenTextAndJsonTool) {
  const ScratchFolder folder;
  const OutofcoreOctreeNodeMetadata record = sampleRecord(folder.path());
  record.saveMetadataToDisk();
  EXPECT_EQ(readBytes(record.index_path_),
            readBytes((std::string(RAVLO_GOLDEN_DIR) + "/node.oct_idx")));
  EXPECT_TRUE(pythonAccepts(record.index_path_));
}

TEST(OutofcoreNodeDataTest, LoadRestoresTheRecordAndComputesTheMidpoint) {
  const ScratchFolder folder;
  OutofcoreOctreeNodeMetadata saved = sampleRecord(folder.path());
  // The count lies above 2147483647, so passing it through a signed 32-bit integer anywhere
  // between save and load would change it.
  saved.cloud_size_ = 3000000000;  // beyond 32 bits
  saved.saveMetadataToDisk();

  OutofcoreOctreeNodeMetadata loaded;
  ASSERT_EQ(loaded.loadMetadataFromPath(saved.index_path_), 1);
  EXPECT_EQ(loaded.version_, 3);
  EXPECT_EQ(loaded.bb_min_, saved.bb_min_);
  EXPECT_EQ(loaded.bb_max_, saved.bb_max_);
  // Each component is the mean of the two corners: (-1.5 + 10) / 2 = 4.25, (0 + 20.5) / 2 = 10.25
  // and (2.25 + 3) / 2 = 2.625.
  EXPECT_EQ(loaded.midpoint_, Eigen::Vector3d(4.25, 10.25, 2.625));
  // The new record was given nothing but the index path, so the folder in front of the bin name
  // has to come from that path.
  EXPECT_EQ(loaded.bin_path_, folder.path() / binName);
  EXPECT_EQ(loaded.getDirectory(), folder.path());
  EXPECT_EQ(loaded.cloud_size_, 3000000000u);
}

// A coordinate and the exact characters expected for it in the index file.
struct NumberCase {
  double value;
  std::string text;
};

class IndexNumberTest : public testing::TestWithParam<NumberCase> {};

TEST_P(IndexNumberTest, WritesTheNumberInItsForm) {
  const ScratchFolder folder;
  OutofcoreOctreeNodeMetadata record = sampleRecord(folder.path());
  record.bb_min_ = Eigen::Vector3d(GetParam().value, 0, 0);
  record.saveMetadataToDisk();
  const std::string text = readBytes(record.index_path_);
  // The pattern includes the opening bracket and the following comma, so the whole number must
  // match. 0.1 written as 0.10000000000000001 would fail, though it reads back as the same double.
  EXPECT_NE(text.find("\t\"bb_min\":\t[" + GetParam().text + ", 0, 0],\n"), std::string::npos)
      << text;
  EXPECT_TRUE(pythonAccepts(record.index_path_));
}

// The rows cover both ends of the signed 32-bit range, a whole number beyond it, 1e20, which
// exceeds 64-bit integers and is still written in plain digits, a small value in exponent form
// with a two-digit exponent, and a third cut to 16 digits.
INSTANTIATE_TEST_SUITE_P(
    Forms, IndexNumberTest,
    testing::Values(NumberCase{0.1, "0.1"}, NumberCase{-1.5, "-1.5"},
                    NumberCase{2147483647, "2147483647"}, NumberCase{-2147483648.0, "-2147483648"},
                    NumberCase{5000000000, "5000000000"}, NumberCase{1e20, "100000000000000000000"},
                    NumberCase{123456.789, "123456.789"}, NumberCase{1e-7, "1e-07"},
                    NumberCase{1.0 / 3.0, "0.3333333333333333"}));

TEST(OutofcoreNodeDataTest, KeysMatchWithoutRegardToCase) {
  const ScratchFolder folder;
  const fs::path file = folder.path() / "mixed.oct_idx";
  writeBytes(file,
             "{\"VERSION\": 3, \"Bb_Min\": [0, 0, 0], \"BB_MAX\": [2, 2, 2], \"Bin\": \"a.pcd\", "
             "\"Cloud_Size\": 7}");
  OutofcoreOctreeNodeMetadata record;
  ASSERT_EQ(record.loadMetadataFromPath(file), 1);
  EXPECT_EQ(record.bb_max_, Eigen::Vector3d(2, 2, 2));
  EXPECT_EQ(record.bin_path_, folder.path() / "a.pcd");
  EXPECT_EQ(record.cloud_size_, 7u);
}

TEST(OutofcoreNodeDataTest, MissingMembersAreReportedInOrderAndLeaveTheRecord) {
  const ScratchFolder folder;
  const fs::path file = folder.path() / "partial.oct_idx";
  // The file lacks bb_max and bin, while the members it does have differ from the sample record.
  // Any early assignment would therefore show up in the checks at the end.
  writeBytes(file, "{\"version\": 3, \"bb_min\": [0, 0, 0], \"cloud_size\": 4}");
  OutofcoreOctreeNodeMetadata record = sampleRecord(folder.path());
  record.setIndexFilePath(file);
  ConsoleCapture console;
  try {
    static_cast<void>(record.loadMetadataFromDisk());
    FAIL() << "no exception";
  } catch (const pcl::PCLException& error) {
    EXPECT_NE(std::string(error.what())
                  .find("[pcl::ovoutofcore::OutofcoreOctreeNodeMetadata::%s] Outofcore node "
                        "metadata parse error\n"),
              std::string::npos);
  }
  // Full equality means exactly two messages, bb_max before bin. Reporting must go on after the
  // first missing member, and must stay silent about the members that are present.
  const std::string printed = console.text();
  EXPECT_EQ(printed, failedPrefix + "bb_max\" field of node metadata " + file.string() + "\n" +
                         failedPrefix + "bin\" field of node metadata " + file.string() + "\n");
  // The file offers a valid bb_min of zeros and a cloud_size of 4, yet the record keeps -1.5 and
  // 1234. A load has to check every member before it assigns the first.
  EXPECT_EQ(record.bb_min_, Eigen::Vector3d(-1.5, 0, 2.25));
  EXPECT_EQ(record.cloud_size_, 1234u);
  EXPECT_EQ(record.bin_path_, folder.path() / binName);
}

// One index text with a single defect, and the member that the printed error must name.
struct BadMemberCase {
  std::string name;
  std::string json;
  std::string member;
};

class BadIndexMemberTest : public testing::TestWithParam<BadMemberCase> {};

TEST_P(BadIndexMemberTest, IsTreatedLikeAMissingMember) {
  const ScratchFolder folder;
  const fs::path file = folder.path() / "bad.oct_idx";
  writeBytes(file, GetParam().json);
  OutofcoreOctreeNodeMetadata record;
  ConsoleCapture console;
  EXPECT_THROW(static_cast<void>(record.loadMetadataFromPath(file)), pcl::PCLException);
  // Searches for the message instead of comparing the whole output, because a text with no usable
  // members can produce messages for others too.
  EXPECT_NE(console.text().find(failedPrefix + GetParam().member + "\" field"), std::string::npos)
      << console.text();
  EXPECT_TRUE(record.bin_path_.empty());
}

// The arguments are pasted in as raw JSON, so a text value must bring its own quotes. cloudSize
// must bring its own leading comma, which lets an empty argument drop the member and still leave
// valid JSON.
std::string indexWith(const std::string& bbMin, const std::string& bin,
                      const std::string& cloudSize) {
  return "{\"version\": 3, \"bb_min\": " + bbMin + ", \"bb_max\": [1, 1, 1], \"bin\": " + bin +
         cloudSize + "}";
}

// The bin rows fix the rule that the value must be a plain file name inside the index's folder:
// empty, ".", "..", relative climbs, absolute paths and backslashes are refused. The backslash row
// is escaped twice, once for C++ and once for JSON, and so names a\b.pcd. The last two rows have
// no members at all, and version is the one looked for.
const BadMemberCase badMemberCases[] = {
    {"CloudSizeMissing", indexWith("[0, 0, 0]", "\"a.pcd\"", ""), "cloud_size"},
    {"CloudSizeNegative", indexWith("[0, 0, 0]", "\"a.pcd\"", ", \"cloud_size\": -1"),
     "cloud_size"},
    {"CornerWithTwoNumbers", indexWith("[0, 0]", "\"a.pcd\"", ", \"cloud_size\": 1"), "bb_min"},
    {"CornerWithAText", indexWith("[0, \"y\", 0]", "\"a.pcd\"", ", \"cloud_size\": 1"), "bb_min"},
    {"CornerNotAnArray", indexWith("5", "\"a.pcd\"", ", \"cloud_size\": 1"), "bb_min"},
    {"BinNotAText", indexWith("[0, 0, 0]", "12", ", \"cloud_size\": 1"), "bin"},
    {"BinEmpty", indexWith("[0, 0, 0]", "\"\"", ", \"cloud_size\": 1"), "bin"},
    {"BinParent", indexWith("[0, 0, 0]", "\"..\"", ", \"cloud_size\": 1"), "bin"},
    {"BinDot", indexWith("[0, 0, 0]", "\".\"", ", \"cloud_size\": 1"), "bin"},
    {"BinLeavesTheFolder", indexWith("[0, 0, 0]", "\"../../etc/passwd\"", ", \"cloud_size\": 1"),
     "bin"},
    {"BinAbsolute", indexWith("[0, 0, 0]", "\"/etc/passwd\"", ", \"cloud_size\": 1"), "bin"},
    {"BinWithBackslash", indexWith("[0, 0, 0]", "\"a\\\\b.pcd\"", ", \"cloud_size\": 1"), "bin"},
    {"NotJson", "not json at all", "version"},
    {"JsonArray", "[1, 2, 3]", "version"},
};

INSTANTIATE_TEST_SUITE_P(Members, BadIndexMemberTest, testing::ValuesIn(badMemberCases),
                         [](const testing::TestParamInfo<BadMemberCase>& info) {
                           return info.param.name;
                         });

TEST(OutofcoreNodeDataTest, MissingFileAndFolderGiveZero) {
  const ScratchFolder folder;
  OutofcoreOctreeNodeMetadata record;
  {
    // The inner block ends this capture before the next one starts, so each comparison sees the
    // output of one load.
    ConsoleCapture console;
    const fs::path missing = folder.path() / "absent.oct_idx";
    EXPECT_EQ(record.loadMetadataFromPath(missing), 0);
    EXPECT_EQ(console.text(),
              "[pcl::ovoutofcore::OutofcoreOctreeNodeMetadata] Can not find index "
              "metadata at " +
                  missing.string() + ".\n");
  }
  fs::create_directory(folder.path() / "folder.oct_idx");
  ConsoleCapture console;
  EXPECT_EQ(record.loadMetadataFromPath(folder.path() / "folder.oct_idx"), 0);
  EXPECT_EQ(console.text(),
            "[pcl::ovoutofcore::OutofcoreOctreeNodeMetadata] Got a directory, but no oct_idx "
            "metadata?\n");
}

TEST(OutofcoreNodeDataTest, WrongDirectoryIsReportedAndTheLoadGoesOn) {
  const ScratchFolder folder;
  OutofcoreOctreeNodeMetadata saved = sampleRecord(folder.path());
  saved.saveMetadataToDisk();
  OutofcoreOctreeNodeMetadata record;
  record.setIndexFilePath(saved.index_path_);
  // Set after the index path, so the two disagree when the load begins.
  record.directory_ = folder.path() / "elsewhere";
  ConsoleCapture console;
  EXPECT_EQ(record.loadMetadataFromDisk(), 1);
  EXPECT_EQ(console.text(), "directory_ is not set correctly\n");
  // The load warns but keeps the directory it was given, so the bin path is built from directory_
  // and not from the folder of the index file.
  EXPECT_EQ(record.bin_path_, folder.path() / "elsewhere" / binName);
}

TEST(OutofcoreNodeDataTest, SaveThatCannotWriteRaisesAndKeepsTheOldFile) {
  const ScratchFolder folder;
  OutofcoreOctreeNodeMetadata record = sampleRecord(folder.path());
  // The parent folder does not exist, so the file cannot be created there.
  record.setIndexFilePath(folder.path() / "absent" / "id_node.oct_idx");
  {
    ConsoleCapture console;
    EXPECT_THROW(record.saveMetadataToDisk(), pcl::PCLException);
    EXPECT_NE(console.text().find(record.index_path_.string()), std::string::npos);
  }

  record.setIndexFilePath(folder.path() / "id_node.oct_idx");
  record.saveMetadataToDisk();
  const std::string before = readBytes(record.index_path_);
  record.cloud_size_ = 99;
  // Sixteen bytes are fewer than the index text needs, so the write breaks off part way. The
  // callback turns the expected exception into 0 and a save that claims success into 1.
  const int result = ravlo::test::runWithFileSizeLimit(16, [&] {
    try {
      record.saveMetadataToDisk();
    } catch (const pcl::PCLException&) {
      return 0;
    }
    return 1;
  });
  EXPECT_EQ(result, 0);
  // A save that truncated the target before writing the new text would lose the old record here.
  EXPECT_EQ(readBytes(record.index_path_), before);
}

}  // namespace
