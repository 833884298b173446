/*
 * Converts scanner models to and from their lower-case names; parsing ignores case, so "Pellar" is
 * accepted, and an unknown name gives no value.
 */
#include "ScannerState.h"

namespace veyrun::emulator {

std::optional<ScannerModel> scannerModelFromText(const QString& text) {
  const QString lower = text.toLower();
  if (lower == "pellar") return ScannerModel::pellar;
  if (lower == "quillon") return ScannerModel::quillon;
  if (lower == "tormund") return ScannerModel::tormund;
  if (lower == "sorvik") return ScannerModel::sorvik;
  return std::nullopt;
}

QString scannerModelText(ScannerModel model) {
  switch (model) {
    case ScannerModel::pellar:
      return QStringLiteral("pellar");
    case ScannerModel::quillon:
      return QStringLiteral("quillon");
    case ScannerModel::tormund:
      return QStringLiteral("tormund");
    case ScannerModel::sorvik:
      return QStringLiteral("sorvik");
  }
  // Reached only by a value outside the enumerators; a new model needs a case here and a line in
  // the parser above.
  return {};
}

}  // namespace veyrun::emulator
