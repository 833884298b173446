#pragma once

#include <optional>

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include "utils/Result.h"

namespace veyrun {

enum class ProjectFileCode { notAnEntry };

// One entry of a project's file tree: camel-case keys inside a record's `fileList`
// (toMap), snake-case keys toward the cloud (toRequestMap).
struct ProjectFile {
  QString fileName;
  // Bytes as decimal text; a folder's is the sum over its content.
  QString fileSize;
  // "y-MM-dd HH:mm:ss"
  QString fileCreatedAt;
  QString fileUpdatedAt;
  bool isDirectory = false;
  // A folder's content as maps of either form; absent for a file.
  std::optional<QJsonArray> fileList;

  [[nodiscard]] QJsonObject toMap() const;
  [[nodiscard]] QJsonObject toRequestMap() const;
  // Either key form, the camel-case key first. The four texts must be texts, a present
  // `fileList` a list; the nested entries are kept as they were read.
  [[nodiscard]] static Result<ProjectFile, ProjectFileCode> fromJson(const QJsonObject& map);
  // True when every entry of the list, at any depth, reads with fromJson.
  [[nodiscard]] static bool isTree(const QJsonArray& list);

  bool operator==(const ProjectFile&) const = default;
};

}  // namespace veyrun
