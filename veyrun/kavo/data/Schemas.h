/*
 * Declares the records the two stores hold and the ways each one converts itself. A record
 * describes its table through tableSchema, turns into a list of column values with toRow and is
 * built again from such a list by fromRow. The toEJson and fromEJson pair does the same for JSON,
 * where reading returns a result that the caller has to check before using the record. Larger
 * records hold smaller ones by value, so a project carries its own copies of its worker,
 * coordinate system and points, and changing one copy leaves the others as they were.
 */
#pragma once

#include <optional>
#include <vector>

#include <QDateTime>
#include <QJsonValue>
#include <QString>
#include <QVariantList>

#include "common/database/StoreSchema.h"
#include "utils/OrderedJson.h"
#include "utils/Result.h"

namespace kavo {

// The underscore is needed because delete is a C++ keyword.
enum class ChangeType { add, delete_ };
enum class DeviceHeightType { poleHeight, antennaHeight };
[[nodiscard]] QString nameOf(DeviceHeightType type);
// An empty result means that the name matches no height type, so check it before dereferencing.
[[nodiscard]] std::optional<DeviceHeightType> deviceHeightTypeFromName(const QString& name);

// The only failure code a JSON read can give, whichever record was being read.
enum class EJsonCode { invalidInput };
template <class T>
using EJsonResult = veyrun::Result<T, EJsonCode>;

// The three coordinate forms of a point: records without a primary key, reached only through
// the point that links them. `row` is the store's rowid once stored.
struct BlhCoord {
  double b = 0, l = 0, h = 0;
  // Empty until the form has a rowid. It is not among the values of toRow, so code that stores a
  // form must carry the rowid separately.
  std::optional<qint64> row = {};
  [[nodiscard]] static const veyrun::TableSchema& tableSchema();
  // Values go by position, not by name: b = 1.5, l = 2.5, h = 3 gives the list 1.5, 2.5, 3.
  // Reordering them here without the matching change in the table schema and fromRow would put
  // values into the wrong columns.
  [[nodiscard]] QVariantList toRow() const { return {b, l, h}; }
  [[nodiscard]] static BlhCoord fromRow(const QVariantList& row);
  [[nodiscard]] veyrun::OrderedJson toEJson() const;
  [[nodiscard]] static EJsonResult<BlhCoord> fromEJson(const QJsonValue& json);
};
struct EnuCoord {
  double e = 0, n = 0, u = 0;
  std::optional<qint64> row = {};
  [[nodiscard]] static const veyrun::TableSchema& tableSchema();
  // Same positional rule as BlhCoord, in the order e, n, u. All three are doubles, so a swapped
  // pair would still compile and store.
  [[nodiscard]] QVariantList toRow() const { return {e, n, u}; }
  [[nodiscard]] static EnuCoord fromRow(const QVariantList& row);
  [[nodiscard]] veyrun::OrderedJson toEJson() const;
  [[nodiscard]] static EJsonResult<EnuCoord> fromEJson(const QJsonValue& json);
};
struct EcefCoord {
  double x = 0, y = 0, z = 0;
  std::optional<qint64> row = {};
  [[nodiscard]] static const veyrun::TableSchema& tableSchema();
  [[nodiscard]] QVariantList toRow() const { return {x, y, z}; }
  [[nodiscard]] static EcefCoord fromRow(const QVariantList& row);
  [[nodiscard]] veyrun::OrderedJson toEJson() const;
  [[nodiscard]] static EJsonResult<EcefCoord> fromEJson(const QJsonValue& json);
};

struct Worker {
  QString id;
  QString name;
  [[nodiscard]] static const veyrun::TableSchema& tableSchema();
  // Unlike the coordinate forms, a worker has a string id of its own, and it goes first in the
  // row.
  [[nodiscard]] QVariantList toRow() const { return {id, name}; }
  [[nodiscard]] static Worker fromRow(const QVariantList& row);
  [[nodiscard]] veyrun::OrderedJson toEJson() const;
  [[nodiscard]] static EJsonResult<Worker> fromEJson(const QJsonValue& json);
};

struct CoordinateSystem {
  QString id;
  QString name;
  QString path;
  [[nodiscard]] static const veyrun::TableSchema& tableSchema();
  [[nodiscard]] QVariantList toRow() const { return {id, name, path}; }
  [[nodiscard]] static CoordinateSystem fromRow(const QVariantList& row);
  [[nodiscard]] veyrun::OrderedJson toEJson() const;
  [[nodiscard]] static EJsonResult<CoordinateSystem> fromEJson(const QJsonValue& json);
};

// One measured or entered point with the forms it has.
struct CoordPoint {
  QString id;
  QString name;
  QString type;
  QString originalCoordSystem;
  // Each form is optional by itself, so a point may have one, several or none. An empty form
  // differs from one whose values are all 0, which is a real coordinate; test the optional, not
  // the numbers.
  std::optional<BlhCoord> blh = {};
  std::optional<EnuCoord> enu = {};
  std::optional<EcefCoord> ecef = {};
  // Empty means no count was recorded, which is not the same as a count of 0.
  std::optional<qint64> solSatellite = {};
  std::optional<double> deviceHeight = {};
  // Kept as text rather than as DeviceHeightType, so it can hold a name the enum lacks. Convert it
  // with deviceHeightTypeFromName and handle the empty result.
  std::optional<QString> deviceHeightType = {};
  QStringList imagePaths = {};
  QDateTime createdAt = {};
  QDateTime updatedAt = {};

