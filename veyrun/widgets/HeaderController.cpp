/*
 * Fetches the back button's tooltip from Messages at each call.
 */
#include "widgets/HeaderController.h"

#include "app/Messages.h"

namespace veyrun {

QString HeaderController::backTip() {
  return Messages::text(QStringLiteral("back"), QStringLiteral("Back"));
}

}  // namespace veyrun
