#pragma once

#include <QString>

namespace veyrun {

// Puts the finished file `from` in place of `to` in one step: its bytes reach the disk first,
// the rename replaces whatever `to` was, and the folder is synced so the new name survives a
// power cut. A reader of `to` sees the old file or the whole new one, never a part.
[[nodiscard]] bool replaceDurably(const QString& from, const QString& to);

// Syncs a file's bytes (or a folder's entries) to the disk; false when it cannot.
[[nodiscard]] bool syncPath(const QString& path);

}  // namespace veyrun
