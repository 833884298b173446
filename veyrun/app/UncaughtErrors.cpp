/*
 * Leads critical and fatal Qt messages, escaped exceptions and std::terminate to append(), which
 * writes to the file given to install(). Threads share the file pointer under fileMutex, while the
 * previous handlers sit in plain globals. Calls to install() and uninstall() must alternate: a
 * second install() in a row would save messageHandler as its own predecessor, and it would call
 * itself without end.
 */
#include "app/UncaughtErrors.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <mutex>

#include <QtGlobal>

#include "kavo/common/log/LogRedaction.h"
#include "kavo/common/log/OvLogWriter.h"
#include "utils/Detached.h"

namespace veyrun {
namespace {

std::mutex fileMutex;
std::shared_ptr<const ErrorFile>& errorFile() {
  static std::shared_ptr<const ErrorFile> file;
  return file;
}
QtMessageHandler previousHandler = nullptr;
std::terminate_handler previousTerminate = nullptr;
thread_local bool recording = false;  // a failing write must not report itself

void append(const QString& text) {
  // The flag is per thread: a critical message raised during the write comes back here and stops,
  // while other threads still record.
  if (recording) return;
  recording = true;
  std::shared_ptr<const ErrorFile> file;
  {
    // Only the pointer copy is under the lock; the copy keeps the file alive through the flush and
    // the write even if uninstall() drops it meanwhile.
    std::lock_guard lock(fileMutex);
    file = errorFile();
  }
  // The log lines before the error are on disk before its record, also when
  // the process ends right after it.
  if (file) kavo::OvLogWriter::flushAll();
  if (file && !file->appendRecord(text)) {
    std::fprintf(stderr, "cannot append to %s\n", qPrintable(file->path()));
  }
  recording = false;
}

void messageHandler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  // The console shows what the files keep: no secret in clear.
  const QString shown = kavo::redactSecrets(message);
  if (previousHandler) {
    previousHandler(type, context, shown);  // the usual console report first
  } else {
    std::fprintf(stderr, "%s\n", qPrintable(shown));
  }
  if (type == QtCriticalMsg || type == QtFatalMsg) append(shown);
}

QString currentExceptionText() {
  const std::exception_ptr error = std::current_exception();
  if (!error) return QStringLiteral("terminate called without an active exception");
  return describeException(error);
}

[[noreturn]] void terminateHandler() {
  UncaughtErrors::recordAsyncError(currentExceptionText(), currentStackTrace());
  // A terminate handler must not return, so the process ends here; the previous handler is kept
  // only for uninstall() to restore.
  std::abort();
}

}  // namespace

void UncaughtErrors::install(std::shared_ptr<const ErrorFile> file) {
  {
    // The file is set before the handlers go in, so the first error they catch finds it;
    // uninstall() goes the other way round.
    std::lock_guard lock(fileMutex);
    errorFile() = std::move(file);
  }
  previousHandler = qInstallMessageHandler(messageHandler);
  previousTerminate = std::set_terminate(terminateHandler);
  setAsyncErrorHandler(&UncaughtErrors::recordAsyncError);
}

void UncaughtErrors::uninstall() {
  qInstallMessageHandler(previousHandler);
  std::set_terminate(previousTerminate);
  setAsyncErrorHandler({});
  std::lock_guard lock(fileMutex);
  errorFile().reset();
}

void UncaughtErrors::recordFrameworkError(const QString& text) {
  append(text);
}

void UncaughtErrors::recordAsyncError(const QString& error, const QString& stack) {
  append(error + stack);
}

bool UncaughtErrors::runGuarded(const std::function<bool()>& handler, bool fallback) {
  try {
    return handler();
  } catch (const std::exception& e) {
    recordFrameworkError(QString::fromUtf8(e.what()));
  } catch (...) {
    recordFrameworkError(QStringLiteral("unknown exception"));
  }
  return fallback;
}

}  // namespace veyrun
