/*
 * Gives each clock-setting failure a fixed text for its name.
 */
#include "slam/models/SyncErrorType.h"

namespace veyrun {

QString syncErrorTypeText(SyncErrorType type) {
  switch (type) {
    case SyncErrorType::time_before_2020:
      return QStringLiteral("SyncErrorType.time_before_2020");
    case SyncErrorType::time_not_fetched:
      return QStringLiteral("SyncErrorType.time_not_fetched");
    case SyncErrorType::time_earlier_than_slam:
      return QStringLiteral("SyncErrorType.time_earlier_than_slam");
    case SyncErrorType::time_sync_error:
      return QStringLiteral("SyncErrorType.time_sync_error");
  }
  // Reached only by a value outside the enumerators, such as one made by a cast; returns a null
  // string.
  return {};
}

}  // namespace veyrun
