/*
 * Joins both texts into a single long toast; an empty title leaves a blank first line.
 */
#include "ui/home/ToastSnackbar.h"

#include "widgets/overlay/ToastService.h"

namespace veyrun {

void ToastSnackbar::showSnackbar(const QString& title, const QString& message) {
  toasts.showToast(title + QLatin1Char('\n') + message, ToastLength::long_);
}

}  // namespace veyrun
