#pragma once

#include <QLoggingCategory>

namespace veyrun {

// The host's own console lines ("veyrun.host"), for qCInfo and friends.
[[nodiscard]] const QLoggingCategory& hostLog();
// "logWrite" on the platform channel: switches the host's lines on or off.
void setHostLogWriting(bool enabled);

}  // namespace veyrun