  [[nodiscard]] static const veyrun::TableSchema& tableSchema();
  [[nodiscard]] static const veyrun::TableSchema& imagePathsSchema();
  // The row links the forms by their rowids; the photo paths live in their list table.
  [[nodiscard]] QVariantList toRow() const;
  // The forms only as far as the row names them: the repository reads them.
  [[nodiscard]] static CoordPoint fromRow(const QVariantList& row);
  [[nodiscard]] veyrun::OrderedJson toEJson() const;
  [[nodiscard]] static EJsonResult<CoordPoint> fromEJson(const QJsonValue& json);
};

struct RtkProject {
  QString projectId;
  QString name;
  std::optional<Worker> worker = {};
  QString description;
  std::optional<CoordinateSystem> coordinateSystem = {};
  std::vector<CoordPoint> points = {};
  // A default QDateTime is null, so an unset time shows as isValid() being false. The syncDate
  // below uses an empty optional for that instead.
  QDateTime createdAt = {};
  QDateTime updatedAt = {};
  qint64 version = 0;
  std::optional<QDateTime> syncDate = {};

  [[nodiscard]] static const veyrun::TableSchema& tableSchema();
  [[nodiscard]] static const veyrun::TableSchema& pointsSchema();
  [[nodiscard]] QVariantList toRow() const;
  [[nodiscard]] static RtkProject fromRow(const QVariantList& row);
  [[nodiscard]] veyrun::OrderedJson toEJson() const;
  [[nodiscard]] static EJsonResult<RtkProject> fromEJson(const QJsonValue& json);
};

struct CurrentProject {
  qint64 id = 0;
  // Holds a whole project by value, not a reference to one, so edits made to another copy of that
  // project do not show up here.
  std::optional<RtkProject> project = {};
  [[nodiscard]] static const veyrun::TableSchema& tableSchema();
  [[nodiscard]] QVariantList toRow() const;
  [[nodiscard]] static CurrentProject fromRow(const QVariantList& row);
  [[nodiscard]] veyrun::OrderedJson toEJson() const;
  [[nodiscard]] static EJsonResult<CurrentProject> fromEJson(const QJsonValue& json);
};

struct CorsServer {
  QString name;
  QString host;
  qint64 port = 0;
  [[nodiscard]] static const veyrun::TableSchema& tableSchema();
  [[nodiscard]] QVariantList toRow() const { return {name, host, port}; }
  [[nodiscard]] static CorsServer fromRow(const QVariantList& row);
  [[nodiscard]] veyrun::OrderedJson toEJson() const;
  [[nodiscard]] static EJsonResult<CorsServer> fromEJson(const QJsonValue& json);
  // Compares name, host and port together: two entries for the same host and port 2101 under
  // different names are unequal.
  bool operator==(const CorsServer&) const = default;
};

struct MountPointHistory {
  QString name;
  std::optional<QDateTime> saveTime = {};
  [[nodiscard]] static const veyrun::TableSchema& tableSchema();
  [[nodiscard]] QVariantList toRow() const;
  [[nodiscard]] static MountPointHistory fromRow(const QVariantList& row);
  [[nodiscard]] veyrun::OrderedJson toEJson() const;
  [[nodiscard]] static EJsonResult<MountPointHistory> fromEJson(const QJsonValue& json);
  // The save time counts too, so the same name saved at two moments gives unequal entries, and an
  // empty time equals only another empty one.
  bool operator==(const MountPointHistory&) const = default;
};

// Caster credentials (encrypted store), reached through the account record that links them.
struct Account {
  QString username;
  QString password;
  std::optional<qint64> row = {};
  [[nodiscard]] static const veyrun::TableSchema& tableSchema();
  [[nodiscard]] QVariantList toRow() const { return {username, password}; }
  [[nodiscard]] static Account fromRow(const QVariantList& row);
  [[nodiscard]] veyrun::OrderedJson toEJson() const;
  [[nodiscard]] static EJsonResult<Account> fromEJson(const QJsonValue& json);
};

struct CorsServerAccount {
  QString host;
  // May be empty, so a host can be on record without credentials.
  std::optional<Account> account = {};
  std::optional<qint64> row = {};
  [[nodiscard]] static const veyrun::TableSchema& tableSchema();
  [[nodiscard]] QVariantList toRow() const;
  [[nodiscard]] static CorsServerAccount fromRow(const QVariantList& row);
  [[nodiscard]] veyrun::OrderedJson toEJson() const;
  [[nodiscard]] static EJsonResult<CorsServerAccount> fromEJson(const QJsonValue& json);
};

// The two stores' declarations: "kavo.realm" at version 6, "kavo-encryption.realm" at 2.
[[nodiscard]] const veyrun::StoreSchema& plainStoreSchema();
[[nodiscard]] const veyrun::StoreSchema& encryptedStoreSchema();

}  // namespace kavo
