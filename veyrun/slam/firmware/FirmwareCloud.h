#pragma once

#include <QVariantMap>

#include <qcoro/qcorotask.h>

#include "slam/controllers/CloudHttpClient.h"

namespace veyrun {

// The device cloud's latest-release query: POST "/api/system/upgrade/update" with the map as its
// body. The reply's data is the whole answer body, whose "data" describes the release.
[[nodiscard]] QCoro::Task<CloudReply> getUpdate(CloudHttpClient& cloud, QVariantMap params);

}  // namespace veyrun
