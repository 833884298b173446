#pragma once

#include <QString>

namespace veyrun {

// Why setting a scanner's clock failed.
enum class SyncErrorType {
  time_before_2020,
  time_not_fetched,
  time_earlier_than_slam,
  time_sync_error
};

// "SyncErrorType." followed by the value's name.
[[nodiscard]] QString syncErrorTypeText(SyncErrorType type);

}  // namespace veyrun
