#pragma once

#include <functional>

#include <QtGlobal>

namespace veyrun {

// Bytes done and total bytes of a transfer (total -1 when unknown).
using DavProgress = std::function<void(qint64 done, qint64 total)>;

}  // namespace veyrun
