/*
 * Turns a reported project path into an upload folder and file by splitting it, checking each
 * segment and joining them again.
 */
#include "ui/slam/control/OrientedFileTarget.h"

#include <QStringList>

namespace veyrun {
namespace {

bool isSafeSegment(const QString& segment) {
  // Only a whole segment of dots is refused; "a..b" passes.
  if (segment == QLatin1String(".") || segment == QLatin1String("..")) return false;
  for (const QChar c : segment) {
    if (c == QLatin1Char('\\') || c.category() == QChar::Other_Control) return false;
  }
  return true;
}

}  // namespace

std::optional<OrientedFileTarget> OrientedFileTarget::of(const QString& projectPath) {
  const QStringList segments = projectPath.split(QLatin1Char('/'), Qt::SkipEmptyParts);
  if (segments.isEmpty()) return std::nullopt;
  for (const QString& segment : segments) {
    if (!isSafeSegment(segment)) return std::nullopt;
  }
  // For example "a//b/" becomes folder "/a/b" and file "/a/b/oriented.txt".
  const QString folder = QLatin1Char('/') + segments.join(QLatin1Char('/'));
  return OrientedFileTarget{folder, folder + QStringLiteral("/oriented.txt")};
}

}  // namespace veyrun
