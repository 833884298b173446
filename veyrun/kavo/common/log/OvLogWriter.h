#pragma once

#include <chrono>
#include <initializer_list>
#include <memory>

#include <QByteArray>
#include <QString>
#include <QStringView>

#include "kavo/common/log/OvLogger.h"
#include "utils/Result.h"

namespace kavo {

// One queued line: a text as it stands, or a record made from a message.
struct LogLine;
// Queued lines and the text they share.
struct LogBatch;

// The writer of one tag's ring; one per tag for the whole run, reached through
// get(). Callers only queue their lines: the writer's own thread redacts them
// (redactSecrets()), writes them in call order and keeps the ring file open,
// comparing it with the disk at least once a second while lines arrive.
// Everything queued is written before the process exits normally. Thread-safe.
class OvLogWriter {
  struct Key {
    explicit Key() = default;
  };

 public:
  static constexpr std::chrono::milliseconds defaultFlushWait{5000};
  // Longest time between two comparisons of the open file with the ring on disk.
  static constexpr std::chrono::milliseconds diskCheckInterval{1000};

  // The one writer of the tag, made and registered on first use.
  [[nodiscard]] static OvLogWriter& get(const QString& tag);

  // Queues text formatted by the caller, to be followed by CR LF. Returns at
  // once; only a queue of tens of thousands of lines makes it wait for room.
  void save(const QString& text);
  // Queues msg as a record of the tag recordTag at the current local time; the
  // debug console shows it too.
  void write(const QString& recordTag, const QString& msg);

  // Appends the UTF-8 text of a time stamp (ms since the epoch) to `line`;
  // called on the writer's thread.
  using TimeText = void (*)(qint64 msecsSinceEpoch, QByteArray& line);
  // Queues the line of timeText(madeAt), a blank and the parts one after the
  // other, to be followed by CR LF. The caller pays for neither the local time
  // nor its text, nor a string of the line's own: the parts are copied into the
  // text the queued lines share, which the thread hands back empty.
  void saveTimed(qint64 madeAt, TimeText timeText, std::initializer_list<QStringView> parts);
  // Waits until every line queued before the call is handed to the system.
  // Returns the failure of the last of those lines (also printed to the
  // console, once until lines succeed again), or TimedOut after `limit`.
  [[nodiscard]] veyrun::Result<void, LogFileError> flush(
      std::chrono::milliseconds limit = defaultFlushWait);
  // flush() of every writer within one `limit`; before an uncaught-error
  // record, an archive of the folder or a change of the folder.
  static void flushAll(std::chrono::milliseconds limit = defaultFlushWait);

  const QString tag;

  OvLogWriter(Key, QString tag);
  ~OvLogWriter();
  OvLogWriter(const OvLogWriter&) = delete;
  OvLogWriter& operator=(const OvLogWriter&) = delete;

 private:
  struct Queue;
  void enqueue(LogLine line, std::initializer_list<QStringView> parts);
  static void stopAll();
  veyrun::Result<void, LogFileError> flushBefore(std::chrono::steady_clock::time_point deadline);
  void stop(std::chrono::steady_clock::time_point deadline);
  void run();

  std::unique_ptr<Queue> queue;
};

}  // namespace kavo
