#pragma once

#include <memory>
#include <vector>

#include <QString>

#include "common/database/SqliteConnection.h"
#include "slam/src/gcp/ProjText.h"
#include "utils/Result.h"

namespace veyrun {

enum class CrsErrorCode { open, query };
template <class T>
using CrsResult = Result<T, CrsErrorCode>;

// The reference-system database: table "spatial_ref_sys" with "name", "crs_type" ("Projected
// CRS" or "Geographic 2D CRS"), "proj4text" and "folded_name" (foldCrsName of "name").
class CrsDatabase {
 public:
  static constexpr const char* projectedType = "Projected CRS";
  static constexpr const char* geographicType = "Geographic 2D CRS";

  // Opens an existing file and checks that the table and its columns are there.
  [[nodiscard]] static CrsResult<std::unique_ptr<CrsDatabase>> open(const QString& path);
  explicit CrsDatabase(std::unique_ptr<SqliteConnection> connection);

  // The systems of `crsType` whose folded name contains the folded search text, in the
  // table's order. The text is a bound parameter and a literal: "%" and "_" mean themselves.
  [[nodiscard]] CrsResult<std::vector<ProjText>> search(const QString& crsType,
                                                        const QString& text) const;

  // The statement `search` runs: ?1 the type, ?2 the folded search text.
  static constexpr const char* searchSql =
      "SELECT name, proj4text FROM spatial_ref_sys WHERE crs_type = ?1 AND "
      "instr(folded_name, ?2) > 0 ORDER BY rowid";

 private:
  std::unique_ptr<SqliteConnection> connection;
};

}  // namespace veyrun
