#pragma once

#include <atomic>

#include <QString>

#include "kavo/common/log/OvLogger.h"
#include "utils/Result.h"

namespace kavo {

// The writer of one tag's ring; one per tag for the whole run, reached through
// get(). Every line passes redactSecrets() before it reaches the console or a
// file. Thread-safe: lines of all threads keep call order and never interleave.
class OvLogWriter {
  struct Key {
    explicit Key() = default;
  };

 public:
  // The one writer of the tag, made and registered on first use.
  [[nodiscard]] static OvLogWriter& get(const QString& tag);

  // Appends a line formatted by the caller, followed by CR LF, to the tag's
  // current ring file in one write; the line is on disk when this returns. A
  // failure is also printed to the console, once until a line succeeds again.
  [[nodiscard]] veyrun::Result<void, LogFileError> save(const QString& text);
  // Writes msg as a record of the tag recordTag at the current local time, on
  // the debug console and in the ring. Failures only reach the console.
  void write(const QString& recordTag, const QString& msg);

  const QString tag;

  explicit OvLogWriter(Key, QString tag);
  OvLogWriter(const OvLogWriter&) = delete;
  OvLogWriter& operator=(const OvLogWriter&) = delete;

 private:
  veyrun::Result<void, LogFileError> append(const QString& redactedText);

  std::atomic<bool> failing{false};
};

}  // namespace kavo
