/*
 * Folds case, then drops each whitespace character: "WGS 84 / UTM" becomes "wgs84/utm".
 */
#include "slam/src/gcp/CrsNameFold.h"

namespace veyrun {

QString foldCrsName(const QString& text) {
  QString folded = text.toCaseFolded();
  folded.removeIf([](QChar c) { return c.isSpace(); });
  return folded;
}

}  // namespace veyrun
