/*
 * Checks how one entry of a project's file tree is read and written. An entry has a camelCase and
 * a snake_case map form, and the same reader must accept both. The table rows then show which
 * single entries are refused, and the last test shows that one bad entry deep down refuses the
 * whole tree.
 */
#include "model/project/ProjectFile.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace veyrun {
namespace {

// Text that does not parse gives an empty object here, so a typo in a row's JSON would look like
// an entry with missing fields.
QJsonObject objectOf(const char* json) {
  return QJsonDocument::fromJson(json).object();
}

TEST(ProjectFileTest, theTwoMapFormsCarryTheSameEntry) {
  const ProjectFile folder{.fileName = "scan 1",
                           .fileSize = "12",
                           .fileCreatedAt = "2026-12-15 10:00:00",
                           .fileUpdatedAt = "2026-12-15 10:00:00",
                           .isDirectory = true,
                           .fileList = QJsonArray{QJsonObject{{"fileName", "a.las"}}}};
  const QJsonObject camel = folder.toMap();
  const QJsonObject snake = folder.toRequestMap();
  // QJsonObject returns its keys sorted, so these lists are alphabetical and say nothing about
  // writing order. The snake_case name key is "filename", without an underscore.
  EXPECT_EQ(camel.keys(), (QStringList{"fileCreatedAt", "fileList", "fileName", "fileSize",
                                       "fileUpdatedAt", "isDirectory"}));
  EXPECT_EQ(snake.keys(), (QStringList{"file_created_at", "file_list", "file_size",
                                       "file_updated_at", "filename", "is_directory"}));
  EXPECT_EQ(ProjectFile::fromJson(camel).value(), folder);
  EXPECT_EQ(ProjectFile::fromJson(snake).value(), folder);

  // With no list set, the key is left out altogether, not written as null.
  ProjectFile file = folder;
  file.isDirectory = false;
  file.fileList.reset();
  EXPECT_FALSE(file.toMap().contains("fileList"));
}

struct EntryCase {
  const char* name;
  const char* json;
  bool reads;
};

// Each row is one entry as JSON and whether it must be read.
class ProjectFileReadTest : public ::testing::TestWithParam<EntryCase> {};

TEST_P(ProjectFileReadTest, readsOnlyWholeEntries) {
  const auto read = ProjectFile::fromJson(objectOf(GetParam().json));
  EXPECT_EQ(read.has_value(), GetParam().reads) << GetParam().json;
}

// The directory flag may be missing, but a flag of the wrong type is refused, as is a size given
// as a number. Row names become test names, so they must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Rows, ProjectFileReadTest,
    ::testing::Values(
        EntryCase{"camel",
                  R"({"fileName":"a","fileSize":"1","fileCreatedAt":"t","fileUpdatedAt":"t"})",
                  true},
        EntryCase{"snakeWithoutDirectoryFlag",
                  R"({"filename":"a","file_size":"1","file_created_at":"t","file_updated_at":"t"})",
                  true},
        EntryCase{"sizeAsNumber",
                  R"({"fileName":"a","fileSize":1,"fileCreatedAt":"t","fileUpdatedAt":"t"})",
                  false},
        EntryCase{"missingName", R"({"fileSize":"1","fileCreatedAt":"t","fileUpdatedAt":"t"})",
                  false},
        EntryCase{"listNoList",
                  R"({"fileName":"a","fileSize":"1","fileCreatedAt":"t","fileUpdatedAt":"t",)"
                  R"("isDirectory":true,"fileList":{}})",
                  false},
        EntryCase{"directoryAsText",
                  R"({"fileName":"a","fileSize":"1","fileCreatedAt":"t","fileUpdatedAt":"t",)"
                  R"("isDirectory":"true"})",
                  false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ProjectFileTest, aTreeIsRefusedForABrokenEntryAtAnyDepth) {
  // Places the given JSON inside folder "e", which lies in folder "d", so it sits at the third
  // level.
  const auto tree = [](const char* innermost) {
    return QJsonDocument::fromJson(
               QByteArray(R"([{"filename":"d","file_size":"1","file_created_at":"t",)"
                          R"("file_updated_at":"t","is_directory":true,"file_list":[)"
                          R"({"filename":"e","file_size":"1","file_created_at":"t",)"
                          R"("file_updated_at":"t","is_directory":true,"file_list":[)") +
               innermost + "]}]}]")
        .array();
  };
  EXPECT_TRUE(ProjectFile::isTree(
      tree(R"({"filename":"f","file_size":"1","file_created_at":"t","file_updated_at":"t"})")));
  EXPECT_FALSE(ProjectFile::isTree(tree(R"({"filename":"f","file_size":1})")));
  // A bare string in place of an entry object also refuses the tree.
  EXPECT_FALSE(ProjectFile::isTree(tree(R"("f")")));
}

}  // namespace
}  // namespace veyrun
