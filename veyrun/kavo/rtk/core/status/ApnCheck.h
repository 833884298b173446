#pragma once

#include <qcoro/qcorotask.h>

#include "kavo/rtk/core/model/OrvelRecords.h"
#include "kavo/rtk/core/status/ApnDatabase.h"
#include "utils/Result.h"

namespace kavo {

// Whether the receiver's APN suits its operator: a Chinese operator wants none, an operator
// the database lists wants one of its APN names, any other operator takes any APN. Fails
// when the database cannot be read. `database` must outlive the task.
QCoro::Task<veyrun::Result<bool, ApnDatabaseError>> checkApnConfig(ApnInfo apn, MccMnc mccMnc,
                                                                   ApnDatabase* database);

}  // namespace kavo
