#pragma once

#include <exception>
#include <functional>

#include <QString>

#include <qcoro/qcorotask.h>

namespace veyrun {

// Receives errors that escaped a detached task: the error text and a stack trace.
using AsyncErrorHandler = std::function<void(const QString& error, const QString& stack)>;

// Installs the process's handler of uncaught asynchronous errors (start-up does).
void setAsyncErrorHandler(AsyncErrorHandler handler);
// Hands an uncaught asynchronous error to the installed handler.
void reportAsyncError(const QString& error, const QString& stack);

// Runs a task nobody waits for. An exception that escapes it reaches the
// uncaught-error handler instead of vanishing with the task.
void detach(QCoro::Task<> task);

// The text of an exception: its what(), or a fixed text for other types.
[[nodiscard]] QString describeException(const std::exception_ptr& error);

// The current call stack as text, one frame per line.
[[nodiscard]] QString currentStackTrace();

}  // namespace veyrun
