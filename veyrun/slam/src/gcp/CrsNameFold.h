#pragma once

#include <QString>

namespace veyrun {

// A reference-system name or search text as the search compares them: case-folded (so "É"
// meets "é", which SQLite's lower() would not) with every blank removed. The asset's
// "folded_name" column holds this form of "name".
[[nodiscard]] QString foldCrsName(const QString& text);

}  // namespace veyrun
