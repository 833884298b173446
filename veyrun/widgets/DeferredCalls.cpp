/*
 * Posts a QML function to the event loop, with this object as the receiver that the waiting call
 * depends on.
 */
#include "widgets/DeferredCalls.h"

#include <QLoggingCategory>

namespace veyrun {

Q_LOGGING_CATEGORY(deferredLog, "veyrun.widgets.deferred")

void DeferredCalls::call(const QJSValue& callback) {
  if (!callback.isCallable()) {
    qCWarning(deferredLog) << "a deferred call was given no function:" << callback.toString();
    return;
  }
  QMetaObject::invokeMethod(
      this,
      [callback]() mutable {
        // A thrown script exception comes back as an error value, not as a C++ exception.
        const QJSValue outcome = callback.call();
        if (outcome.isError()) {
          qCWarning(deferredLog) << "a deferred call failed:" << outcome.toString();
        }
      },
      Qt::QueuedConnection);
}

}  // namespace veyrun
