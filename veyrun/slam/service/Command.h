#pragma once

#include <optional>

#include <QString>
#include <QStringList>

namespace veyrun {

// One "$OV" sentence read from the scanner: its name and, when fields follow the name, the
// fields in order.
struct Command {
  QString name;
  std::optional<QStringList> body;

  bool operator==(const Command&) const = default;
};

}  // namespace veyrun
