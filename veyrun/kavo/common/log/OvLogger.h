#pragma once

#include <cstdint>
#include <mutex>

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include "utils/Result.h"

namespace kavo {

enum class LogFileError {
  FolderUnavailable,  // the log folder is missing and cannot be made
  RotationFailed,     // a ring file to start afresh cannot be removed or created
  WriteFailed,        // the file cannot be opened or did not take every byte
  TimedOut,           // the writer did not get through its lines within the wait
};

// The log folder and the ring of five files per tag. Choosing a file walks the
// ring on disk, so the ring carries on after a restart or after files were
// removed by hand. Thread-safe.
class OvLogger {
 public:
  // The application-support folder the "log" folder lives in; the platform's
  // until set. Lines queued before a change still go to the old folder.
  static void setAppSupportDir(const QString& dir);
  [[nodiscard]] static QString appSupportDir();
  // Counts the changes of the support folder, so an open ring file can tell it
  // belongs to an old one.
  [[nodiscard]] static std::uint64_t appSupportGeneration();

  // A ring file counts as full at this size; the size is checked before a line,
  // so the line that crosses it still goes in.
  static constexpr qint64 fullFileSize = 5 * 1024 * 1024;
  static constexpr int ringSize = 5;

  // The folder "log" under the application-support folder, made with its
  // parents on every call.
  [[nodiscard]] static veyrun::Result<QString, LogFileError> getLogDir();
  // The path of the tag's current ring file, chosen on disk under the logger's
  // lock: the first of the five below the full size, made when missing (the
  // one after it is removed); when all five are full, file 0 starts afresh and
  // file 1 is removed.
  [[nodiscard]] static veyrun::Result<QString, LogFileError> getLogFile(const QString& tag);

 private:
  [[nodiscard]] static QString logFileName(const QString& tag, int index);
  // Starts one ring member afresh and removes the member after it, so the
  // oldest lines go a whole file at a time. Caller holds the lock.
  [[nodiscard]] static veyrun::Result<QString, LogFileError> createLogFile(const QString& dir,
                                                                           const QString& tag,
                                                                           int index);
  static std::mutex& lock();
};

// The open current file of one tag's ring. It rotates by the size it has
// written, so a line costs no file-system query; check() compares it with the
// disk. Lines are buffered until flush(). Not thread-safe: one writer owns it.
class LogRingFile {
 public:
  explicit LogRingFile(QString tag);
  ~LogRingFile();
  LogRingFile(const LogRingFile&) = delete;
  LogRingFile& operator=(const LogRingFile&) = delete;

  // Adds one whole line, its line end included. When the current file has
  // reached the full size, or the support folder changed, the buffered lines
  // go out first and the ring walk chooses the file. A failure loses the line.
  [[nodiscard]] veyrun::Result<void, LogFileError> append(QByteArrayView line);
  // Hands the buffered lines to the system in one write. On failure they are
  // dropped and the file is closed, so the next line opens one again.
  [[nodiscard]] veyrun::Result<void, LogFileError> flush();
  // Walks the ring on disk again: after a file was removed, replaced, shrunk
  // or grown by hand, the next line goes to the file the walk chooses, with the
  // size the disk reports.
  void check();

  [[nodiscard]] const QString& currentPath() const { return path; }

 private:
  [[nodiscard]] veyrun::Result<void, LogFileError> open();
  void close();

  QString tag;
  QString path;
  int fd = -1;
  std::uint64_t generation = 0;
  qint64 size = 0;  // bytes in the file, buffered ones not counted
  QByteArray buffer;
};

}  // namespace kavo
