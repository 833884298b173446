/*
 * Checks the queued project changes, deletions and renames, in their map form and their text form.
 * Operations are built by the factory functions, written to a map and read back, which must give
 * an equal value. A table then sets out which maps are read, and as which type, and which are
 * refused.
 */
#include "model/project/ProjectSyncOperation.h"

#include <QJsonArray>

#include <gtest/gtest.h>

namespace veyrun {
namespace {

// Given in UTC, so the expected texts do not depend on the machine's time zone.
const QDateTime at(QDate(2024, 5, 1), QTime(10, 0, 1), Qt::UTC);

TEST(ProjectSyncOperationTest, bothKindsKeepTheirFieldsThroughTheMapForm) {
  // The third operation has a zone eight hours ahead of UTC: its 18:00 must be stored as 10:00.
  const std::vector<ProjectSyncOperation> operations{
      ProjectSyncOperation::deletion("p1", at), ProjectSyncOperation::rename("p2", "新 name", at),
      ProjectSyncOperation::make(
          ProjectOperation::Delete, "p3", {}, {},
          QDateTime(QDate(2024, 5, 1), QTime(18, 0), Qt::OffsetFromUTC, 8 * 3600))};
  for (const auto& operation : operations) {
    SCOPED_TRACE(operation.toString().toStdString());
    EXPECT_EQ(ProjectSyncOperation::fromJson(operation.toMap()).value(), operation);
  }
  EXPECT_EQ(operations[1].toMap(), (QJsonObject{{"type", 1},
                                                {"projectId", "p2"},
                                                {"key", "name"},
                                                {"value", "新 name"},
                                                {"updatedAt", "2024-05-01 10:00:01"}}));
  EXPECT_EQ(operations[2].updatedAt, "2024-05-01 10:00:00") << "the change time is kept in UTC";
  // A deletion has no key or value, and both print as null. The change time is not part of this
  // text.
  EXPECT_EQ(operations[0].toString(),
            "{type: ProjectOperation.Delete, projectId: p1, key: null, value: null}");
  EXPECT_EQ(operations[1].toString(),
            "{type: ProjectOperation.Update, projectId: p2, key: name, value: 新 name}");
}

TEST(ProjectSyncOperationTest, mapsThatAreNoOperationAreRefused) {
  struct Case {
    const char* name;
    QJsonObject map;
    std::optional<ProjectOperation> type;
  };
  // An absent type means the map must be refused. The number 7 is still read as an update, whereas
  // a type given as text is refused.
  const std::vector<Case> cases{
      {"type 0", {{"type", 0}, {"projectId", "p"}}, ProjectOperation::Delete},
      {"type 7", {{"type", 7}, {"projectId", "p"}}, ProjectOperation::Update},
      {"no type", {{"projectId", "p"}}, std::nullopt},
      {"type as text", {{"type", "0"}, {"projectId", "p"}}, std::nullopt},
      {"no projectId", {{"type", 0}}, std::nullopt},
      {"a number as value", {{"type", 1}, {"projectId", "p"}, {"value", 5}}, std::nullopt},
      {"null texts",
       {{"type", 1}, {"projectId", "p"}, {"key", QJsonValue::Null}},
       ProjectOperation::Update},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto read = ProjectSyncOperation::fromJson(c.map);
    ASSERT_EQ(read.has_value(), c.type.has_value());
    if (read) {
      EXPECT_EQ(read->type, *c.type);
    }
  }
}

}  // namespace
}  // namespace veyrun
