/*
 * Turns the module's records into store rows and extended JSON, and back. On the row side a static
 * schema fixes the column order, and rows are read and written purely by position, so the two must
 * change together. A row holds links only as the key or row number of the linked record, while the
 * JSON holds the linked record whole. On the JSON side the numbers and times are wrapped in typed
 * objects, and a read pulls its keys through one EJsonReader, which remembers a failure and
 * reports it at the end. Two store schemas at the bottom group the tables.
 */
#include "kavo/data/Schemas.h"

#include <QJsonArray>
#include <QJsonObject>

#include "utils/NumberText.h"

namespace kavo {
namespace {

using veyrun::FieldType;
using veyrun::OrderedJson;
using veyrun::TableSchema;

// The extended-JSON typed forms of numbers and times.
OrderedJson ejInteger(qint64 value) {
  // The number travels as text because a JSON number is commonly held as a double, which loses
  // digits above 2^53. For example 5 becomes {"$numberLong":"5"}.
  return OrderedJson::object({{QStringLiteral("$numberLong"), QJsonValue(QString::number(value))}});
}
// The value is wrapped as text here too, so realOf can tell a real from an integer by its key, and
// can take NaN and the infinities, which plain JSON numbers cannot express.
OrderedJson ejReal(double value) {
  return OrderedJson::object(
      {{QStringLiteral("$numberDouble"), QJsonValue(veyrun::numberText(value))}});
}
// Wraps an integer in a second object: one second after the epoch gives
// {"$date":{"$numberLong":"1000"}}. Only the instant is kept, not the time zone of the value.
OrderedJson ejDate(const QDateTime& value) {
  return OrderedJson::object({{QStringLiteral("$date"), ejInteger(value.toMSecsSinceEpoch())}});
}
// A missing value is written as an explicit null and not left out, because the reader treats an
// absent key as a failure even for an optional property.
template <class T, class F>
OrderedJson ejOptional(const std::optional<T>& value, F form) {
  return value ? form(*value) : OrderedJson(QJsonValue::Null);
}

// Reads a record's map: every key must be there; null only where the property may be none.
class EJsonReader {
 public:
  // Input that is not an object gives an empty map and a failed reader, so the reads that follow
  // find no keys, hand out defaults and need no check of their own.
  explicit EJsonReader(const QJsonValue& json) : map(json.toObject()), ok(json.isObject()) {}

  QString text(const char* key) { return present(key).toString(); }
  std::optional<QString> optionalText(const char* key) {
    const QJsonValue value = nullable(key);
    if (value.isNull()) return std::nullopt;
    if (!value.isString()) fail();
    return value.toString();
  }
  // A failed read still yields a number here, but the reader is marked as failed by then, so
  // done() drops the record that holds it.
  qint64 integer(const char* key) { return integerOf(present(key)).value_or(0); }
  std::optional<qint64> optionalInteger(const char* key) {
    const QJsonValue value = nullable(key);
    if (value.isNull()) return std::nullopt;
    return integerOf(value);
  }
  double real(const char* key) { return realOf(present(key)).value_or(0); }
  std::optional<double> optionalReal(const char* key) {
    const QJsonValue value = nullable(key);
    if (value.isNull()) return std::nullopt;
    return realOf(value);
  }
  QDateTime date(const char* key) { return dateOf(present(key)).value_or(QDateTime()); }
  std::optional<QDateTime> optionalDate(const char* key) {
    const QJsonValue value = nullable(key);
    if (value.isNull()) return std::nullopt;
    return dateOf(value);
  }
  // Reads a nested record with a reader of its own and passes its failure on to this one. The
  // inner message is dropped: a bad "blh" inside a project's point is reported as invalid JSON of
  // RtkProject. Null means no link and is not a failure.
  template <class T>
  std::optional<T> link(const char* key) {
    const QJsonValue value = nullable(key);
    if (value.isNull()) return std::nullopt;
    auto record = T::fromEJson(value);
    if (!record) {
      fail();
      return std::nullopt;
    }
    return *record;
  }
  // Null or a value of another kind marks the failure and gives an empty array, so the caller's
  // loop simply runs zero times.
  QJsonArray array(const char* key) {
    const QJsonValue value = present(key);
    if (!value.isArray()) fail();
    return value.toArray();
  }
  // The flag is never set back to true, so one bad key spoils the whole record whatever is read
  // after it.
  void fail() { ok = false; }
  // Must be called after the last read, since this is the only place where the flag is looked at.
  // Until then the record may hold defaults in place of values that could not be read.
  template <class T>
  EJsonResult<T> done(T record, const char* type) const {
    if (!ok) {
      return veyrun::failure(EJsonCode::invalidInput,
                             QStringLiteral("invalid extended JSON of ") + type);
    }
    return record;
  }

