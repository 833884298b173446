#pragma once

#include <optional>

#include <QString>

namespace veyrun {

// The first project identifier in a text the scanner keeps beside a project (its task or
// description file, or a folder path): a UUID in lower-case digits. An upper-case one is
// something else.
[[nodiscard]] std::optional<QString> firstProjectId(const QString& text);

}  // namespace veyrun
