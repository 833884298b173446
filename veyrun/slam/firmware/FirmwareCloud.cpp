/*
 * Posts the given parameters once and hands the cloud's reply back unexamined.
 */
#include "slam/firmware/FirmwareCloud.h"

namespace veyrun {

QCoro::Task<CloudReply> getUpdate(CloudHttpClient& cloud, QVariantMap params) {
  auto reply = co_await cloud.post(QStringLiteral("/api/system/upgrade/update"), std::move(params));
  co_return reply;
}

}  // namespace veyrun
