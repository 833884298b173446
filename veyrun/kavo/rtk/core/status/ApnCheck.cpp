/*
 * Judges an APN against its operator, asking the database only when the operator is not Chinese.
 * The records are taken by value because the coroutine may suspend while it waits for the answer.
 */
#include "kavo/rtk/core/status/ApnCheck.h"

namespace kavo {

QCoro::Task<veyrun::Result<bool, ApnDatabaseError>> checkApnConfig(ApnInfo apn, MccMnc mccMnc,
                                                                   ApnDatabase* database) {
  if (mccMnc.isChina()) co_return apn.isEmpty();
  auto entries = co_await database->getCosaList(mccMnc.mcc.value_or(QString()),
                                                mccMnc.mnc.value_or(QString()));
  if (!entries) co_return tl::unexpected(entries.error());
  const QList<cosa::CosaItem> list = entries->value_or(QList<cosa::CosaItem>());
  for (const auto& item : list) {
    for (const auto& name : item.apnList) {
      if (name.accessPointName == apn.apn) co_return true;
    }
  }
  // Reached without a match: true if the operator has no entries, false if it has some.
  co_return list.isEmpty();
}

}  // namespace kavo
