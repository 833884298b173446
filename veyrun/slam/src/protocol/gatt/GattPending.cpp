/*
 * Bridges a platform operation that ends in a signal to a coroutine: settle() stores the outcome
 * and queues settled(), and wait() resumes on that signal or at its limit.
 */
#include "slam/src/protocol/gatt/GattPending.h"

#include <QMetaObject>
#include <QPointer>

#include <qcoro/qcorosignal.h>

namespace veyrun {

void GattPending::succeed(QByteArray value) {
  settle(std::move(value));
}

void GattPending::fail(GattErrorCode code, QString detail) {
  settle(failure(code, std::move(detail)));
}

void GattPending::settle(GattResult<QByteArray> result) {
  if (outcome) return;
  outcome = std::move(result);
  QMetaObject::invokeMethod(this, &GattPending::settled, Qt::QueuedConnection);
}

QCoro::Task<GattResult<QByteArray>> GattPending::wait(std::chrono::milliseconds limit,
                                                      QString what) {
  const QPointer<GattPending> self(this);
  // An outcome that came before the wait is taken at once, as its signal may have passed.
  if (!outcome) {
    const auto fired = co_await qCoro(this, &GattPending::settled, limit);
    (void)fired;
  }
  // The stored outcome decides, so one settled just before the limit counts even with its signal
  // still queued.
  if (!self || !self->outcome) {
    co_return failure(GattErrorCode::timedOut, what + QStringLiteral(": no answer in time"));
  }
  // A copy: QCoro's co_return moves from an lvalue.
  co_return GattResult<QByteArray>(*self->outcome);
}

}  // namespace veyrun
