/*
 * Runs tasks nobody awaits and routes what they throw to one process-wide handler, or to stderr
 * while none is installed. detach() wraps the task in guarded(), which drops OwnerGone as a normal
 * end and passes the rest to reportAsyncError() as text. The handler is shared between threads
 * under a mutex.
 */
#include "utils/Detached.h"

#include "utils/OwnedTask.h"

#include <execinfo.h>

#include <cstdio>
#include <exception>
#include <memory>
#include <mutex>

namespace veyrun {
namespace {

std::mutex handlerMutex;
AsyncErrorHandler& handler() {
  static AsyncErrorHandler installed;
  return installed;
}

QCoro::Task<> guarded(QCoro::Task<> task) {
  try {
    co_await std::move(task);
  } catch (const OwnerGone&) {
    // Its owner went while it waited: the usual end of such a task.
  } catch (...) {
    // The stack is taken here, after unwinding, so it shows where the error was caught and not
    // where it was thrown.
    reportAsyncError(describeException(std::current_exception()), currentStackTrace());
  }
}

}  // namespace

void setAsyncErrorHandler(AsyncErrorHandler next) {
  std::lock_guard lock(handlerMutex);
  handler() = std::move(next);
}

void reportAsyncError(const QString& error, const QString& stack) {
  AsyncErrorHandler current;
  {
    std::lock_guard lock(handlerMutex);
    // Copied under the lock but called outside it, so a handler may itself install another handler
    // or report an error without deadlocking on the mutex.
    current = handler();
  }
  if (current) {
    current(error, stack);
  } else {
    std::fprintf(stderr, "uncaught asynchronous error: %s\n%s", qPrintable(error),
                 qPrintable(stack));
  }
}

QString describeException(const std::exception_ptr& error) {
  if (!error) return QStringLiteral("no active exception");
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return QString::fromUtf8(e.what());
  } catch (...) {
    return QStringLiteral("unknown exception");
  }
}

void detach(QCoro::Task<> task) {
  // A QCoro task starts running at once and its coroutine lives on when the task object is
  // dropped, so the result need not be kept.
  guarded(std::move(task));
}

QString currentStackTrace() {
  constexpr int maxFrames = 64;
  void* frames[maxFrames];
  const int count = ::backtrace(frames, maxFrames);
  // backtrace_symbols returns one malloc'd block holding all the strings, so a single free
  // releases it. It gives null on failure, and then each frame prints as "?".
  const std::unique_ptr<char*, decltype(&std::free)> symbols(::backtrace_symbols(frames, count),
                                                             &std::free);
  QString text;
  for (int i = 1; i < count; ++i) {  // skip this function's own frame
    text += QStringLiteral("#%1 ").arg(i - 1) +
            (symbols ? QString::fromLocal8Bit(symbols.get()[i]) : QStringLiteral("?")) + '\n';
  }
  return text;
}

}  // namespace veyrun

namespace veyrun::detail {

// Applies the same OwnerGone filter as guarded() to an exception already captured; error must not
// be null, since it is rethrown.
void reportOwnedTaskError(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const OwnerGone&) {
  } catch (...) {
    reportAsyncError(describeException(std::current_exception()), currentStackTrace());
  }
}

}  // namespace veyrun::detail
