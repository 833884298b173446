/*
 * Checks the JSON that a project is turned into for saving and renaming in the cloud. One fully
 * filled project is written out and compared as text, since key order shows only there, then as a
 * map to prove that local fields stay out. The same project then gets unusable file trees, which
 * must turn into an empty list.
 */
#include "model/project/ProjectExt.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace veyrun {
namespace {

TEST(ProjectExtTest, theSaveFormHasTheCloudsKeysInOrderAndNothingLocal) {
  Project project(9, "aaaaaaaa-1111-2222-3333-444444444444", "SN_A", "SN-1", "2024-04-01 00:00:00",
                  "13800000001", QString("n \"1\""));
  project.setSize(4096);
  project.setFileNum(2);
  project.setIsUploaded(false);
  project.setIsDeleted(false);
  project.setInfo(QString("{}"));
  project.setUpdatedAt(QString("2024-05-01 00:00:00"));
  // The outer entry has camelCase keys and the inner one snake_case keys. Both must come out in
  // snake_case, so the conversion has to reach nested entries.
  project.setFileList(QString::fromUtf8(
      QJsonDocument(
          QJsonArray{QJsonObject{{"fileName", "d"},
                                 {"fileSize", "3"},
                                 {"fileCreatedAt", "c"},
                                 {"fileUpdatedAt", "u"},
                                 {"isDirectory", true},
                                 {"fileList", QJsonArray{QJsonObject{{"filename", "f"},
                                                                     {"file_size", "3"},
                                                                     {"file_created_at", "c2"},
                                                                     {"file_updated_at", "u2"},
                                                                     {"is_directory", false}}}}}})
          .toJson()));

  // The project_updated_at value is null although updatedAt was set above: the local change time
  // does not stand in for it.
  EXPECT_EQ(
      ProjectExt::toJsonText(project),
      "{\"name\":\"n \\\"1\\\"\",\"size\":4096,\"serial_no\":\"SN-1\",\"project_id\":"
      "\"aaaaaaaa-1111-2222-3333-444444444444\",\"sortie_id\":\"SN_A\",\"project_created_at\":"
      "\"2024-04-01 00:00:00\",\"project_updated_at\":null,\"file_num\":2,\"file_list\":[{"
      "\"filename\":\"d\",\"file_size\":\"3\",\"file_created_at\":\"c\",\"file_updated_at\":\"u\","
      "\"is_directory\":true,\"file_list\":[{\"filename\":\"f\",\"file_size\":\"3\","
      "\"file_created_at\":\"c2\",\"file_updated_at\":\"u2\",\"is_directory\":false}]}]}");
  const QJsonObject map = ProjectExt::toMap(project);
  for (const char* local : {"id", "userPhone", "info", "updatedAt", "isDeleted", "isUploaded"}) {
    EXPECT_FALSE(map.contains(local)) << local;
  }

  struct Case {
    const char* name;
    std::optional<QString> tree;
  };
  // The project is reused, so each row replaces the tree of the row before it.
  for (const Case& c : std::vector<Case>{
           {"no tree", std::nullopt}, {"an empty text", QString()}, {"not JSON", QString("[{")}}) {
    SCOPED_TRACE(c.name);
    project.setFileList(c.tree);
    EXPECT_EQ(ProjectExt::toMap(project)["file_list"], QJsonArray());
  }
  // A rename sends just the id and the new name, with non-ASCII characters left unescaped.
  EXPECT_EQ(ProjectExt::renameJsonText("p", "名"), "{\"project_id\":\"p\",\"name\":\"名\"}");
}

}  // namespace
}  // namespace veyrun
