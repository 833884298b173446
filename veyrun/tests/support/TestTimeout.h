#pragma once

#include <chrono>

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <qcoro/qcorotask.h>

#include "TimeFactor.h"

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

// Runs a task to completion on the test's event loop.
template <class T>
T await(QCoro::Task<T>&& task) {
  return QCoro::waitFor(std::move(task));
}
inline void await(QCoro::Task<>&& task) {
  QCoro::waitFor(std::move(task));
}

}  // namespace veyrun::test
