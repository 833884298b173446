/*
 * Converts a project record between a database row, a JSON object and JSON text, and describes the
 * table that holds it. The position of a property in `names` is also its column number in the
 * schema, in `toRow` and in `fromRow`, so a new or moved property must change in each of these
 * together. Rows are read leniently, with missing values becoming defaults, while JSON is checked
 * by type and gives a failure that names a bad key.
 */
#include "model/project/Project.h"

#include <cmath>

#include <QJsonArray>
#include <QJsonDocument>

#include "utils/OrderedJson.h"

namespace veyrun {
namespace {

// Property names in schema order, the order of the row and the JSON text.
const QStringList names = {QStringLiteral("id"),
                           QStringLiteral("projectId"),
                           QStringLiteral("sortieId"),
                           QStringLiteral("deviceSn"),
                           QStringLiteral("projectCreatedAt"),
                           QStringLiteral("userPhone"),
                           QStringLiteral("size"),
                           QStringLiteral("fileNum"),
                           QStringLiteral("name"),
                           QStringLiteral("projectUpdatedAt"),
                           QStringLiteral("fileList"),
                           QStringLiteral("isUploaded"),
                           QStringLiteral("isDeleted"),
                           QStringLiteral("info"),
                           QStringLiteral("updatedAt")};

template <class T>
QVariant toVariant(const std::optional<T>& value) {
  // An unset value becomes an invalid variant, which counts as null and is read back as unset by
  // `fromRow`.
  return value ? QVariant::fromValue(*value) : QVariant();
}

template <class T>
QJsonValue toJson(const std::optional<T>& value) {
  return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

// 3 and 3.0 both give 3, while 3.5 and the text "3" give none. The limit is 2 to the power of 53
// and is itself accepted; beyond it, neighbouring whole numbers can share one double.
std::optional<qint64> integerOf(const QJsonValue& value) {
  if (!value.isDouble()) return std::nullopt;
  const double number = value.toDouble();
  // JSON numbers are doubles: only whole numbers inside the exact range count.
  if (std::trunc(number) != number || std::abs(number) > 9007199254740992.0) return std::nullopt;
  return qint64(number);
}

// Reads typed values and remembers the first key that fails instead of stopping there. After a
// failure the returned values are mere fillers, so the caller must check `ok` after its last read
// and before using the results. The JSON object is held by reference and must outlive the reader.
class JsonReader {
 public:
  explicit JsonReader(const QJsonObject& json) : json(json) {}

  // A missing key or a null is a failure here, but an empty text is accepted.
  QString requiredText(const QString& key) {
    const QJsonValue value = json.value(key);
    if (!value.isString()) fail(key);
    return value.toString();
  }
  qint64 requiredInteger(const QString& key) {
    const auto value = integerOf(json.value(key));
    if (!value) fail(key);
    // The 0 only fills in after a failure, which `fail` has already recorded.
    return value.value_or(0);
  }
  // Absent and null both mean unset; only a value of another type is a failure. `integer` and
  // `boolean` follow the same rule.
  std::optional<QString> text(const QString& key) {
    const QJsonValue value = json.value(key);
    if (value.isUndefined() || value.isNull()) return std::nullopt;
    if (!value.isString()) fail(key);
    return value.toString();
  }
  std::optional<qint64> integer(const QString& key) {
    const QJsonValue value = json.value(key);
    if (value.isUndefined() || value.isNull()) return std::nullopt;
    const auto number = integerOf(value);
    if (!number) fail(key);
    return number;
  }
  std::optional<bool> boolean(const QString& key) {
    const QJsonValue value = json.value(key);
    if (value.isUndefined() || value.isNull()) return std::nullopt;
    if (!value.isBool()) fail(key);
    return value.toBool();
  }
  [[nodiscard]] const QString& firstBadKey() const { return badKey; }
  [[nodiscard]] bool ok() const { return badKey.isEmpty(); }

 private:
  void fail(const QString& key) {
    // Later failures don't replace the first. An empty `badKey` stands for success, so keys
    // themselves must not be empty.
    if (badKey.isEmpty()) badKey = key;
  }
  const QJsonObject& json;
  QString badKey;
};

}  // namespace

// Takes the required properties and two of the optional ones; `fromRow` and `fromEJson` assign the
// rest afterwards.
Project::Project(qint64 id, QString projectId, QString sortieId, QString deviceSn,
                 QString projectCreatedAt, QString userPhone, std::optional<QString> name,
                 std::optional<QString> projectUpdatedAt) {
  data.id = id;
  data.projectId = std::move(projectId);
  data.sortieId = std::move(sortieId);
  data.deviceSn = std::move(deviceSn);
  data.projectCreatedAt = std::move(projectCreatedAt);
  data.userPhone = std::move(userPhone);
  data.name = std::move(name);
  data.projectUpdatedAt = std::move(projectUpdatedAt);
}

const TableSchema& Project::tableSchema() {
  // Built on the first call and shared by later ones, so the returned reference stays valid.
  static const TableSchema schema = [] {
    TableSchema table{QStringLiteral("Project"), {}, {}};
    const auto add = [&](const QString& name, FieldType type, bool required = false) {
      // The last value is true for the `id` column alone.
      table.fields.push_back({name, type, required, name == QStringLiteral("id")});
    };
    add(names[0], FieldType::integer, true);
    // Columns 1 to 5, `projectId` to `userPhone`, are the required texts, matching the
    // non-optional arguments of the constructor. The columns after them may be null.
    for (int i = 1; i <= 5; ++i) add(names[i], FieldType::text, true);
    add(names[6], FieldType::integer);
    add(names[7], FieldType::integer);
    add(names[8], FieldType::text);
    add(names[9], FieldType::text);
    add(names[10], FieldType::text);
    add(names[11], FieldType::boolean);
    add(names[12], FieldType::boolean);
    add(names[13], FieldType::text);
    add(names[14], FieldType::text);
    table.indexes.push_back({QStringLiteral("Project_projectId"), {names[1]}});
    return table;
  }();
  return schema;
}

QVariantList Project::toRow() const {
  // Values are placed by position, so this order must stay that of `names`; `toEJson` pairs the
  // two lists by index.
  return {data.id,
          data.projectId,
          data.sortieId,
          data.deviceSn,
          data.projectCreatedAt,
          data.userPhone,
          toVariant(data.size),
          toVariant(data.fileNum),
          toVariant(data.name),
          toVariant(data.projectUpdatedAt),
          toVariant(data.fileList),
          toVariant(data.isUploaded),
          toVariant(data.isDeleted),
          toVariant(data.info),
          toVariant(data.updatedAt)};
}

// A position beyond the end of the row reads as null, so a short row leaves optional properties
// unset and gives required ones 0 or an empty text.
Project Project::fromRow(const QVariantList& row) {
  const auto text = [&](int i) {
    return row.value(i).isNull() ? std::nullopt : std::optional<QString>(row.value(i).toString());
  };
  const auto integer = [&](int i) {
    return row.value(i).isNull() ? std::nullopt : std::optional<qint64>(row.value(i).toLongLong());
  };
  const auto boolean = [&](int i) {
    return row.value(i).isNull() ? std::nullopt : std::optional<bool>(row.value(i).toBool());
  };
  // The constructor takes columns 8 and 9, `name` and `projectUpdatedAt`, before `size` and
  // `fileNum` from columns 6 and 7, so the indexes here don't run in sequence.
  Project project(row.value(0).toLongLong(), row.value(1).toString(), row.value(2).toString(),
                  row.value(3).toString(), row.value(4).toString(), row.value(5).toString(),
                  text(8), text(9));
  project.data.size = integer(6);
  project.data.fileNum = integer(7);
  project.data.fileList = text(10);
  project.data.isUploaded = boolean(11);
  project.data.isDeleted = boolean(12);
  project.data.info = text(13);
  project.data.updatedAt = text(14);
  return project;
}

QJsonObject Project::toEJson() const {
  const QVariantList row = toRow();
  QJsonObject json;
  // Indexes both lists together, so a row must hold at least as many values as there are names.
  // Null variants become JSON nulls, keeping each key present.
  for (int i = 0; i < names.size(); ++i) json.insert(names[i], QJsonValue::fromVariant(row[i]));
  return json;
}

QByteArray Project::toEJsonText() const {
  const QJsonObject json = toEJson();
  OrderedJson::Members members;
  // A `QJsonObject` sorts its keys, so writing it out directly would lose the schema order; the
  // members are lined up again by `names`.
  for (const QString& name : names) members.emplace_back(name, json.value(name));
  return OrderedJson::object(std::move(members)).text();
}

Result<Project, ProjectJsonCode> Project::fromEJson(const QJsonObject& json) {
  JsonReader read(json);
  // Reads go on past a bad value, so `project` may hold fillers until the check at the end.
  Project project(read.requiredInteger(names[0]), read.requiredText(names[1]),
                  read.requiredText(names[2]), read.requiredText(names[3]),
                  read.requiredText(names[4]), read.requiredText(names[5]), read.text(names[8]),
                  read.text(names[9]));
  project.data.size = read.integer(names[6]);
  project.data.fileNum = read.integer(names[7]);
  project.data.fileList = read.text(names[10]);
  project.data.isUploaded = read.boolean(names[11]);
  project.data.isDeleted = read.boolean(names[12]);
  project.data.info = read.text(names[13]);
  project.data.updatedAt = read.text(names[14]);
  // Must follow the last read. A `size` given as the text "12" fails with "invalid project JSON at
  // key size" if nothing else is wrong, while a missing `size` passes as unset.
  if (!read.ok()) {
    return failure(ProjectJsonCode::invalidJson,
                   QStringLiteral("invalid project JSON at key ") + read.firstBadKey());
  }
  return project;
}

}  // namespace veyrun
