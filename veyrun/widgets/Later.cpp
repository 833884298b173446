#include "widgets/Later.h"

#include <QtDebug>

namespace veyrun {

void Later::call(QJSValue function) {
  if (!function.isCallable()) {
    qWarning() << "Later.call: not a function:" << function.toString();
    return;
  }
  // Queued on this object, so a call still waiting when the engine goes is dropped with it.
  QMetaObject::invokeMethod(
      this,
      [function]() mutable {
        const QJSValue result = function.call();
        if (result.isError()) qWarning().noquote() << result.toString();
      },
      Qt::QueuedConnection);
}

}  // namespace veyrun
