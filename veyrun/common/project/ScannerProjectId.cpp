/*
 * Finds the first lower-case UUID anywhere in a text; the pattern has no anchors, so an id inside
 * a path matches too.
 */
#include "common/project/ScannerProjectId.h"

#include <QRegularExpression>

namespace veyrun {

std::optional<QString> firstProjectId(const QString& text) {
  static const QRegularExpression projectExp(
      QStringLiteral("[0-9a-f]{8}(-[0-9a-f]{4}){3}-[0-9a-f]{12}"));
  const QRegularExpressionMatch match = projectExp.match(text);
  if (!match.hasMatch()) return std::nullopt;
  return match.captured(0);
}

}  // namespace veyrun
