/*
 * Shows short centred toasts whose background follows the hint level; the overload without a
 * service picks the run's instance and passes on to the other.
 */
#include "kavo/ui/KavoToast.h"

#include "widgets/overlay/ToastService.h"

namespace kavo {

QColor hintColor(HintLevel level) {
  switch (level) {
    case HintLevel::warning:
      // Colours are alpha first: 0xF2 is 242 of 255, about 95 percent opaque.
      return QColor::fromRgba(0xF2FF6134);
    case HintLevel::error:
      return QColor::fromRgba(0xF2FF4F4F);
    case HintLevel::normal:
      break;
  }
  return QColor::fromRgba(0xF2FF9A4F);
}

void showToast(veyrun::ToastService& toasts, const QString& message, HintLevel level) {
  toasts.showToast(message, veyrun::ToastLength::short_, veyrun::ToastPlacement::center,
                   hintColor(level));
}

void showToast(const QString& message, HintLevel level) {
  showToast(veyrun::ToastService::instance(), message, level);
}

}  // namespace kavo
