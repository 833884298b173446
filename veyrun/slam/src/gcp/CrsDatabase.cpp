/*
 * Opens the reference-system database and searches it by type and name. open proves with a trial
 * query that the table can be read before it hands out an object; search then prepares its own
 * statement for each call, so searches share only the connection. SQLite failures come back as
 * results with their detail, under open or query by stage.
 */
#include "slam/src/gcp/CrsDatabase.h"

#include <QFileInfo>

#include "common/database/SqliteStatement.h"
#include "slam/src/gcp/CrsNameFold.h"

namespace veyrun {

CrsResult<std::unique_ptr<CrsDatabase>> CrsDatabase::open(const QString& path) {
  // SQLite would make an empty database at a missing path; the asset is read, never made.
  if (!QFileInfo(path).isFile()) {
    return failure(CrsErrorCode::open, QStringLiteral("no database file at ") + path);
  }
  auto connection = SqliteConnection::open(path);
  if (!connection) return failure(CrsErrorCode::open, connection.error().detail);
  // Preparing fails when the table or a named column is missing.
  auto probe = (*connection)
                   ->prepare(QStringLiteral("SELECT name, crs_type, proj4text, folded_name FROM "
                                            "spatial_ref_sys LIMIT 1"));
  if (!probe) return failure(CrsErrorCode::open, probe.error().detail);
  const auto stepped = probe->step();
  // Only an error counts; an empty table passes.
  if (!stepped) return failure(CrsErrorCode::open, stepped.error().detail);
  // Moving the pointer leaves the connection object in place, so probe is still destroyed before
  // its connection.
  return std::make_unique<CrsDatabase>(std::move(*connection));
}

CrsDatabase::CrsDatabase(std::unique_ptr<SqliteConnection> connection)
    : connection(std::move(connection)) {}

CrsResult<std::vector<ProjText>> CrsDatabase::search(const QString& crsType,
                                                     const QString& text) const {
  auto statement = connection->prepare(QString::fromLatin1(searchSql));
  if (!statement) return failure(CrsErrorCode::query, statement.error().detail);
  // The text is folded just as folded_name was, or the two would not match.
  for (const auto& [index, value] : {std::pair{1, crsType}, std::pair{2, foldCrsName(text)}}) {
    const auto bound = statement->bind(index, value);
    if (!bound) return failure(CrsErrorCode::query, bound.error().detail);
  }
  std::vector<ProjText> found;
  while (true) {
    const auto row = statement->step();
    // A failure midway drops the rows already found, so callers get the whole list or an error.
    if (!row) return failure(CrsErrorCode::query, row.error().detail);
    if (!*row) break;
    found.push_back(ProjText{statement->text(0), statement->text(1)});
  }
  return found;
}

}  // namespace veyrun
