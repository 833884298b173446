#pragma once

#include <mutex>

#include <QByteArray>
#include <QString>

#include "utils/Result.h"

namespace kavo {

enum class LogFileError {
  FolderUnavailable,  // the log folder is missing and cannot be made
  RotationFailed,     // a ring file to start afresh cannot be removed or created
  WriteFailed,        // the append did not write every byte
};

// The log folder and the ring of five files per tag. Every call finds the
// current file again from the files on disk, so the ring carries on after a
// restart or after files were removed by hand. Thread-safe.
class OvLogger {
 public:
  // The application-support folder the "log" folder lives in; the platform's
  // until set. Thread-safe.
  static void setAppSupportDir(const QString& dir);
  [[nodiscard]] static QString appSupportDir();

  // A ring file counts as full at this size; the size is checked before a line,
  // so the line that crosses it still goes in.
  static constexpr qint64 fullFileSize = 5 * 1024 * 1024;
  static constexpr int ringSize = 5;

  // The folder "log" under the application-support folder, made with its
  // parents on every call.
  [[nodiscard]] static veyrun::Result<QString, LogFileError> getLogDir();
  // The path of the tag's current ring file, chosen under the logger's lock.
  [[nodiscard]] static veyrun::Result<QString, LogFileError> getLogFile(const QString& tag);
  // Chooses the tag's current file and appends bytes to it in one write, both
  // under the logger's lock, so lines of every tag and thread keep call order
  // and never interleave. Returns once the bytes are handed to the system.
  [[nodiscard]] static veyrun::Result<void, LogFileError> appendToLog(const QString& tag,
                                                                      const QByteArray& bytes);

 private:
  [[nodiscard]] static QString logFileName(const QString& tag, int index);
  // Starts one ring member afresh and removes the member after it, so the
  // oldest lines go a whole file at a time. Caller holds the lock.
  [[nodiscard]] static veyrun::Result<QString, LogFileError> createLogFile(const QString& dir,
                                                                           const QString& tag,
                                                                           int index);
  // Caller holds the lock.
  [[nodiscard]] static veyrun::Result<QString, LogFileError> chooseLogFile(const QString& tag);
  static std::mutex& lock();
};

}  // namespace kavo
