#pragma once

#include <optional>

#include <qcoro/qcorotask.h>
#include <QList>
#include <QString>

#include "cosa_reading/res/CosaItem.h"
#include "utils/Result.h"

namespace kavo {

// The rows of the operators' APN database.
namespace cosa = ::cosa;

enum class ApnDatabaseError { unreadable };

// The operators' APN database: for an (mcc, mnc) pair its entries, or none.
class ApnDatabase {
 public:
  virtual ~ApnDatabase() = default;
  virtual QCoro::Task<veyrun::Result<std::optional<QList<cosa::CosaItem>>, ApnDatabaseError>>
  getCosaList(QString mcc, QString mnc) = 0;
};

}  // namespace kavo
