/*
 * Checks how a project record is written to JSON text and read back. Writing is compared character
 * by character, because key order and explicit nulls matter there. Reading starts from a minimal
 * valid object that the tests alter, either harmlessly or by breaking one member, and a broken
 * member must give an error that names it.
 */
#include "model/project/Project.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace veyrun {
namespace {

// Each call builds a new object, so a test can change its copy without affecting the others.
QJsonObject requiredJson() {
  return QJsonObject{{"id", 7},
                     {"projectId", "0f8fad5b-d9cb-469f-a165-70867728950e"},
                     {"sortieId", "SN_1"},
                     {"deviceSn", "SN123"},
                     {"projectCreatedAt", "2026-01-02 03:04:05"},
                     {"userPhone", "13800000000"}};
}

// Unset fields are written as null, while the empty phone stays "" and the false flag stays false,
// so unset and empty remain distinct.
TEST(ProjectTest, jsonTextHasAllFifteenKeysInSchemaOrder) {
  Project project(7, "p", "SN_1", "SN123", "2026-01-02 03:04:05", "", "name");
  project.setSize(12);
  project.setIsDeleted(false);
  EXPECT_EQ(project.toEJsonText(),
            R"({"id":7,"projectId":"p","sortieId":"SN_1","deviceSn":"SN123",)"
            R"("projectCreatedAt":"2026-01-02 03:04:05","userPhone":"","size":12,"fileNum":null,)"
            R"("name":"name","projectUpdatedAt":null,"fileList":null,"isUploaded":null,)"
            R"("isDeleted":false,"info":null,"updatedAt":null})");
  auto back = Project::fromEJson(QJsonDocument::fromJson(project.toEJsonText()).object());
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, project);
}

// A null name reads the same as a missing size: both are absent.
TEST(ProjectTest, missingOptionalsAndNullsAreAbsentAndExtraKeysIgnored) {
  QJsonObject json = requiredJson();
  json["name"] = QJsonValue::Null;
  json["somethingNew"] = "ignored";
  auto project = Project::fromEJson(json);
  ASSERT_TRUE(project);
  EXPECT_FALSE(project->size());
  EXPECT_FALSE(project->name());
  EXPECT_EQ(project->id(), 7);
}

struct BadJsonCase {
  const char* name;
  const char* key;
  QJsonValue value;  // undefined: the key is removed
};

class ProjectBadJsonTest : public ::testing::TestWithParam<BadJsonCase> {};

TEST_P(ProjectBadJsonTest, givesAnInvalidJsonErrorAndNoRecord) {
  QJsonObject json = requiredJson();
  if (GetParam().value.isUndefined()) {
    json.remove(GetParam().key);
  } else {
    json[GetParam().key] = GetParam().value;
  }
  auto project = Project::fromEJson(json);
  ASSERT_FALSE(project);
  EXPECT_EQ(project.error().code, ProjectJsonCode::invalidJson);
  // The detail must contain the key, so that the error tells which member was bad.
  EXPECT_TRUE(project.error().detail.contains(GetParam().key));
}

// Optional members are checked too: size, isDeleted and name may be missing, but a value of the
// wrong type fails the whole record. An id of 7.5 is refused, not rounded.
INSTANTIATE_TEST_SUITE_P(
    Rows, ProjectBadJsonTest,
    ::testing::Values(BadJsonCase{"noUserPhone", "userPhone", QJsonValue::Undefined},
                      BadJsonCase{"noId", "id", QJsonValue::Undefined},
                      BadJsonCase{"nullProjectId", "projectId", QJsonValue::Null},
                      BadJsonCase{"idText", "id", "7"}, BadJsonCase{"idFraction", "id", 7.5},
                      BadJsonCase{"sizeText", "size", "12 MB"},
                      BadJsonCase{"isDeletedText", "isDeleted", "yes"},
                      BadJsonCase{"nameNumber", "name", 3}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace veyrun
