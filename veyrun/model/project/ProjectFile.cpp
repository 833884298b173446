/*
 * Reads and writes one file tree entry under two spellings of its keys. Two parallel key tables
 * drive both directions: mapOf writes by position, and fromJson looks up the same position in both
 * tables. Nested lists pass through as raw JSON, so toMap and toRequestMap rename only the entry's
 * own keys; isTree is the method here that descends into them.
 */
#include "model/project/ProjectFile.h"

namespace veyrun {
namespace {

// Entries come from our own download and from the cloud, whose keys are snake case.
QJsonValue eitherKey(const QJsonObject& map, const char* camel, const char* snake) {
  // Only a missing camel-case key falls back to the other. A null counts as present: {"fileName":
  // null, "filename": "a"} yields null, and fromJson then refuses the entry.
  const QJsonValue value = map.value(QLatin1String(camel));
  return value.isUndefined() ? map.value(QLatin1String(snake)) : value;
}

QJsonObject mapOf(const ProjectFile& file, const char* const (&keys)[6]) {
  QJsonObject map{{QLatin1String(keys[0]), file.fileName},
                  {QLatin1String(keys[1]), file.fileSize},
                  {QLatin1String(keys[2]), file.fileCreatedAt},
                  {QLatin1String(keys[3]), file.fileUpdatedAt},
                  {QLatin1String(keys[4]), file.isDirectory}};
  // Without a list the key is left out instead of written as null.
  if (file.fileList) map.insert(QLatin1String(keys[5]), *file.fileList);
  return map;
}

// Positions matter: 0 to 3 are the texts in the order of `texts` in fromJson, 4 is the folder
// flag, 5 the nested list. Both tables and mapOf must change together.
constexpr const char* camelKeys[6] = {"fileName",      "fileSize",    "fileCreatedAt",
                                      "fileUpdatedAt", "isDirectory", "fileList"};
constexpr const char* snakeKeys[6] = {"filename",        "file_size",    "file_created_at",
                                      "file_updated_at", "is_directory", "file_list"};

}  // namespace

QJsonObject ProjectFile::toMap() const {
  return mapOf(*this, camelKeys);
}

QJsonObject ProjectFile::toRequestMap() const {
  return mapOf(*this, snakeKeys);
}

Result<ProjectFile, ProjectFileCode> ProjectFile::fromJson(const QJsonObject& map) {
  ProjectFile file;
  QString* const texts[4] = {&file.fileName, &file.fileSize, &file.fileCreatedAt,
                             &file.fileUpdatedAt};
  for (int i = 0; i < 4; ++i) {
    const QJsonValue value = eitherKey(map, camelKeys[i], snakeKeys[i]);
    // A missing key is undefined and so fails here too; an empty text passes.
    if (!value.isString()) {
      return failure(ProjectFileCode::notAnEntry,
                     QStringLiteral("%1 is no text").arg(camelKeys[i]));
    }
    *texts[i] = value.toString();
  }
  const QJsonValue directory = eitherKey(map, camelKeys[4], snakeKeys[4]);
  // Missing and null both mean false, but a value such as 1 or "true" is an error and is not
  // converted.
  if (!directory.isUndefined() && !directory.isNull() && !directory.isBool()) {
    return failure(ProjectFileCode::notAnEntry, QStringLiteral("isDirectory is no bool"));
  }
  file.isDirectory = directory.toBool(false);
  const QJsonValue list = eitherKey(map, camelKeys[5], snakeKeys[5]);
  // Null reads like a missing list; an empty array is kept as a present, empty list.
  if (list.isArray()) {
    file.fileList = list.toArray();
  } else if (!list.isUndefined() && !list.isNull()) {
    return failure(ProjectFileCode::notAnEntry, QStringLiteral("fileList is no list"));
  }
  return file;
}

bool ProjectFile::isTree(const QJsonArray& list) {
  for (const QJsonValue& entry : list) {
    if (!entry.isObject()) return false;
    const auto file = fromJson(entry.toObject());
    // fromJson checks one level only, so the nested list is checked by recursion. An empty list
    // counts as a tree.
    if (!file || (file->fileList && !isTree(*file->fileList))) return false;
  }
  return true;
}

}  // namespace veyrun
