/*
 * Builds the JSON text in which a project record goes to the cloud. The text is joined by hand
 * because QJsonObject sorts its keys and would lose the required order. scalarText quotes and
 * escapes single values, objectText joins finished pieces, and treeText rewrites the stored file
 * tree entry by entry, depth first. toMap parses the finished text again, so both forms carry the
 * same values.
 */
#include "model/project/ProjectExt.h"

#include <utility>
#include <vector>

#include <QJsonArray>
#include <QJsonDocument>

#include "model/project/ProjectFile.h"

namespace veyrun {
namespace {

using Members = std::vector<std::pair<QString, QByteArray>>;

// One value as JSON text; QJsonDocument takes only containers, so it goes inside a list.
QByteArray scalarText(const QJsonValue& value) {
  // The brackets of the list are cut off again: 5 becomes "[5]", and mid(1, 1) leaves "5".
  const QByteArray list = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
  return list.mid(1, list.size() - 2);
}

// Values must already be JSON text, as they are pasted in unchanged; only the keys are escaped
// here.
QByteArray objectText(const Members& members) {
  QByteArray text = "{";
  for (const auto& [key, value] : members) {
    // A size of 1 means only the opening brace is there, so the first member gets no comma.
    if (text.size() > 1) text += ',';
    text += scalarText(key) + ':' + value;
  }
  return text + '}';
}

template <class T>
QJsonValue orNull(const std::optional<T>& value) {
  return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

QJsonArray storedTree(const Project& project) {
  // Absent and empty text both give an empty list. Text that does not parse, or whose root is not
  // an array, ends the same way, since array() is then empty.
  if (!project.fileList() || project.fileList()->isEmpty()) return {};
  return QJsonDocument::fromJson(project.fileList()->toUtf8()).array();
}

// The request form of a tree's entries, in order; what does not read is left out.
QByteArray treeText(const QJsonArray& list) {
  QByteArray text = "[";
  for (const QJsonValue& value : list) {
    // A value that is no object turns into an empty one here, which fromJson rejects for its
    // missing file name.
    const auto entry = ProjectFile::fromJson(value.toObject());
    if (!entry) continue;
    Members members{{QStringLiteral("filename"), scalarText(entry->fileName)},
                    {QStringLiteral("file_size"), scalarText(entry->fileSize)},
                    {QStringLiteral("file_created_at"), scalarText(entry->fileCreatedAt)},
                    {QStringLiteral("file_updated_at"), scalarText(entry->fileUpdatedAt)},
                    {QStringLiteral("is_directory"), scalarText(entry->isDirectory)}};
    // An empty folder keeps "file_list" as [], while an entry without a list gets no such key.
    if (entry->fileList)
      members.emplace_back(QStringLiteral("file_list"), treeText(*entry->fileList));
    // Tests the text written so far and not the position, because a skipped first entry would
    // otherwise leave a leading comma.
    if (text.size() > 1) text += ',';
    text += objectText(members);
  }
  return text + ']';
}

}  // namespace

QJsonObject ProjectExt::toMap(const Project& project) {
  // The key order is lost in this form; use toJsonText where it matters.
  return QJsonDocument::fromJson(toJsonText(project)).object();
}

QByteArray ProjectExt::toJsonText(const Project& project) {
  return objectText(
      {{QStringLiteral("name"), scalarText(orNull(project.name()))},
       {QStringLiteral("size"), scalarText(orNull(project.size()))},
       {QStringLiteral("serial_no"), scalarText(project.deviceSn())},
       {QStringLiteral("project_id"), scalarText(project.projectId())},
       {QStringLiteral("sortie_id"), scalarText(project.sortieId())},
       {QStringLiteral("project_created_at"), scalarText(project.projectCreatedAt())},
       {QStringLiteral("project_updated_at"), scalarText(orNull(project.projectUpdatedAt()))},
       {QStringLiteral("file_num"), scalarText(orNull(project.fileNum()))},
       {QStringLiteral("file_list"), treeText(storedTree(project))}});
}

QByteArray ProjectExt::renameJsonText(const QString& projectId, const QString& name) {
  return objectText({{QStringLiteral("project_id"), scalarText(projectId)},
                     {QStringLiteral("name"), scalarText(name)}});
}

}  // namespace veyrun
