#pragma once

#include <functional>

#include <QString>

namespace streamhop {

// Reports the link's progress (level "error", "info" or "success", a numeric code, a text).
using StatusReporter = std::function<void(const QString& level, int code, const QString& text)>;

}  // namespace streamhop
