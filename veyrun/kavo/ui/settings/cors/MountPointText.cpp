/*
 * Builds the two text lines of a source-table row from its optional fields, putting placeholders
 * where a field is absent. A field that is present but empty stays empty.
 */
#include "kavo/ui/settings/cors/MountPointText.h"

namespace kavo {
namespace {

QString orDashes(const std::optional<QString>& field) {
  return field ? *field : QStringLiteral("--");
}

}  // namespace

// A row with neither index nor mount point reads " *. --".
QString MountPointText::title(const MountPointInfo& row) {
  const QString index = row.index ? *row.index : QStringLiteral(" *");
  return index + QStringLiteral(". ") + orDashes(row.mountPoint());
}

// A row flagged isFormDevice shows its type alone; for another row a missing format still appears,
// as in "STR; --".
QString MountPointText::detail(const MountPointInfo& row) {
  QString text = orDashes(row.type());
  if (!row.isFormDevice) text += QStringLiteral("; ") + orDashes(row.format());
  return text;
}

}  // namespace kavo
