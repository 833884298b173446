#include "widgets/PageHeaderController.h"

#include "route/Navigator.h"
#include "utils/Detached.h"

namespace veyrun {

PageHeaderController::PageHeaderController(BackGuard& guard, Navigator& navigator, QObject* parent)
    : HeaderController(parent), guard(guard), navigator(navigator) {}

void PageHeaderController::setOnBackPress(BackGuard::BackPress callback) {
  onBackPress = std::move(callback);
}

void PageHeaderController::back() {
  // The navigator outlives the page, the controller may not: capture only it.
  Navigator* routes = &navigator;
  detach(guard.press(onBackPress, [routes] { (void)routes->pop(); }));
}

void PageHeaderController::close() {
  (void)navigator.pop();
}

}  // namespace veyrun
