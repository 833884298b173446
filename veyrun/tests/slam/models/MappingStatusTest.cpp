/*
 * Checks the mapping progress record, whose five members are all required and must be numbers.
 * Whole members drop their fraction, where the JsonReader integer read would fail, and values
 * beyond 64 bits are clamped.
 */
#include "slam/models/MappingStatus.h"

#include <limits>

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace veyrun {
namespace {

// Fractions are cut and not rounded: 1.9 becomes 1 and 2.7 becomes 2. The text form prints real
// members with a decimal part, while JSON writes 12.0 as 12. The JSON keys come out in
// alphabetical order because QJsonObject sorts them.
TEST(MappingStatusTest, wholeMembersAreCutAndRealMembersMadeReal) {
  const auto status = MappingStatus::fromJson(
      QJsonDocument::fromJson(
          R"({"id":1.9,"mission_id":4,"state":2.7,"timestamp":12,"progress":1})")
          .object());
  ASSERT_TRUE(status);
  EXPECT_EQ(status->id, 1);
  EXPECT_EQ(status->state, 2);
  EXPECT_DOUBLE_EQ(status->timestamp, 12.0);
  EXPECT_EQ(status->toString(),
            "MappingStatus{id: 1, mission_id: 4, state: 2, timestamp: 12.0, progress: 1.0}");
  EXPECT_EQ(QJsonDocument(status->toJson()).toJson(QJsonDocument::Compact),
            R"({"id":1,"mission_id":4,"progress":1,"state":2,"timestamp":12})");
  EXPECT_EQ(*MappingStatus::fromJson(status->toJson()), *status);
}

TEST(MappingStatusTest, aMissingOrMistypedMemberIsAnError) {
  const QJsonObject full{
      {"id", 1}, {"mission_id", 1}, {"state", 1}, {"timestamp", 1}, {"progress", 1}};
  for (const char* key : {"id", "mission_id", "state", "timestamp", "progress"}) {
    QJsonObject missing = full;
    missing.remove(key);
    EXPECT_EQ(MappingStatus::fromJson(missing).error().code, RecordError::missingKey) << key;
    QJsonObject text = full;
    text.insert(key, "1");
    EXPECT_EQ(MappingStatus::fromJson(text).error().code, RecordError::wrongType) << key;
  }
}

// A number as JSON text and the state it must give.
struct CutCase {
  const char* number;
  qint64 expected;
};

// Wholes past the 64-bit range are clamped to its ends; 2^63 is the first double past it.
TEST(MappingStatusTest, wholeMembersPastTheRangeAreClampedToItsEnds) {
  constexpr qint64 max = std::numeric_limits<qint64>::max();
  constexpr qint64 min = std::numeric_limits<qint64>::min();
  // 9223372036854774784 is 2^63 - 1024, the largest double below 2^63, so it is kept exactly as
  // max - 1023. The lowest value, -2^63, is itself a double and fits, and the next double below it
  // is clamped to min.
  for (const CutCase row :
       {CutCase{"9223372036854775808", max}, CutCase{"1e19", max}, CutCase{"3.3e22", max},
        CutCase{"9223372036854774784", max - 1023}, CutCase{"-9223372036854775808", min},
        CutCase{"-1e19", min}, CutCase{"-9223372036854777856", min}}) {
    // The digits are pasted in as text, so the JSON parser sees them exactly as written in the
    // table.
    const QByteArray json = QByteArray(R"({"id":1,"mission_id":1,"timestamp":1,"progress":1,)") +
                            R"("state":)" + row.number + "}";
    const auto status = MappingStatus::fromJson(QJsonDocument::fromJson(json).object());
    ASSERT_TRUE(status) << row.number;
    EXPECT_EQ(status->state, row.expected) << row.number;
  }
}

}  // namespace
}  // namespace veyrun
