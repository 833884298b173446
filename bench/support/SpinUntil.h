#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTimer>

namespace veyrun::bench {

// Runs the event loop until done() holds; false after timeoutMs. A timer wakes each blocking
// wait every wakeMs so the deadline is seen; threads that change what done() reads may also
// post an empty event to end the wait at once.
template <class Done>
bool spinUntil(Done done, int timeoutMs, int wakeMs) {
  const QDeadlineTimer deadline(timeoutMs);
  QTimer wake;
  wake.start(wakeMs);
  while (!done() && !deadline.hasExpired()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  }
  return done();
}

}  // namespace veyrun::bench
