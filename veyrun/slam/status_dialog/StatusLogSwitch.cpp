/*
 * Logs and forwards a turn of the raw-data log switch, looking at no result from the host before
 * the callback runs.
 */
#include "slam/status_dialog/StatusLogSwitch.h"

#include "channel/PlatformChannelUtils.h"
#include "utils/log/LogUtils.h"

namespace veyrun::work {

void switchStatusLog(const ChannelRegistry& channels, bool enabled,
                     const std::function<void(bool)>& onLogChanged) {
  LogUtils::i(
      QStringLiteral("SlamStatusDialog"), QStringLiteral("logWrite"),
      (enabled ? QStringLiteral("打开") : QStringLiteral("关闭")) + QStringLiteral("日志写入"));
  PlatformChannelUtils::logWrite(channels, enabled);
  // Calling an empty std::function would throw, so the callback is tested first.
  if (onLogChanged) onLogChanged(enabled);
}

}  // namespace veyrun::work
