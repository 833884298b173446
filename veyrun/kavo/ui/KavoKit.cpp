/*
 * Registers the kit's QML types through a function-local static, so calls after the first do
 * nothing.
 */
#include "kavo/ui/KavoKit.h"

#include "kavo/common/utils/FormatterBinding.h"
#include "kavo/ui/common/GestureUnlock.h"

namespace kavo {

void registerKitTypes() {
  static const bool registered = [] {
    FormatterBinding::registerType();
    GestureUnlockState::registerType();
    return true;
  }();
  (void)registered;
}

}  // namespace kavo
