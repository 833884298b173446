/*
 * Creates pending project changes and converts them to JSON and back. make stamps the time, toMap
 * writes all five keys, and fromJson checks the types before it hands out an operation, reporting
 * a mismatch through Result. What toMap writes, fromJson reads back as an equal value.
 */
#include "model/project/ProjectSyncOperation.h"

#include <QJsonValue>

namespace veyrun {
namespace {

QJsonValue optionalText(const std::optional<QString>& text) {
  return text ? QJsonValue(*text) : QJsonValue(QJsonValue::Null);
}

// nullopt in `bad` marks a value of another type than text or null.
std::optional<QString> readText(const QJsonObject& map, const char* key, bool& bad) {
  // `bad` is set but not cleared here, so one flag can gather the outcome of several calls; the
  // caller must start it at false.
  const QJsonValue value = map.value(QLatin1String(key));
  if (value.isUndefined() || value.isNull()) return std::nullopt;
  if (!value.isString()) bad = true;
  // For a value of a wrong type this is an empty text, so the result must not be used once `bad`
  // is set.
  return value.toString();
}

}  // namespace

ProjectSyncOperation ProjectSyncOperation::make(ProjectOperation type, QString projectId,
                                                std::optional<QString> key,
                                                std::optional<QString> value,
                                                const QDateTime& nowUtc) {
  // Converted to UTC before formatting: 10:00 in a UTC+8 zone is stored as 02:00:00. The text
  // carries no zone mark, so readers have to know it is UTC.
  return {.type = type,
          .projectId = std::move(projectId),
          .key = std::move(key),
          .value = std::move(value),
          .updatedAt = nowUtc.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))};
}

QJsonObject ProjectSyncOperation::toMap() const {
  // The number is spelled out here and interpreted in fromJson, so a new kind of operation needs a
  // change in both places.
  return {{QStringLiteral("type"), type == ProjectOperation::Delete ? 0 : 1},
          {QStringLiteral("projectId"), projectId},
          {QStringLiteral("key"), optionalText(key)},
          {QStringLiteral("value"), optionalText(value)},
          {QStringLiteral("updatedAt"), optionalText(updatedAt)}};
}

Result<ProjectSyncOperation, SyncOperationCode> ProjectSyncOperation::fromJson(
    const QJsonObject& map) {
  const QJsonValue type = map.value(QLatin1String("type"));
  const QJsonValue projectId = map.value(QLatin1String("projectId"));
  if (!type.isDouble() || !projectId.isString()) {
    return failure(SyncOperationCode::notAnOperation, QStringLiteral("type or projectId"));
  }
  bool bad = false;
  // Members in a braced list are initialized in order, so all three readText calls have run before
  // `bad` is tested below. For the type, 0 gives Delete, while 1, 2 or 0.5 give Update.
  ProjectSyncOperation operation{
      .type = type.toDouble() == 0 ? ProjectOperation::Delete : ProjectOperation::Update,
      .projectId = projectId.toString(),
      .key = readText(map, "key", bad),
      .value = readText(map, "value", bad),
      .updatedAt = readText(map, "updatedAt", bad)};
  if (bad) {
    return failure(SyncOperationCode::notAnOperation, QStringLiteral("key, value or updatedAt"));
  }
  return operation;
}

QString ProjectSyncOperation::toString() const {
  // The time is not part of this text, and an absent key or value prints the same as the text
  // "null".
  return QStringLiteral("{type: ") + projectOperationName(type) + QStringLiteral(", projectId: ") +
         projectId + QStringLiteral(", key: ") + key.value_or(QStringLiteral("null")) +
         QStringLiteral(", value: ") + value.value_or(QStringLiteral("null")) + QLatin1Char('}');
}

}  // namespace veyrun
