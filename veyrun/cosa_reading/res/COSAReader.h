#pragma once

#include <map>

#include <qcoro/qcorotask.h>
#include <QByteArray>
#include <QList>
#include <QString>

#include "cosa_reading/res/CosaItem.h"
#include "utils/Result.h"

namespace cosa {

enum class CosaError { missingAsset, malformed };

// The operators' APN database, read once from its XML text: rows keyed by "<mnc>_<mcc>" in
// document order. Owned by one thread once made.
class COSAReader {
 public:
  static constexpr char assetPath[] = ":/packages/cosa_reading/res/customizations.xml";

  // An empty database.
  COSAReader() = default;

  // Loads the packaged database and parses it on a worker thread.
  [[nodiscard]] static QCoro::Task<veyrun::Result<COSAReader, CosaError>> fromAsset();
  // Parses `xml` here; a text that is not well-formed XML fails.
  [[nodiscard]] static veyrun::Result<COSAReader, CosaError> parse(const QByteArray& xml);

  // None for an empty code; else the table's own list for the pair (the same object on every
  // call), which stays empty for a pair the database does not have.
  [[nodiscard]] const QList<CosaItem>* getCosaList(const QString& mcc, const QString& mnc);

  [[nodiscard]] const std::map<QString, QList<CosaItem>>& table() const { return rows; }

 private:
  std::map<QString, QList<CosaItem>> rows;
};

}  // namespace cosa
