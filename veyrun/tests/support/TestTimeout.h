#pragma once

#include <chrono>
#include <memory>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QMetaObject>

#include <qcoro/qcorotask.h>

#include "TimeFactor.h"
#include "utils/OwnedTask.h"

namespace veyrun::test {

using veyrun_test::scaled;
using veyrun_test::scaledMs;

// One place for the time-outs of every bounded wait in the tests, on the suite's time factor:
// shortWait for what answers at once, longWait for a real peer or a whole program at work.
inline const std::chrono::milliseconds shortWait = scaled(std::chrono::seconds(10));
inline const std::chrono::milliseconds longWait = scaled(std::chrono::seconds(60));

// Runs the event loop until pred() holds or the wait ends; returns pred().
template <class Pred>
bool waitUntil(Pred pred, std::chrono::milliseconds limit = shortWait) {
  QDeadlineTimer deadline(limit);
  while (!pred() && !deadline.hasExpired()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return pred();
}

// Runs the event loop until it has gone round `rounds` times past now: whatever waited for
// something handled before has resumed (waiters resume on a queued turn, and may queue one more).
[[nodiscard]] inline bool turnTheLoop(int rounds = 2) {
  for (int round = 0; round < rounds; ++round) {
    const auto turned = std::make_shared<bool>(false);
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [turned] { *turned = true; }, Qt::QueuedConnection);
    if (!waitUntil([&] { return *turned; })) return false;
  }
  return true;
}

// Runs a task to completion on the test's event loop.
template <class T>
T await(QCoro::Task<T>&& task) {
  return QCoro::waitFor(std::move(task));
}
inline void await(QCoro::Task<>&& task) {
  QCoro::waitFor(std::move(task));
}
template <class T>
T await(OwnedTask<T>&& task) {
  return QCoro::waitFor(QCoro::Task<T>(std::move(task)));
}

}  // namespace veyrun::test
