#pragma once

#include <chrono>

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <qcoro/qcorotask.h>

namespace veyrun::test {

// One place for the time-outs of every bounded wait in the tests.
inline constexpr std::chrono::milliseconds shortWait{2000};
inline constexpr std::chrono::milliseconds longWait{10000};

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
