#pragma once

#include <chrono>
#include <optional>

#include <QByteArray>
#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include "slam/src/protocol/gatt/GattError.h"

namespace veyrun {

// One platform operation in flight. The first outcome counts and later ones are dropped; the
// waiter resumes on a later turn of the event loop, never inside the platform's signal or the
// caller that settled it. Owned by the coroutine that waits. UI thread only.
class GattPending : public QObject {
  Q_OBJECT

 public:
  void succeed(QByteArray value = {});
  void fail(GattErrorCode code, QString detail);
  [[nodiscard]] bool isSettled() const { return outcome.has_value(); }

  // The outcome, or timedOut with `what` in its detail once `limit` passed without one.
  [[nodiscard]] QCoro::Task<GattResult<QByteArray>> wait(std::chrono::milliseconds limit,
                                                         QString what);

 signals:
  void settled();

 private:
  void settle(GattResult<QByteArray> result);

  std::optional<GattResult<QByteArray>> outcome;
};

}  // namespace veyrun
