#pragma once

#include <vector>

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include "kavo/data/Schemas.h"
#include "utils/OrderedJson.h"

namespace kavo {

// The coordinate form of the point table, in the order the screen offers them.
enum class ExportFormat { all, enu, blh };

// The project's description in "project_info.json".
struct ProjectInfo {
  QString id;
  QString name;
  QString workerName;
  QString description;
  QDateTime createdDate;

  [[nodiscard]] static ProjectInfo from(const RtkProject& project);
  // The five keys in the file's order; the date in UTC with milliseconds, null when unknown.
  [[nodiscard]] veyrun::OrderedJson toJson() const;
};

// "coordinate.csv": UTF-8, CR LF after every line, the column-name line first. Only a text
// holding a comma, a quote, CR or LF is quoted (quotes doubled), so ordinary rows stay bare.
[[nodiscard]] QByteArray coordinateTable(const std::vector<CoordPoint>& points,
                                         ExportFormat format);

// One component of an entry name taken from data: empty, ".", "..", or one holding "/", "\"
// or a control character becomes "_", so no entry can leave the archive's root.
[[nodiscard]] QString entrySegment(const QString& component);
// "coordinate/<point id>/images/<file name>", each part made a safe segment.
[[nodiscard]] QString photoEntry(const QString& pointId, const QString& photoPath);

}  // namespace kavo
