#pragma once

#include <optional>

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include "model/project/ProjectOperation.h"
#include "utils/Result.h"

namespace veyrun {

enum class SyncOperationCode { notAnOperation };

// One local change of a project that the cloud has not heard of yet: a rename (`Update` of
// the key "name") or a deletion. A plain value.
struct ProjectSyncOperation {
  ProjectOperation type = ProjectOperation::Update;
  QString projectId;
  std::optional<QString> key;
  std::optional<QString> value;
  // UTC, "yyyy-MM-dd HH:mm:ss".
  std::optional<QString> updatedAt;

  // A change made at `nowUtc`.
  [[nodiscard]] static ProjectSyncOperation make(ProjectOperation type, QString projectId,
                                                 std::optional<QString> key,
                                                 std::optional<QString> value,
                                                 const QDateTime& nowUtc);
  [[nodiscard]] static ProjectSyncOperation deletion(QString projectId, const QDateTime& nowUtc) {
    return make(ProjectOperation::Delete, std::move(projectId), {}, {}, nowUtc);
  }
  [[nodiscard]] static ProjectSyncOperation rename(QString projectId, QString name,
                                                   const QDateTime& nowUtc) {
    return make(ProjectOperation::Update, std::move(projectId), QStringLiteral("name"),
                std::move(name), nowUtc);
  }

  // "type" (0 or 1), "projectId", "key", "value", "updatedAt"; absent texts as null.
  [[nodiscard]] QJsonObject toMap() const;
  // Needs "projectId" as text and "type" as a number (0 is Delete, any other Update); the
  // optional texts may be null or missing, another type is an error.
  [[nodiscard]] static Result<ProjectSyncOperation, SyncOperationCode> fromJson(
      const QJsonObject& map);
  [[nodiscard]] QString toString() const;

  bool operator==(const ProjectSyncOperation&) const = default;
};

}  // namespace veyrun
