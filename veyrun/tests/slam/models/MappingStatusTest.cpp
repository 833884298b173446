#include "slam/models/MappingStatus.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace veyrun {
namespace {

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

}  // namespace
}  // namespace veyrun
