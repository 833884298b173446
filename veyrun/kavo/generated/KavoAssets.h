#pragma once

#include <QStringList>

namespace kavo::assets {

// The module's pictures, by their paths under the module's folder ("kavo/" in the app's
// resources; the QML refers to them by the same paths).
[[nodiscard]] const QStringList& vectorImages();
[[nodiscard]] const QStringList& rasterImages();

}  // namespace kavo::assets
