/*
 * Checks that decodeLastPose takes the final 40-byte record of a payload and gives nothing for a
 * payload that is empty or does not consist of whole records.
 */
#include "cloud/PoseDecoder.h"

#include <gtest/gtest.h>

#include <vector>

#include "ScannerPayloads.h"

namespace ravlo {
namespace {

using veyrun::payloads::Pose;

TEST(PoseDecoderTest, OnlyTheLastRecordCounts) {
  std::vector<Pose> records(2);
  records[0].x = 1.0;
  records[1].head = 7;
  records[1].x = 2.0;
  records[1].y = 3.0;
  records[1].z = 4.0;
  records[1].tail = {5, 6, 7, 8};
  const auto pose = decodeLastPose(veyrun::payloads::poses(records));
  ASSERT_TRUE(pose);
  EXPECT_EQ(pose->head, 7u);
  EXPECT_EQ(pose->x, 2.0f);
  EXPECT_EQ(pose->y, 3.0f);
  EXPECT_EQ(pose->z, 4.0f);
  EXPECT_EQ(pose->tail, (std::array<std::uint32_t, 4>{5, 6, 7, 8}));
}

TEST(PoseDecoderTest, RefusesAnythingButWholeRecords) {
  // 39 and 41 lie one byte either side of a whole record, and 79 is one byte short of two.
  for (std::size_t size : {0u, 39u, 41u, 79u}) {
    EXPECT_FALSE(decodeLastPose(std::vector<std::uint8_t>(size, 0))) << size;
  }
  EXPECT_TRUE(decodeLastPose(std::vector<std::uint8_t>(40, 0)));
}

}  // namespace
}  // namespace ravlo
