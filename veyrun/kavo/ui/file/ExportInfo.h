#pragma once

#include <optional>

#include <QMetaType>
#include <QString>

namespace kavo {

// The phase of an export, in the order an export goes through them.
enum class ExportState { init, start, exporting, error, end };

// One progress report of an export (projects and the log alike).
struct ExportInfo {
  ExportState state = ExportState::init;
  // `exporting`: the item being written; `error`: the error's text; `end`: the archive's path.
  std::optional<QString> data = {};
  bool operator==(const ExportInfo&) const = default;
};

}  // namespace kavo

Q_DECLARE_METATYPE(kavo::ExportInfo)
