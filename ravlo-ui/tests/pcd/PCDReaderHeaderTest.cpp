// Header rules of the PCD reader, one row per rule: result, message and what the cloud holds.
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "ConsoleCapture.h"
#include "ScratchFolder.h"
#include "pcd/PCDReader.h"

namespace {

using ravlo::test::ConsoleCapture;
using ravlo::test::ScratchFolder;

// Collects what readHeader writes. version and encoding start at -1, which no row expects, so a 0
// seen in a check was really stored by the reader. Eigen leaves origin and orientation
// uninitialized, so a check may read them only where the header sets them.
struct HeaderOutcome {
  pcl::PCLPointCloud2 cloud;
  Eigen::Vector4f origin;
  Eigen::Quaternionf orientation;
  int version = -1;
  int encoding = -1;
  std::uint64_t dataIndex = 0;
};

// One header text and its expected outcome. check may be nullptr when the result and message say
// enough.
struct HeaderCase {
  std::string name;
  std::string header;
  int result;
  std::string message;  // expected in the console output, when not empty
  std::function<void(const HeaderOutcome&)> check;
};

const std::string prefix = "[pcl::ovio::PCDReader::readHeader] ";
// Three 4-byte floats, so 12 bytes a point, for rows whose subject is a later line.
const std::string threeFloats = "FIELDS x y z\nSIZE 4 4 4\nTYPE F F F\nCOUNT 1 1 1\n";

class PCDReaderHeaderTest : public testing::TestWithParam<HeaderCase> {};

TEST_P(PCDReaderHeaderTest, FollowsTheHeaderRule) {
  const HeaderCase& row = GetParam();
  const ScratchFolder folder;
  const std::string file = folder.file("header.pcd");
  ravlo::test::writeBytes(file, row.header);

  HeaderOutcome outcome;
  pcl::ovio::PCDReader reader;
  ConsoleCapture console;
  const int result = reader.readHeader(file, outcome.cloud, outcome.origin, outcome.orientation,
                                       outcome.version, outcome.encoding, outcome.dataIndex);
  // Taken before the first assertion, so every failure below can show what the reader printed.
  const std::string printed = console.text();

  EXPECT_EQ(result, row.result) << printed;
  if (!row.message.empty()) {
    EXPECT_NE(printed.find(row.message), std::string::npos) << printed;
  }
  // A header read never allocates the body.
  EXPECT_TRUE(outcome.cloud.data.empty());
  // A std::function made from nullptr is empty, and calling it would throw.
  if (row.check) row.check(outcome);
}

// Several rows depend on the order of lines. In NewFieldsForgetTheOldSizes the second FIELDS line
// drops the sizes and types of the first, so COUNT finds none. ProductMatchesOnlyAfter32BitWrap
// uses 65536 x 65537 = 4295032832, which is 65536 modulo 2^32 and would equal POINTS if multiplied
// in 32 bits. ViewpointWithSixValues expects version 1 despite the failure, so the version is set
// before the values are counted.
const HeaderCase headerCases[] = {
    {"SizeCountDiffersFromFields", "FIELDS x y z\nSIZE 4 4\n", -1,
     prefix + "The number of elements in <SIZE> differs than the number of elements in <FIELDS>!\n",
     nullptr},
    {"TypeCountDiffersFromFields", "FIELDS x y z\nSIZE 4 4 4\nTYPE F F\n", -1,
     prefix + "The number of elements in <TYPE> differs than the number of elements in <FIELDS>!\n",
     nullptr},
    {"CountCountDiffersFromFields", "FIELDS x y z\nSIZE 4 4 4\nTYPE F F F\nCOUNT 1 1 1 1\n", -1,
     prefix +
         "The number of elements in <COUNT> differs than the number of elements in <FIELDS>!\n",
     nullptr},
    {"TypeBeforeSize", "FIELDS x\nTYPE F\n", -1,
     prefix + "TYPE of FIELDS specified before SIZE in header!\n", nullptr},
    {"CountBeforeType", "FIELDS x\nSIZE 4\nCOUNT 1\n", -1,
     prefix + "COUNT of FIELDS specified before SIZE or TYPE in header!\n", nullptr},
    {"CountBeforeSize", "FIELDS x\nCOUNT 1\n", -1,
     prefix + "COUNT of FIELDS specified before SIZE or TYPE in header!\n", nullptr},
    {"NewFieldsForgetTheOldSizes", "FIELDS x y\nSIZE 4 4\nTYPE F F\nFIELDS a b c\nCOUNT 1 1 1\n",
     -1, prefix + "COUNT of FIELDS specified before SIZE or TYPE in header!\n", nullptr},
    {"WidthNotANumber", threeFloats + "WIDTH ten\n", -1,
     prefix + "Invalid WIDTH value specified.\n", nullptr},
    {"WidthNegative", threeFloats + "WIDTH -5\n", -1, prefix + "Invalid WIDTH value specified.\n",
     nullptr},
    {"HeightNotANumber", threeFloats + "WIDTH 2\nHEIGHT x\n", -1,
     prefix + "Invalid HEIGHT value specified.\n", nullptr},
    {"ViewpointWithSixValues", threeFloats + "VIEWPOINT 0 0 0 1 0 0\n", -1,
     prefix +
         "Not enough number of elements in <VIEWPOINT>! Need 7 values (tx ty tz qw qx qy qz).\n",
     [](const HeaderOutcome& outcome) { EXPECT_EQ(outcome.version, 1); }},
    {"PointsBeforePointSize", "POINTS 5\n" + threeFloats, -1,
     prefix + "Number of POINTS specified before COUNT in header!\n", nullptr},
    {"DataWithoutEncoding", threeFloats + "POINTS 1\nDATA\n", -1, prefix + "DATA given without",
     nullptr},
    {"HeightWithoutWidth", threeFloats + "HEIGHT 2\nPOINTS 4\nDATA ascii\n", -1,
     prefix + "HEIGHT given (2) but no WIDTH!\n", nullptr},
    {"WidthTimesHeightDiffersFromPoints",
     threeFloats + "WIDTH 10\nHEIGHT 2\nPOINTS 21\nDATA ascii\n", -1,
     prefix + "HEIGHT (2) x WIDTH (10) != number of points (21)\n", nullptr},
    {"ProductMatchesOnlyAfter32BitWrap",
     threeFloats + "WIDTH 65536\nHEIGHT 65537\nPOINTS 65536\nDATA binary\n", -1,
     prefix + "HEIGHT (65537) x WIDTH (65536) != number of points (65536)\n", nullptr},
    {"OrganizedCloud", threeFloats + "WIDTH 10\nHEIGHT 2\nPOINTS 20\nDATA binary\n", 0, "",
     [](const HeaderOutcome& outcome) {
       EXPECT_EQ(outcome.cloud.width, 10u);
       EXPECT_EQ(outcome.cloud.height, 2u);
       // Ten points of 12 bytes each.
       EXPECT_EQ(outcome.cloud.row_step, 120u);
       EXPECT_EQ(outcome.encoding, 1);
       // The header has no VIEWPOINT line. The rows that have one expect 1.
       EXPECT_EQ(outcome.version, 0);
     }},
    {"CountZeroRemovesTheField", "FIELDS x y z\nSIZE 4 4 4\nTYPE F F F\nCOUNT 1 0 1\nPOINTS 3\n", 0,
     prefix + "Invalid COUNT value specified (0, should be larger than 0). This field will be "
              "removed.\n",
     [](const HeaderOutcome& outcome) {
       // y has a count of 0 and is dropped with a message, but the header is still accepted. z
       // then moves up to offset 4 and a point shrinks from 12 to 8 bytes.
       ASSERT_EQ(outcome.cloud.fields.size(), 2u);
       EXPECT_EQ(outcome.cloud.fields[0].name, "x");
       EXPECT_EQ(outcome.cloud.fields[1].name, "z");
       EXPECT_EQ(outcome.cloud.fields[1].offset, 4u);
       EXPECT_EQ(outcome.cloud.point_step, 8u);
     }},
    {"LowerCaseKeywordEndsTheHeader", "FIELDS x y z\nwidth 5\nPOINTS 3\nDATA ascii\n", 0, "",
     [](const HeaderOutcome& outcome) {
       // Keywords are matched by case, so "width" is an unknown line and ends the header without
       // an error. The POINTS and DATA lines after it are not applied, which leaves both the width
       // and the data position at 0.
       EXPECT_EQ(outcome.cloud.width, 0u);
       EXPECT_EQ(outcome.dataIndex, 0u);
     }},
    {"KeywordPrefixesCount", "#comment\nVERSION0.7\nFIELDSX a b\nPOINTS 2\nDATA_ binary\n", 0, "",
     [](const HeaderOutcome& outcome) {
       // A keyword is recognized by how the line starts: FIELDSX still lists fields and DATA_
       // still sets the encoding. The word after the keyword is where the values begin, so the
       // fields are a and b.
       ASSERT_EQ(outcome.cloud.fields.size(), 2u);
       EXPECT_EQ(outcome.cloud.fields[1].name, "b");
       EXPECT_EQ(outcome.encoding, 1);
     }},
    {"FieldsAndPointsOnly", "FIELDS x y z\nPOINTS 5\nDATA ascii\n", 0, "",
     [](const HeaderOutcome& outcome) {
       // Without SIZE, TYPE and COUNT lines each field is taken as one 4-byte float, which puts z
       // at offset 8 and makes a point 12 bytes.
       ASSERT_EQ(outcome.cloud.fields.size(), 3u);
       for (const pcl::PCLPointField& field : outcome.cloud.fields) {
         EXPECT_EQ(field.datatype, pcl::PCLPointField::FLOAT32);
         EXPECT_EQ(field.count, 1u);
       }
       EXPECT_EQ(outcome.cloud.fields[2].offset, 8u);
       EXPECT_EQ(outcome.cloud.point_step, 12u);
       // With neither WIDTH nor HEIGHT given, the cloud becomes a single row of POINTS points.
       EXPECT_EQ(outcome.cloud.width, 5u);
       EXPECT_EQ(outcome.cloud.height, 1u);
       EXPECT_EQ(outcome.encoding, 0);
       // The body starts right after the newline of the DATA line: 13 + 9 + 11 = 33 bytes here.
       EXPECT_EQ(outcome.dataIndex, std::string("FIELDS x y z\nPOINTS 5\nDATA ascii\n").size());
     }},
    {"LetterCaseOfTypes",
     "FIELDS x y z rgba\nSIZE 4 4 4 4\nTYPE f f f u\nCOUNT 1 1 1 1\nPOINTS 1\nDATA "
     "binary_compressed\n",
     0, "",
     [](const HeaderOutcome& outcome) {
       // Type letters are accepted in lower case, and together with the size of 4 they give
       // FLOAT32 and UINT32.
       EXPECT_EQ(outcome.cloud.fields[0].datatype, pcl::PCLPointField::FLOAT32);
       EXPECT_EQ(outcome.cloud.fields[3].datatype, pcl::PCLPointField::UINT32);
       EXPECT_EQ(outcome.encoding, 2);
     }},
    {"SizeAndLetterNamingNoType",
     "FIELDS a b\nSIZE 3 1\nTYPE F B\nCOUNT 2 1\nPOINTS 1\nDATA binary\n", 0, "",
     [](const HeaderOutcome& outcome) {
       // No float has 3 bytes, so the type is marked 255, yet the header is accepted. The field
       // still takes its room: 3 x 2 = 6 bytes, so b starts at 6 and a point has 7 bytes.
       EXPECT_EQ(outcome.cloud.fields[0].datatype, 255);
       EXPECT_EQ(outcome.cloud.fields[1].datatype, pcl::PCLPointField::BOOL);
       EXPECT_EQ(outcome.cloud.fields[1].offset, 6u);
       EXPECT_EQ(outcome.cloud.point_step, 7u);
     }},
    {"Viewpoint",
     threeFloats + "WIDTH 1\nHEIGHT 1\nVIEWPOINT 1.5 -2 3 0.5 0.5 -0.5 0.5\nPOINTS 1\nDATA ascii\n",
     0, "",
     [](const HeaderOutcome& outcome) {
       EXPECT_EQ(outcome.version, 1);
       // The line holds three coordinates, and the fourth component of the origin is filled with
       // 0.
       EXPECT_EQ(outcome.origin, Eigen::Vector4f(1.5f, -2.0f, 3.0f, 0.0f));
       // The file gives the quaternion as w, x, y, z. The single negative value stands third, so
       // it must arrive in y, and a reader that mixed up the order would fail.
       EXPECT_EQ(outcome.orientation.w(), 0.5f);
       EXPECT_EQ(outcome.orientation.y(), -0.5f);
     }},
};

INSTANTIATE_TEST_SUITE_P(Rules, PCDReaderHeaderTest, testing::ValuesIn(headerCases),
                         [](const testing::TestParamInfo<HeaderCase>& info) {
                           return info.param.name;
                         });

}  // namespace
