#pragma once

#include <functional>
#include <memory>

#include <QString>

#include "app/ErrorFile.h"

namespace veyrun {

// The handlers of uncaught errors: each error becomes one record in error.txt,
// written once the app log's queued lines are on disk. Every console message
// passes redactSecrets() on its way.
// - UI framework errors (Qt critical and fatal messages, an exception escaping
//   an event handler): the error text only; the app goes on (a fatal message
//   still ends it, after the record is written).
// - Asynchronous errors (an exception escaping a detached task, std::terminate):
//   the error text directly followed by the stack trace; a detached task's
//   error counts as handled, terminate still ends the process.
class UncaughtErrors {
 public:
  // Installs all handlers for the process, writing to `file`.
  static void install(std::shared_ptr<const ErrorFile> file);
  // Removes the handlers (tests).
  static void uninstall();

  static void recordFrameworkError(const QString& text);
  static void recordAsyncError(const QString& error, const QString& stack);

  // Runs an event handler; an exception escaping it is recorded as a framework
  // error and `fallback` is returned.
  static bool runGuarded(const std::function<bool()>& handler, bool fallback = false);
};

}  // namespace veyrun
