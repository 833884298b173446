#pragma once

#include <optional>

#include <QString>
#include <QStringList>

namespace veyrun::test {

// The first mapped child of the X root at least 200×200 pixels large, other than the windows
// named in `except` (X ids as "0x..."): the viewer's window beside the test's own.
[[nodiscard]] std::optional<QString> largeWindowId(const QStringList& except = {});

// Pixels of the window unlike its most common colour, from an xwd dump (32 bits a pixel).
[[nodiscard]] std::optional<qsizetype> foregroundPixels(const QString& windowId);

}  // namespace veyrun::test