 private:
  // For properties that may not be none: an absent key has already failed in nullable(), and an
  // explicit null fails here.
  QJsonValue present(const char* key) {
    const QJsonValue value = nullable(key);
    if (value.isNull()) fail();
    return value;
  }
  // Keeps an absent key apart from an explicit null: both come back as null, but only the absent
  // key is a failure.
  QJsonValue nullable(const char* key) {
    const QString name = QLatin1String(key);
    if (!map.contains(name)) {
      fail();
      return QJsonValue::Null;
    }
    return map.value(name);
  }
  // Accepts only the wrapped text form: {"$numberLong":"42"} gives 42, while a bare 42, a number
  // inside the wrapper or text beyond 64 bits fails. The result holds a value even then, namely 0,
  // so callers must rely on the flag and not on an empty optional.
  std::optional<qint64> integerOf(const QJsonValue& value) {
    bool read = false;
    const qint64 number =
        value.toObject().value(QStringLiteral("$numberLong")).toString().toLongLong(&read);
    if (!read) fail();
    return number;
  }
  // Like integerOf, this returns a value even after a failure. The text is first parsed as an
  // ordinary decimal number; the named special values are then matched by exact spelling and
  // replace that outcome.
  std::optional<double> realOf(const QJsonValue& value) {
    const QString text = value.toObject().value(QStringLiteral("$numberDouble")).toString();
    bool read = false;
    double number = text.toDouble(&read);
    if (text == QStringLiteral("NaN")) {
      number = std::numeric_limits<double>::quiet_NaN();
      read = true;
    } else if (text == QStringLiteral("Infinity") || text == QStringLiteral("-Infinity")) {
      // The two accepted spellings differ only in the leading minus, so the first character is
      // enough to pick the sign.
      number = text.startsWith('-') ? -std::numeric_limits<double>::infinity()
                                    : std::numeric_limits<double>::infinity();
      read = true;
    }
    if (!read) fail();
    return number;
  }
  // Unwraps "$date" and lets integerOf do the checking, so a date given as plain text fails. The
  // result is in UTC: "1000" gives 00:00:01 on 1 January 1970, whatever zone the time had when it
  // was written.
  std::optional<QDateTime> dateOf(const QJsonValue& value) {
    const auto ms = integerOf(value.toObject().value(QStringLiteral("$date")));
    return QDateTime::fromMSecsSinceEpoch(ms.value_or(0), Qt::UTC);
  }

