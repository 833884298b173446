/*
 * Passes each toast text straight on to the app's ToastService.
 */
#include "slam/controllers/ServiceToastLayer.h"

#include "widgets/overlay/ToastService.h"

namespace veyrun {

void ServiceToastLayer::showToast(const QString& text) {
  service.showToast(text);
}

}  // namespace veyrun
