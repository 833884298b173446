/*
 * Checks a storage report whose four values are all optional. Sizes arrive in megabytes, are
 * converted to bytes and are shown with two decimals in a unit that suits them. An absent size
 * counts as zero when formatted but appears as null in toString.
 */
#include "slam/models/StorageStatus.h"

#include <gtest/gtest.h>

namespace veyrun {
namespace {

struct SizeRow {
  std::optional<qint64> megabytes;
  const char* text;
};

class StorageSizeTest : public testing::TestWithParam<SizeRow> {};

TEST_P(StorageSizeTest, megabytesAreFormattedAsBytes) {
  const StorageStatus storage(std::nullopt, GetParam().megabytes, std::nullopt, 1);
  EXPECT_EQ(storage.freeSpaceStr(), GetParam().text);
}

// The last row is the largest: 2^40 megabytes times 2^20 is 2^60 bytes, which still fits in a
// qint64. Zero and absent both give 0 B, without decimals.
INSTANTIATE_TEST_SUITE_P(Rows, StorageSizeTest,
                         testing::Values(SizeRow{2048, "2.00 GB"}, SizeRow{std::nullopt, "0 B"},
                                         SizeRow{0, "0 B"}, SizeRow{1, "1.00 MB"},
                                         SizeRow{4096, "4.00 GB"}, SizeRow{1048576 * 3, "3.00 TB"},
                                         SizeRow{qint64(1) << 40, "1.00 EB"}));

TEST(StorageStatusTest, sizesAndTextsOfEachField) {
  // Units step by 1024: 476940 / 1024 = 465.76 and 474892 / 1024 = 463.76.
  const StorageStatus storage(476940, 2048, 474892, 1);
  EXPECT_EQ(storage.totalSpaceStr(), "465.76 GB");
  EXPECT_EQ(storage.usedSpaceStr(), "463.76 GB");
  EXPECT_EQ(storage.freeSpaceSize(), (DataSize{2.0, DataSizeUnit::GiB}));
  EXPECT_EQ(storage.totalSpaceSize().unit, DataSizeUnit::GiB);
  EXPECT_EQ(StorageStatus().totalSpaceSize(), DataSize::zero);
  // The space at the end belongs to the text.
  EXPECT_EQ(storage.toString(), "total:476940MB, free:2048MB, used:474892MB, status 1 ");
  EXPECT_EQ(StorageStatus().toString(), "total:nullMB, free:nullMB, used:nullMB, status null ");
}

TEST(StorageStatusTest, mapReadsOptionalIntegers) {
  const auto storage = StorageStatus::map({{"totalSpace", 100}, {"freeSpace", 60}, {"status", 1}});
  ASSERT_TRUE(storage);
  EXPECT_EQ(storage->totalSpace, 100);
  EXPECT_EQ(storage->freeSpace, 60);
  // A missing usedSpace stays empty; it is not worked out as 100 - 60.
  EXPECT_FALSE(storage->usedSpace);
  EXPECT_EQ(storage->status, 1);
  EXPECT_FALSE(StorageStatus::map({{"freeSpace", "60"}}));
  EXPECT_FALSE(StorageStatus::map({{"status", 0.5}}));
}

}  // namespace
}  // namespace veyrun
