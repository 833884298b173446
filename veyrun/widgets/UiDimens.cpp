/*
 * Keeps the window size and the scaling derived from it, and tells QML when they change.
 */
#include "widgets/UiDimens.h"

#include "utils/ScreenClass.h"
#include "widgets/DesignSize.h"

namespace veyrun {

UiDimens::UiDimens(QObject* parent) : QObject(parent), window(1194, 834) {}

void UiDimens::setWindowSize(double width, double height) {
  const QSizeF next(width, height);
  if (next == window) return;
  window = next;
  scaling = screenUnitsFor(window);
  // Emitted after both members are updated, because bindings read them again during the signal.
  Q_EMIT changed();
}

DeviceType UiDimens::deviceTypeFor(double logicalWidth) {
  return screenClassFor(logicalWidth) == ScreenClass::Mobile ? DeviceType::phone
                                                             : DeviceType::tablet;
}

QSizeF UiDimens::designSize() const {
  return getDesignScreenSize(window);
}

}  // namespace veyrun