  QJsonObject map;
  bool ok;
};

// A primary key is required even if the caller passes false for it. To name a link table the
// caller has to spell out both flags first, which is why link columns read "false, false" before
// the table name.
veyrun::FieldSpec field(const char* name, FieldType type, bool required = true,
                        bool primaryKey = false, const char* linkTo = nullptr) {
  return {QLatin1String(name), type, required || primaryKey, primaryKey,
          linkTo ? QString::fromLatin1(linkTo) : QString()};
}

// The three coordinate forms share this shape. No column is a primary key, so a point refers to a
// form by its integer row number.
TableSchema coordSchema(const char* name, const char* a, const char* b, const char* c) {
  return {QLatin1String(name),
          {field(a, FieldType::real), field(b, FieldType::real), field(c, FieldType::real)},
          {}};
}

// An invalid QVariant stands for no value; the fromRow methods recognise it with isNull(), so 0
// stays distinct from none.
QVariant optionalRow(const std::optional<qint64>& row) {
  return row ? QVariant(*row) : QVariant();
}
// Gives null in two cases: there is no record, or the record has no row number yet. A linked
// record must therefore have its row set before its owner's toRow() runs, or the link is written
// as none.
template <class T>
QVariant linkRow(const std::optional<T>& record) {
  return record && record->row ? QVariant(*record->row) : QVariant();
}
// Rebuilds a link as a record that knows only its row number. A cell of 7 gives a record with row
// 7 whose other fields are still defaults, so they must be loaded before anyone uses them.
template <class T>
std::optional<T> placeholder(const QVariant& row) {
  if (row.isNull()) return std::nullopt;
  T record;
  record.row = row.toLongLong();
  return record;
}
QDateTime timeOf(const QVariant& value) {
  return value.toDateTime();
}

}  // namespace

// These texts are what gets stored, and deviceHeightTypeFromName must accept the same spellings,
// so changing one here would orphan existing values.
QString nameOf(DeviceHeightType type) {
  return type == DeviceHeightType::poleHeight ? QStringLiteral("poleHeight")
                                              : QStringLiteral("antennaHeight");
}

// The match is exact and case-sensitive. A point keeps its height type as free text and is read
// without this check, so an unknown name surfaces only here, as none.
std::optional<DeviceHeightType> deviceHeightTypeFromName(const QString& name) {
  if (name == QStringLiteral("poleHeight")) return DeviceHeightType::poleHeight;
  if (name == QStringLiteral("antennaHeight")) return DeviceHeightType::antennaHeight;
  return std::nullopt;
}

// The schema is built once, on the first call, and lives until the program ends, so callers may
// keep the reference. The other schemas work the same way.
const TableSchema& BlhCoord::tableSchema() {
  static const TableSchema schema = coordSchema("BlhCoord", "b", "l", "h");
  return schema;
}
// Cells are taken in the column order of the schema. QVariantList::value() gives an invalid
// variant past the end, so a short row reads as 0 instead of failing. The row number is not among
// the cells and is left at its default.
BlhCoord BlhCoord::fromRow(const QVariantList& row) {
  return {row.value(0).toDouble(), row.value(1).toDouble(), row.value(2).toDouble()};
}
// The row number is not written, so a form read back from JSON is not tied to any stored row.
OrderedJson BlhCoord::toEJson() const {
  return OrderedJson::object({{"b", ejReal(b)}, {"l", ejReal(l)}, {"h", ejReal(h)}});
}
// The braces evaluate the reads from left to right, and done() then judges them together: if "l"
// is missing, the whole record is refused although "b" and "h" were read.
EJsonResult<BlhCoord> BlhCoord::fromEJson(const QJsonValue& json) {
  EJsonReader read(json);
  const BlhCoord record{read.real("b"), read.real("l"), read.real("h")};
  return read.done(record, "BlhCoord");
}

const TableSchema& EnuCoord::tableSchema() {
  static const TableSchema schema = coordSchema("EnuCoord", "e", "n", "u");
  return schema;
}
// The cell order e, n, u must stay that of coordSchema's arguments above; all three are reals, so
// a swap would go unnoticed.
EnuCoord EnuCoord::fromRow(const QVariantList& row) {
  return {row.value(0).toDouble(), row.value(1).toDouble(), row.value(2).toDouble()};
}
OrderedJson EnuCoord::toEJson() const {
  return OrderedJson::object({{"e", ejReal(e)}, {"n", ejReal(n)}, {"u", ejReal(u)}});
}
EJsonResult<EnuCoord> EnuCoord::fromEJson(const QJsonValue& json) {
  EJsonReader read(json);
  const EnuCoord record{read.real("e"), read.real("n"), read.real("u")};
  return read.done(record, "EnuCoord");
}

const TableSchema& EcefCoord::tableSchema() {
  static const TableSchema schema = coordSchema("EcefCoord", "x", "y", "z");
  return schema;
}
// As with the other forms, nothing but the position tells x, y and z apart.
EcefCoord EcefCoord::fromRow(const QVariantList& row) {
  return {row.value(0).toDouble(), row.value(1).toDouble(), row.value(2).toDouble()};
}
OrderedJson EcefCoord::toEJson() const {
  return OrderedJson::object({{"x", ejReal(x)}, {"y", ejReal(y)}, {"z", ejReal(z)}});
}
EJsonResult<EcefCoord> EcefCoord::fromEJson(const QJsonValue& json) {
  EJsonReader read(json);
  const EcefCoord record{read.real("x"), read.real("y"), read.real("z")};
  return read.done(record, "EcefCoord");
}

// The text id is the primary key, so a project links to a worker by that id and needs no row
// number.
const TableSchema& Worker::tableSchema() {
  static const TableSchema schema{
      "Worker", {field("id", FieldType::text, true, true), field("name", FieldType::text)}, {}};
  return schema;
}
Worker Worker::fromRow(const QVariantList& row) {
  return {row.value(0).toString(), row.value(1).toString()};
}
OrderedJson Worker::toEJson() const {
  return OrderedJson::object({{"id", QJsonValue(id)}, {"name", QJsonValue(name)}});
}
EJsonResult<Worker> Worker::fromEJson(const QJsonValue& json) {
  EJsonReader read(json);
  const Worker record{read.text("id"), read.text("name")};
  return read.done(record, "Worker");
}

// Keyed by text id like Worker. The record holds the path only, not the content found there, and
// its JSON carries no more than that.
const TableSchema& CoordinateSystem::tableSchema() {
  static const TableSchema schema{"CoordinateSystem",
                                  {field("id", FieldType::text, true, true),
                                   field("name", FieldType::text), field("path", FieldType::text)},
                                  {}};
  return schema;
}
CoordinateSystem CoordinateSystem::fromRow(const QVariantList& row) {
  return {row.value(0).toString(), row.value(1).toString(), row.value(2).toString()};
}
OrderedJson CoordinateSystem::toEJson() const {
  return OrderedJson::object(
      {{"id", QJsonValue(id)}, {"name", QJsonValue(name)}, {"path", QJsonValue(path)}});
}
EJsonResult<CoordinateSystem> CoordinateSystem::fromEJson(const QJsonValue& json) {
  EJsonReader read(json);
  const CoordinateSystem record{read.text("id"), read.text("name"), read.text("path")};
  return read.done(record, "CoordinateSystem");
}

// The order of these twelve columns is the contract for toRow() and fromRow(). The three forms are
// integer links because their tables have no key, and they are optional, so a point can be stored
// with only some of them.
const TableSchema& CoordPoint::tableSchema() {
  static const TableSchema schema{
      "CoordPoint",
      {field("id", FieldType::text, true, true), field("name", FieldType::text),
       field("type", FieldType::text), field("originalCoordSystem", FieldType::text),
       field("blh", FieldType::integer, false, false, "BlhCoord"),
       field("enu", FieldType::integer, false, false, "EnuCoord"),
       field("ecef", FieldType::integer, false, false, "EcefCoord"),
       field("solSatellite", FieldType::integer, false),
       field("deviceHeight", FieldType::real, false),
       field("deviceHeightType", FieldType::text, false), field("createdAt", FieldType::dateTime),
       field("updatedAt", FieldType::dateTime)},
      {}};
  return schema;
}
// The photo paths live in a list table of their own and are not part of the point's row, so they
// have to be written and read separately from toRow() and fromRow().
const TableSchema& CoordPoint::imagePathsSchema() {
  static const TableSchema schema =
      TableSchema::listOf(tableSchema(), QStringLiteral("imagePaths"), FieldType::text);
  return schema;
}
QVariantList CoordPoint::toRow() const {
  return {id,
          name,
          type,
          originalCoordSystem,
          linkRow(blh),
          linkRow(enu),
          linkRow(ecef),
          optionalRow(solSatellite),
          deviceHeight ? QVariant(*deviceHeight) : QVariant(),
          deviceHeightType ? QVariant(*deviceHeightType) : QVariant(),
          createdAt,
          updatedAt};
}
// The result is only partly filled: the forms are placeholders with a row number, and imagePaths
// stays empty.
CoordPoint CoordPoint::fromRow(const QVariantList& row) {
  CoordPoint point;
  point.id = row.value(0).toString();
  point.name = row.value(1).toString();
  point.type = row.value(2).toString();
  point.originalCoordSystem = row.value(3).toString();
  point.blh = placeholder<BlhCoord>(row.value(4));
  point.enu = placeholder<EnuCoord>(row.value(5));
  point.ecef = placeholder<EcefCoord>(row.value(6));
  // The null tests come first because a null cell would convert to 0 or to empty text, and the
  // point would then seem to have a value.
  if (!row.value(7).isNull()) point.solSatellite = row.value(7).toLongLong();
  if (!row.value(8).isNull()) point.deviceHeight = row.value(8).toDouble();
  if (!row.value(9).isNull()) point.deviceHeightType = row.value(9).toString();
  point.createdAt = timeOf(row.value(10));
  point.updatedAt = timeOf(row.value(11));
  return point;
}
// The forms are embedded with their coordinates, so they must be loaded first; a placeholder
// straight from fromRow() would be written with its default numbers.
OrderedJson CoordPoint::toEJson() const {
  OrderedJson::Items paths;
  for (const QString& path : imagePaths) paths.emplace_back(QJsonValue(path));
  return OrderedJson::object(
      {{"id", QJsonValue(id)},
       {"name", QJsonValue(name)},
       {"type", QJsonValue(type)},
       {"originalCoordSystem", QJsonValue(originalCoordSystem)},
       {"blh", ejOptional(blh, [](const BlhCoord& c) { return c.toEJson(); })},
       {"enu", ejOptional(enu, [](const EnuCoord& c) { return c.toEJson(); })},
       {"ecef", ejOptional(ecef, [](const EcefCoord& c) { return c.toEJson(); })},
       {"solSatellite", ejOptional(solSatellite, ejInteger)},
       {"deviceHeight", ejOptional(deviceHeight, ejReal)},
       {"deviceHeightType",
        ejOptional(deviceHeightType, [](const QString& t) { return OrderedJson(QJsonValue(t)); })},
       {"imagePaths", OrderedJson::array(std::move(paths))},
       {"createdAt", ejDate(createdAt)},
       {"updatedAt", ejDate(updatedAt)}});
}
EJsonResult<CoordPoint> CoordPoint::fromEJson(const QJsonValue& json) {
  EJsonReader read(json);
  CoordPoint point;
  point.id = read.text("id");
  point.name = read.text("name");
  point.type = read.text("type");
  point.originalCoordSystem = read.text("originalCoordSystem");
  point.blh = read.link<BlhCoord>("blh");
  point.enu = read.link<EnuCoord>("enu");
  point.ecef = read.link<EcefCoord>("ecef");
  point.solSatellite = read.optionalInteger("solSatellite");
  point.deviceHeight = read.optionalReal("deviceHeight");
  point.deviceHeightType = read.optionalText("deviceHeightType");
  for (const QJsonValue& path : read.array("imagePaths")) {
    // The loop goes on after a bad entry and appends an empty path, which does no harm because
    // done() refuses the whole point.
    if (!path.isString()) read.fail();
    point.imagePaths << path.toString();
  }
  point.createdAt = read.date("createdAt");
  point.updatedAt = read.date("updatedAt");
  return read.done(point, "CoordPoint");
}

// Worker and coordinate system are text links, since those tables are keyed by text id. Both may
// be none, as may syncDate.
const TableSchema& RtkProject::tableSchema() {
  static const TableSchema schema{
      "RtkProject",
      {field("projectId", FieldType::text, true, true), field("name", FieldType::text),
       field("worker", FieldType::text, false, false, "Worker"),
       field("description", FieldType::text),
       field("coordinateSystem", FieldType::text, false, false, "CoordinateSystem"),
       field("createdAt", FieldType::dateTime), field("updatedAt", FieldType::dateTime),
       field("version", FieldType::integer), field("syncDate", FieldType::dateTime, false)},
      {}};
  return schema;
}
// The list items are texts that link to CoordPoint, whose primary key is its text id.
const TableSchema& RtkProject::pointsSchema() {
  static const TableSchema schema = TableSchema::listOf(
      tableSchema(), QStringLiteral("points"), FieldType::text, QStringLiteral("CoordPoint"));
  return schema;
}
// Only the ids of the worker and the coordinate system go into the row, and the points are left
// out, so those records need writes of their own.
QVariantList RtkProject::toRow() const {
  return {projectId,
          name,
          worker ? QVariant(worker->id) : QVariant(),
          description,
          coordinateSystem ? QVariant(coordinateSystem->id) : QVariant(),
          createdAt,
          updatedAt,
          version,
          syncDate ? QVariant(*syncDate) : QVariant()};
}
// The worker and coordinate system come back with just their ids, their names and path empty, and
// the points list is empty too.
RtkProject RtkProject::fromRow(const QVariantList& row) {
  RtkProject project;
  project.projectId = row.value(0).toString();
  project.name = row.value(1).toString();
  if (!row.value(2).isNull()) project.worker = Worker{row.value(2).toString(), {}};
  project.description = row.value(3).toString();
  if (!row.value(4).isNull()) {
    project.coordinateSystem = CoordinateSystem{row.value(4).toString(), {}, {}};
  }
  project.createdAt = timeOf(row.value(5));
  project.updatedAt = timeOf(row.value(6));
  project.version = row.value(7).toLongLong();
  if (!row.value(8).isNull()) project.syncDate = timeOf(row.value(8));
  return project;
}
// The points are written whole, each with its forms and photo paths, so the project must be fully
// loaded before this call.
OrderedJson RtkProject::toEJson() const {
  OrderedJson::Items items;
  for (const CoordPoint& point : points) items.push_back(point.toEJson());
  return OrderedJson::object(
      {{"projectId", QJsonValue(projectId)},
       {"name", QJsonValue(name)},
       {"worker", ejOptional(worker, [](const Worker& w) { return w.toEJson(); })},
       {"description", QJsonValue(description)},
       {"coordinateSystem",
        ejOptional(coordinateSystem, [](const CoordinateSystem& c) { return c.toEJson(); })},
       {"points", OrderedJson::array(std::move(items))},
       {"createdAt", ejDate(createdAt)},
       {"updatedAt", ejDate(updatedAt)},
       {"version", ejInteger(version)},
       {"syncDate", ejOptional(syncDate, ejDate)}});
}
EJsonResult<RtkProject> RtkProject::fromEJson(const QJsonValue& json) {
  EJsonReader read(json);
  RtkProject project;
  project.projectId = read.text("projectId");
  project.name = read.text("name");
  project.worker = read.link<Worker>("worker");
  project.description = read.text("description");
  project.coordinateSystem = read.link<CoordinateSystem>("coordinateSystem");
  for (const QJsonValue& item : read.array("points")) {
    auto point = CoordPoint::fromEJson(item);
    if (!point) {
      read.fail();
      // Skips the bad item because an empty result must not be dereferenced. The remaining points
      // are still read, but the project as a whole is refused at the end.
      continue;
    }
    project.points.push_back(std::move(*point));
  }
  project.createdAt = read.date("createdAt");
  project.updatedAt = read.date("updatedAt");
  project.version = read.integer("version");
  project.syncDate = read.optionalDate("syncDate");
  return read.done(project, "RtkProject");
}

// The project column is an optional text link holding a projectId, so the record can also say that
// there is no current project.
const TableSchema& CurrentProject::tableSchema() {
  static const TableSchema schema{"CurrentProject",
                                  {field("id", FieldType::integer, true, true),
                                   field("project", FieldType::text, false, false, "RtkProject")},
                                  {}};
  return schema;
}
QVariantList CurrentProject::toRow() const {
  return {id, project ? QVariant(project->projectId) : QVariant()};
}
// The linked project carries its projectId and nothing else; the rest has to be looked up by that
// id.
CurrentProject CurrentProject::fromRow(const QVariantList& row) {
  CurrentProject current;
  current.id = row.value(0).toLongLong();
  if (!row.value(1).isNull()) {
    RtkProject project;
    project.projectId = row.value(1).toString();
    current.project = project;
  }
  return current;
}
// Unlike the row, this embeds the complete project with its points, or null if there is none.
OrderedJson CurrentProject::toEJson() const {
  return OrderedJson::object(
      {{"id", ejInteger(id)},
       {"project", ejOptional(project, [](const RtkProject& p) { return p.toEJson(); })}});
}
EJsonResult<CurrentProject> CurrentProject::fromEJson(const QJsonValue& json) {
  EJsonReader read(json);
  CurrentProject current;
  current.id = read.integer("id");
  current.project = read.link<RtkProject>("project");
  return read.done(current, "CurrentProject");
}

// The name is the key, so two servers may share a host and port but not a name.
const TableSchema& CorsServer::tableSchema() {
  static const TableSchema schema{
      "CorsServer",
      {field("name", FieldType::text, true, true), field("host", FieldType::text),
       field("port", FieldType::integer)},
      {}};
  return schema;
}
CorsServer CorsServer::fromRow(const QVariantList& row) {
  return {row.value(0).toString(), row.value(1).toString(), row.value(2).toLongLong()};
}
OrderedJson CorsServer::toEJson() const {
  return OrderedJson::object(
      {{"name", QJsonValue(name)}, {"host", QJsonValue(host)}, {"port", ejInteger(port)}});
}
EJsonResult<CorsServer> CorsServer::fromEJson(const QJsonValue& json) {
  EJsonReader read(json);
  const CorsServer record{read.text("name"), read.text("host"), read.integer("port")};
  return read.done(record, "CorsServer");
}

// Keyed by name, so a mount point has at most one row, and its time of saving may be none.
const TableSchema& MountPointHistory::tableSchema() {
  static const TableSchema schema{
      "MountPointHistory",
      {field("name", FieldType::text, true, true), field("saveTime", FieldType::dateTime, false)},
      {}};
  return schema;
}
QVariantList MountPointHistory::toRow() const {
  return {name, saveTime ? QVariant(*saveTime) : QVariant()};
}
MountPointHistory MountPointHistory::fromRow(const QVariantList& row) {
  // The braces set only the name; saveTime is filled in afterwards, and only from a cell that is
  // not null.
  MountPointHistory record{row.value(0).toString()};
  if (!row.value(1).isNull()) record.saveTime = timeOf(row.value(1));
  return record;
}
OrderedJson MountPointHistory::toEJson() const {
  return OrderedJson::object(
      {{"name", QJsonValue(name)}, {"saveTime", ejOptional(saveTime, ejDate)}});
}
EJsonResult<MountPointHistory> MountPointHistory::fromEJson(const QJsonValue& json) {
  EJsonReader read(json);
  MountPointHistory record{read.text("name")};
  record.saveTime = read.optionalDate("saveTime");
  return read.done(record, "MountPointHistory");
}

// There is no primary key, so an account is reached through its row number, which is why
// CorsServerAccount links to it with an integer.
const TableSchema& Account::tableSchema() {
  static const TableSchema schema{
      "Account", {field("username", FieldType::text), field("password", FieldType::text)}, {}};
  return schema;
}
Account Account::fromRow(const QVariantList& row) {
  return {row.value(0).toString(), row.value(1).toString()};
}
OrderedJson Account::toEJson() const {
  return OrderedJson::object(
      {{"username", QJsonValue(username)}, {"password", QJsonValue(password)}});
}
EJsonResult<Account> Account::fromEJson(const QJsonValue& json) {
  EJsonReader read(json);
  const Account record{read.text("username"), read.text("password")};
  return read.done(record, "Account");
}

const TableSchema& CorsServerAccount::tableSchema() {
  static const TableSchema schema{"CorsServerAccount",
                                  {field("host", FieldType::text),
                                   field("account", FieldType::integer, false, false, "Account")},
                                  {}};
  return schema;
}
// The account needs its row number before this runs; otherwise linkRow() writes the link as none.
QVariantList CorsServerAccount::toRow() const {
  return {host, linkRow(account)};
}
// The account comes back as a placeholder, without username or password until its own row is read.
CorsServerAccount CorsServerAccount::fromRow(const QVariantList& row) {
  CorsServerAccount record{row.value(0).toString()};
  record.account = placeholder<Account>(row.value(1));
  return record;
}
OrderedJson CorsServerAccount::toEJson() const {
  return OrderedJson::object(
      {{"host", QJsonValue(host)},
       {"account", ejOptional(account, [](const Account& a) { return a.toEJson(); })}});
}
// A null "account" is accepted and leaves the link empty, whereas a malformed one refuses the
// whole record.
EJsonResult<CorsServerAccount> CorsServerAccount::fromEJson(const QJsonValue& json) {
  EJsonReader read(json);
  CorsServerAccount record{read.text("host")};
  record.account = read.link<Account>("account");
  return read.done(record, "CorsServerAccount");
}

// Every table that a link here names is in the same list: CurrentProject leads to RtkProject, that
// to Worker, CoordinateSystem and CoordPoint, and a point to its three forms. The two list tables
// need entries of their own. A new record type must be added here or to the encrypted schema.
const veyrun::StoreSchema& plainStoreSchema() {
  static const veyrun::StoreSchema schema{
      6,
      {CurrentProject::tableSchema(), RtkProject::tableSchema(), Worker::tableSchema(),
       CoordinateSystem::tableSchema(), CoordPoint::tableSchema(), BlhCoord::tableSchema(),
       EnuCoord::tableSchema(), EcefCoord::tableSchema(), CorsServer::tableSchema(),
       MountPointHistory::tableSchema(), RtkProject::pointsSchema(),
       CoordPoint::imagePathsSchema()}};
  return schema;
}

// Account and CorsServerAccount stay together because the link between them is a row number, which
// has meaning only beside the Account table it counts in.
const veyrun::StoreSchema& encryptedStoreSchema() {
  static const veyrun::StoreSchema schema{
      2, {Account::tableSchema(), CorsServerAccount::tableSchema()}};
  return schema;
}

}  // namespace kavo
