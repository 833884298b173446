#pragma once

#include <optional>

#include <QUrl>
#include <QVariant>

#include "slam/helper/CalibVersion.h"

namespace veyrun {

// The "file_url" of a calibUpgrade answer's body: none when the body's "data" has none, an
// error when it is no text, is empty or is no http or https address.
[[nodiscard]] CalibResult<std::optional<QUrl>> calibFileUrlOf(const QVariant& body);

}  // namespace veyrun
