#pragma once

#include <optional>

#include <QString>
#include <QVariantMap>

namespace veyrun {

// One coordinate reference system: its name and its PROJ.4 definition.
struct ProjText {
  QString name;
  QString text;

  // {"name", "text"}.
  [[nodiscard]] QVariantMap toMap() const;
  // None unless both keys hold texts.
  [[nodiscard]] static std::optional<ProjText> fromMap(const QVariantMap& map);

  bool operator==(const ProjText&) const = default;
};

}  // namespace veyrun
