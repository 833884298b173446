#pragma once

#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <variant>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QTimer>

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

namespace detail {

// What an awaited task ended with, and the loop to wake when it does.
template <class T>
struct AwaitedOutcome {
  using Value = std::conditional_t<std::is_void_v<T>, std::monostate, T>;
  bool ended = false;
  std::optional<Value> value;
  std::exception_ptr error;
  QPointer<QEventLoop> loop;
};

// Keeps what the task ends with, its exception too: QCoro's waitFor never hears of a task that
// throws and so never returns.
template <class T>
QCoro::Task<> runInto(QCoro::Task<T> task, std::shared_ptr<AwaitedOutcome<T>> outcome) {
  try {
    if constexpr (std::is_void_v<T>) {
      co_await std::move(task);
      outcome->value.emplace();
    } else {
      outcome->value.emplace(co_await std::move(task));
    }
  } catch (...) {
    outcome->error = std::current_exception();
  }
  outcome->ended = true;
  if (outcome->loop) outcome->loop->quit();
}

}  // namespace detail

// Runs a task to its end on the test's event loop: its value, or its exception rethrown. A task
// that has not ended within `limit` fails the test with a runtime_error; it runs on detached.
template <class T>
T await(QCoro::Task<T>&& task, std::chrono::milliseconds limit = longWait) {
  const auto outcome = std::make_shared<detail::AwaitedOutcome<T>>();
  QEventLoop loop;
  outcome->loop = &loop;
  QTimer deadline;
  deadline.setSingleShot(true);
  QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
  deadline.start(limit);
  // Named: a task dropped before its end runs on, and this one must run until the loop is done.
  QCoro::Task<> running = detail::runInto(std::move(task), outcome);
  if (!outcome->ended) loop.exec();
  if (!outcome->ended) {
    throw std::runtime_error("the awaited task had not ended after " +
                             std::to_string(limit.count()) + " ms");
  }
  if (outcome->error) std::rethrow_exception(outcome->error);
  if constexpr (std::is_void_v<T>) {
    return;
  } else {
    return std::move(*outcome->value);
  }
}
template <class T>
T await(OwnedTask<T>&& task, std::chrono::milliseconds limit = longWait) {
  return await(QCoro::Task<T>(std::move(task)), limit);
}

}  // namespace veyrun::test
