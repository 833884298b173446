/*
 * Converts a reference system to and from a QVariantMap, using the same two keys both ways.
 */
#include "slam/src/gcp/ProjText.h"

namespace veyrun {

QVariantMap ProjText::toMap() const {
  return {{QStringLiteral("name"), name}, {QStringLiteral("text"), text}};
}

std::optional<ProjText> ProjText::fromMap(const QVariantMap& map) {
  const QVariant name = map.value(QStringLiteral("name"));
  const QVariant text = map.value(QStringLiteral("text"));
  // Compares types instead of converting, since toString() would turn a number into text; a
  // missing key gives an invalid QVariant and fails too.
  if (name.typeId() != QMetaType::QString || text.typeId() != QMetaType::QString) {
    return std::nullopt;
  }
  return ProjText{name.toString(), text.toString()};
}

}  // namespace veyrun
