/*
 * Ties an open capture page to its controller and closes the page once the controller is
 * destroyed.
 */
#include "ui/capture/CapturePageState.h"

#include "app/Messages.h"
#include "ui/capture/CaptureController.h"

namespace veyrun {

CapturePageState::CapturePageState(CaptureController* controller, std::function<void()> closePage,
                                   QObject* parent)
    : QObject(parent), shown(controller), closePage(std::move(closePage)) {
  if (!controller) return;
  connect(controller, &QObject::destroyed, this, [this] {
    // Published before closing, so bindings let go of the controller while the page is still up.
    setState({.controllerGone = true});
    close();
  });
}

void CapturePageState::setState(State next) {
  if (next == state) return;
  state = next;
  emit stateChanged();
}

CaptureController* CapturePageState::controller() const {
  return state.controllerGone ? nullptr : shown.data();
}

QString CapturePageState::backTip() const {
  return Messages::text(QStringLiteral("back"), QStringLiteral("Back"));
}

void CapturePageState::close() {
  // Emptied before the call, so a repeated or nested close does nothing.
  if (auto action = std::exchange(closePage, {})) action();
}

}  // namespace veyrun
