/*
 * Turns stored type names, numbers and counts into display text, with one shared "--" for an
 * absent number or count.
 */
#include "kavo/ui/coord/CoordPointText.h"

#include "kavo/common/utils/SExt.h"
#include "kavo/data/models/coord/CoordinateSystemConfig.h"
#include "utils/NumberText.h"

namespace kavo {

QString CoordPointText::typeName(const QString& storedType) {
  const auto type = pointTypeFromName(storedType);
  return type ? SExt::nameOf(*type) : storedType;
}

QString CoordPointText::value(std::optional<double> number) {
  return number ? veyrun::numberText(*number) : missing();
}

// A count stays a whole number: 12 reads "12", without a decimal part.
QString CoordPointText::count(std::optional<qint64> number) {
  return number ? QString::number(*number) : missing();
}

}  // namespace kavo
