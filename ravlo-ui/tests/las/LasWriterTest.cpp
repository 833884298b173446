/*
 * Tests the writer without the recorder's thread: scaling, the sequence of write, commit and
 * close, and failures. writeCloud puts records into the file at once, while the header's count
 * moves only with commit or close, so readLas looks at the file between the calls. A point that
 * does not fit the scaled integers is skipped and reported in the outcome.
 */
#include "las/LasWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "LasFile.h"
#include "support/TempDir.h"

namespace ravlo {
namespace {

using testing::lineCloud;
using testing::readLas;
using testing::TempDir;

struct ScaleRow {
  const char* name;
  float coordinate;
  // Empty where scaled must refuse the coordinate.
  std::optional<std::int32_t> expected;
};

class LasScaleTest : public ::testing::TestWithParam<ScaleRow> {};

TEST_P(LasScaleTest, RoundsHalfAwayFromZeroAndRefusesWhatDoesNotFit) {
  // 0.0015 is one and a half steps of 0.001 and goes to 2, its negative to -2. 2147484 would need
  // 2147484000, above the int32 limit of 2147483647, while 2147483000 still fits.
  EXPECT_EQ(LasWriter::scaled(GetParam().coordinate), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, LasScaleTest,
    ::testing::Values(ScaleRow{"halfUp", 0.0015f, 2}, ScaleRow{"halfDown", -0.0015f, -2},
                      ScaleRow{"fraction", 12.3456f, 12346}, ScaleRow{"zero", 0.0f, 0},
                      ScaleRow{"largestFit", 2147483.0f, 2147483000},
                      ScaleRow{"tooLarge", 2147484.0f, std::nullopt},
                      ScaleRow{"tooSmall", -2147484.0f, std::nullopt},
                      ScaleRow{"nan", std::numeric_limits<float>::quiet_NaN(), std::nullopt},
                      ScaleRow{"infinite", std::numeric_limits<float>::infinity(), std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// The header counts records only at a commit, after they were synced; the records of a cloud
// not committed yet follow beyond its count.
TEST(LasWriterTest, HeaderCountsTheRecordsOfEveryCommit) {
  TempDir dir;
  const auto path = dir.path() / "scan.las";
  auto writer = LasWriter::open(path.string());
  ASSERT_TRUE(writer);
  // open writes a full header with a count of 0, so the file can be read before the first cloud.
  const auto empty = readLas(path);
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->count, 0u);
  EXPECT_EQ(empty->fileSize, 227u);

  ASSERT_TRUE(writer->writeCloud(*lineCloud(100, -1.0f, 0.01f)));
  const auto written = readLas(path);
  ASSERT_TRUE(written);
  // The 100 records are already in the file, but the header does not own up to them before the
  // commit.
  EXPECT_EQ(written->count, 0u);
  EXPECT_EQ(written->fileSize, 227u + 100u * 28u);
  ASSERT_TRUE(writer->commit());
  EXPECT_EQ(writer->committedCount(), 100u);
  const auto first = readLas(path);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->count, 100u);
  EXPECT_EQ(first->fileSize, 227u + 100u * 28u);

  // No commit follows this cloud, so close has to bring its 50 records into the count.
  ASSERT_TRUE(writer->writeCloud(*lineCloud(50, 5.0f, 0.5f)));
  ASSERT_TRUE(writer->close());
  const auto las = readLas(path);
  ASSERT_TRUE(las);
  EXPECT_EQ(las->signature, "LASF");
  EXPECT_EQ(las->major, 1);
  EXPECT_EQ(las->minor, 2);
  EXPECT_EQ(las->headerSize, 227u);
  EXPECT_EQ(las->pointOffset, 227u);
  EXPECT_EQ(las->vlrCount, 0u);
  EXPECT_EQ(las->format, 1);
  EXPECT_EQ(las->recordLength, 28u);
  EXPECT_EQ(las->count, 150u);
  EXPECT_EQ(las->byReturn, (std::array<std::uint32_t, 5>{150, 0, 0, 0, 0}));
  EXPECT_EQ(las->records.size(), 150u);
  for (std::size_t a = 0; a < 3; ++a) {
    EXPECT_EQ(las->scale[a], 0.001);
    EXPECT_EQ(las->offset[a], 0.0);
  }
  // x runs from -1.0 to 5.0 + 49 * 0.5 = 29.5; y is its negation, z its half.
  EXPECT_DOUBLE_EQ(las->min[0], -1.0);
  EXPECT_DOUBLE_EQ(las->max[0], 29.5);
  EXPECT_DOUBLE_EQ(las->min[1], -29.5);
  EXPECT_DOUBLE_EQ(las->max[1], 1.0);
  EXPECT_DOUBLE_EQ(las->min[2], -0.5);
  EXPECT_DOUBLE_EQ(las->max[2], 14.75);
  // Record 100 is the first of the second cloud: its x of 5.0 becomes 5000, y is the negation and
  // z the half.
  EXPECT_EQ(las->xyz(100), (std::array<std::int32_t, 3>{5000, -5000, 2500}));
  // Return 1 of 1, nothing else but the position.
  std::array<std::uint8_t, 28> expectedTail{};
  // The low three bits hold the return number and the next three the number of returns: 1 + (1 <<
  // 3) = 9.
  expectedTail[14] = 9;
  for (const auto& record : las->records) {
    // The comparison starts at byte 12, past the X, Y and Z that differ between records.
    EXPECT_TRUE(std::equal(record.begin() + 12, record.end(), expectedTail.begin() + 12));
  }
}

// Past a few chunks the writer hands finished records to the disk and drops them from the
// cache while it goes on writing and rewriting the header: every record must still read back.
TEST(LasWriterTest, ALongRecordingReadsBackRecordForRecord) {
  TempDir dir;
  const auto path = dir.path() / "long.las";
  auto writer = LasWriter::open(path.string());
  ASSERT_TRUE(writer);
  constexpr std::size_t clouds = 60;
  constexpr std::size_t points = 20000;  // 60 clouds of 560 kB: past three 8 MiB chunks
  for (std::size_t c = 0; c < clouds; ++c) {
    ASSERT_TRUE(writer->writeCloud(*lineCloud(points, static_cast<float>(c), 0.001f)));
  }
  ASSERT_TRUE(writer->close());
  const auto las = readLas(path);
  ASSERT_TRUE(las);
  // 60 * 20000 records of 28 bytes make 33.6 MB, and none may be lost or doubled where one chunk
  // meets the next.
  ASSERT_EQ(las->count, clouds * points);
  ASSERT_EQ(las->fileSize, 227u + clouds * points * 28u);
  for (std::size_t c = 0; c < clouds; ++c) {
    for (const std::size_t i : {std::size_t{0}, points / 2, points - 1}) {
      // The same float arithmetic as in lineCloud, so scaled gets the very value that was written;
      // in double the result could round to another step.
      const float x = static_cast<float>(c) + 0.001f * static_cast<float>(i);
      const auto expected = *LasWriter::scaled(x);
      ASSERT_EQ(las->xyz(c * points + i)[0], expected) << c << " " << i;
      // Rounding half away from zero is symmetric, so the negated y must give exactly the negated
      // integer.
      ASSERT_EQ(las->xyz(c * points + i)[1], -expected) << c << " " << i;
    }
  }
  EXPECT_DOUBLE_EQ(las->min[0], 0.0);
}

TEST(LasWriterTest, PointsOutOfRangeAreLeftOutNeverWrapped) {
  TempDir dir;
  const auto path = dir.path() / "range.las";
  auto writer = LasWriter::open(path.string());
  ASSERT_TRUE(writer);
  CloudPtr cloud = lineCloud(4, 1.0f, 1.0f);
  // 3.0e6 / 0.001 is 3e9, beyond int32, and the NaN below spoils just one axis. Either is enough
  // to leave out the whole point, so of x = 1, 2, 3, 4 the first and last remain.
  cloud->points[1].x = 3.0e6f;
  cloud->points[2].z = std::numeric_limits<float>::quiet_NaN();
  const auto outcome = writer->writeCloud(*cloud);
  ASSERT_TRUE(outcome);
  EXPECT_EQ(outcome->written, 2u);
  EXPECT_EQ(outcome->skipped, 2u);
  ASSERT_TRUE(writer->close());
  const auto las = readLas(path);
  ASSERT_TRUE(las);
  EXPECT_EQ(las->count, 2u);
  ASSERT_EQ(las->records.size(), 2u);
  EXPECT_EQ(las->xyz(0)[0], 1000);
  EXPECT_EQ(las->xyz(1)[0], 4000);
  // A skipped point must not widen the bounds either, or the maximum would be 3.0e6.
  EXPECT_DOUBLE_EQ(las->max[0], 4.0);
}

// open can fail at two stages, creating the file and writing its first header, which is why the
// second case fails without a cloud.
TEST(LasWriterTest, FailuresAreErrors) {
  TempDir dir;
  EXPECT_EQ(LasWriter::open((dir.path() / "missing" / "a.las").string()).error(),
            LasError::OpenFailed);
  // /dev/full refuses every write with ENOSPC, also for root.
  EXPECT_EQ(LasWriter::open("/dev/full").error(), LasError::WriteFailed);
}

}  // namespace
}  // namespace ravlo
