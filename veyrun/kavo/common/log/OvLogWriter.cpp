#include "kavo/common/log/OvLogWriter.h"

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include <pthread.h>
#if defined(__SSE2__)
#include <immintrin.h>
#endif

#include <QDateTime>
#include <QLoggingCategory>
#include <QStringEncoder>

#include "kavo/common/log/LogRecord.h"
#include "kavo/common/log/LogRedaction.h"

namespace kavo {
namespace {
// Debug carries every line to the console and is off unless enabled.
Q_LOGGING_CATEGORY(lcLogWriter, "veyrun.kavo.log", QtInfoMsg)

using Clock = std::chrono::steady_clock;

// Callers wait for room beyond this many queued lines, or characters of their
// text, so a disk that stalls cannot make the queue eat the memory.
constexpr std::size_t queueLimit = 1 << 16;
constexpr qsizetype queueTextLimit = qsizetype(1) << 24;
// Lines come in bursts: once woken by a first line, the thread lets lines gather this long,
// unless a flush, the exit, a full queue or a whole hand-off calls it earlier, so that one
// write and one wake-up carry many lines and most callers in a burst never pay for waking it.
constexpr std::chrono::milliseconds batchWait{1};
// A long burst is handed over in parts of this many lines, so the thread writes one part
// while callers queue the next, and the text it reads is still in a nearby cache.
constexpr std::size_t handOffLines = 256;
// How long the exit waits for lines still queued.
constexpr std::chrono::milliseconds exitWait{3000};

// A value that is never destroyed: objects torn down at exit may still log.
template <class T>
union Immortal {
  Immortal() : value() {}
  ~Immortal() {}
  T value;
};

struct Registry {
  std::mutex mutex;
  std::map<QString, std::unique_ptr<OvLogWriter>> writers;

  [[nodiscard]] std::vector<OvLogWriter*> all() {
    std::lock_guard guard(mutex);
    std::vector<OvLogWriter*> found;
    for (const auto& [tag, writer] : writers) found.push_back(writer.get());
    return found;
  }
};

Registry& registry() {
  static Immortal<Registry> kept;
  return kept.value;
}
}  // namespace

struct LogLine {
  qsizetype from = 0;  // the whole line, or what follows its time, in its batch's text
  qsizetype size = 0;
  QString recordTag{};                       // for a record of write()
  qint64 madeAt = 0;                         // ms since the epoch, for a record or a timed line
  OvLogWriter::TimeText timeText = nullptr;  // for a timed line
  bool isRecord = false;
};

// The lines' texts lie one after the other in one string, so that queueing a line allocates
// nothing once the string has grown: the thread swaps a batch with an empty one that keeps
// its room, and no line's memory is freed on another thread than the one that took it.
struct LogBatch {
  std::vector<LogLine> lines;
  QString text;

  void add(LogLine line, std::initializer_list<QStringView> parts) {
    line.from = text.size();
    line.size = 0;
    for (const QStringView part : parts) line.size += part.size();
    // One growth for the whole line, then the parts copied in.
    text.resize(line.from + line.size);
    QChar* at = text.data() + line.from;
    for (const QStringView part : parts) {
      std::copy(part.begin(), part.end(), at);
      at += part.size();
    }
    lines.push_back(std::move(line));
  }
  [[nodiscard]] QStringView textOf(const LogLine& line) const {
    return QStringView(text).sliced(line.from, line.size);
  }
  // Empty, keeping the room of an ordinary batch.
  void clear() {
    lines.clear();
    if (text.capacity() > keptTextRoom) {
      text = QString();
    } else {
      text.resize(0);
    }
  }
  void swap(LogBatch& other) noexcept {
    lines.swap(other.lines);
    text.swap(other.text);
  }

  // A burst of long lines leaves no large string behind.
  static constexpr qsizetype keptTextRoom = qsizetype(1) << 20;
};

struct OvLogWriter::Queue {
  explicit Queue(const QString& tag) : ring(tag) {}

  std::mutex mutex;
  std::condition_variable wake;     // lines queued, or stopping
  std::condition_variable written;  // a batch is out
  std::condition_variable room;     // the queue has room again
  LogBatch pending;
  std::uint64_t queuedCount = 0;   // lines queued since the start
  std::uint64_t writtenCount = 0;  // lines the thread has got through
  // The lines of the latest batch that failed, counted as queuedCount counts.
  std::uint64_t failedFrom = 0;
  std::uint64_t failedTo = 0;
  veyrun::Error<LogFileError> failure{LogFileError::WriteFailed, {}};
  unsigned flushWaiters = 0;
  bool failing = false;
  bool idle = false;       // the thread waits for a first line
  bool gathering = false;  // the thread lets lines gather
  bool stopping = false;
  bool stopped = false;    // no thread: lines are written on the spot
  bool abandoned = false;  // the thread hung at exit: lines are dropped
  LogRingFile ring;        // the thread's alone, or the callers' under mutex once stopped
  std::thread thread;

  [[nodiscard]] bool full() const {
    return pending.lines.size() >= queueLimit || pending.text.size() >= queueTextLimit;
  }
  [[nodiscard]] bool handOffReady() const { return pending.lines.size() >= handOffLines; }
};

namespace {
// The thread of the writer running on this thread, if any.
thread_local const OvLogWriter* runningWriter = nullptr;

// The queue's lock is held for a copy or a swap only: a caller that finds it taken spins
// briefly rather than sleeping, which would cost more than the whole wait.
std::unique_lock<std::mutex> lockQueue(std::mutex& mutex) {
  for (int tries = 0; tries < 200; ++tries) {
    if (mutex.try_lock()) return std::unique_lock(mutex, std::adopt_lock);
#if defined(__SSE2__)
    _mm_pause();
#endif
  }
  return std::unique_lock(mutex);
}

// Appends text as UTF-8 without a string of its own.
void appendUtf8(QByteArray& bytes, QStringView text) {
  QStringEncoder encoder(QStringEncoder::Utf8);
  const qsizetype start = bytes.size();
  bytes.resize(start + encoder.requiredSpace(text.size()));
  const char* end = encoder.appendToBuffer(bytes.data() + start, text);
  bytes.resize(end - bytes.constData());
}

// The line with its line end, secrets masked, into `bytes`, whose room is
// reused from line to line.
void lineBytes(const LogLine& line, QStringView text, QByteArray& bytes) {
  bytes.resize(0);
  if (line.isRecord) {
    appendUtf8(bytes, redactSecrets(LogRecord(text.toString(), line.recordTag,
                                              QDateTime::fromMSecsSinceEpoch(line.madeAt))
                                        .toString()));
  } else {
    // A time stamp holds no key, so the rest is masked alone.
    if (line.timeText) {
      line.timeText(line.madeAt, bytes);
      bytes.append(' ');
    }
    // Nearly every line names no secret and is written as it stands.
    if (mentionsSecret(text)) {
      appendUtf8(bytes, redactSecrets(text.toString()));
    } else {
      appendUtf8(bytes, text);
    }
  }
  bytes.append("\r\n", 2);
}

// The outcome of a batch is that of its last line.
veyrun::Result<void, LogFileError> writeBatch(LogRingFile& ring, const LogBatch& batch) {
  thread_local QByteArray bytes;
  veyrun::Result<void, LogFileError> last;
  for (const LogLine& line : batch.lines) {
    lineBytes(line, batch.textOf(line), bytes);
    last = ring.append(bytes);
  }
  if (auto flushed = ring.flush(); !flushed) return flushed;
  return last;
}
}  // namespace

OvLogWriter::OvLogWriter(Key, QString tag)
    : tag(std::move(tag)), queue(std::make_unique<Queue>(this->tag)) {
  queue->thread = std::thread([this] { run(); });
}

OvLogWriter::~OvLogWriter() {
  stop(Clock::now() + exitWait);
}

OvLogWriter& OvLogWriter::get(const QString& tag) {
  Registry& known = registry();
  static const bool stopsAtExit = [] {
    // Made before the handler is registered, so they outlive its last lines.
    static_cast<void>(lcLogWriter());
    static_cast<void>(OvLogger::appSupportGeneration());
    return std::atexit(&OvLogWriter::stopAll) == 0;
  }();
  static_cast<void>(stopsAtExit);
  std::lock_guard guard(known.mutex);
  auto& writer = known.writers[tag];
  if (!writer) writer = std::make_unique<OvLogWriter>(Key(), tag);
  return *writer;
}

void OvLogWriter::save(const QString& text) {
  enqueue(LogLine{}, {text});
}

void OvLogWriter::write(const QString& recordTag, const QString& msg) {
  const qint64 now = QDateTime::currentMSecsSinceEpoch();
  if (lcLogWriter().isDebugEnabled()) {
    qCDebug(lcLogWriter).noquote()
        << redactSecrets(LogRecord(msg, recordTag, QDateTime::fromMSecsSinceEpoch(now)).toString());
  }
  enqueue(LogLine{.recordTag = recordTag, .madeAt = now, .isRecord = true}, {msg});
}

void OvLogWriter::saveTimed(qint64 madeAt, TimeText timeText,
                            std::initializer_list<QStringView> parts) {
  enqueue(LogLine{.madeAt = madeAt, .timeText = timeText}, parts);
}

void OvLogWriter::enqueue(LogLine line, std::initializer_list<QStringView> parts) {
  Queue& q = *queue;
  std::unique_lock lock = lockQueue(q.mutex);
  if (q.stopped) {
    LogBatch alone;
    alone.add(std::move(line), parts);
    static_cast<void>(writeBatch(q.ring, alone));
    return;
  }
  if (q.abandoned) return;
  if (q.full() && !q.stopping) {
    q.wake.notify_one();
    q.room.wait(lock, [&] { return !q.full() || q.stopping || q.stopped; });
  }
  if (q.stopped) {
    LogBatch alone;
    alone.add(std::move(line), parts);
    static_cast<void>(writeBatch(q.ring, alone));
    return;
  }
  q.pending.add(std::move(line), parts);
  ++q.queuedCount;
  const std::size_t queued = q.pending.lines.size();
  const bool wakeThread = (q.idle && queued == 1) || (q.gathering && queued == handOffLines);
  lock.unlock();
  // Woken with the lock free, the thread does not stop at once on the caller's mutex.
  if (wakeThread) q.wake.notify_one();
}

veyrun::Result<void, LogFileError> OvLogWriter::flush(std::chrono::milliseconds limit) {
  return flushBefore(Clock::now() + limit);
}

void OvLogWriter::flushAll(std::chrono::milliseconds limit) {
  const auto deadline = Clock::now() + limit;
  for (OvLogWriter* writer : registry().all()) static_cast<void>(writer->flushBefore(deadline));
}

veyrun::Result<void, LogFileError> OvLogWriter::flushBefore(Clock::time_point deadline) {
  // The writer's own thread would wait for itself.
  if (runningWriter == this) return {};
  Queue& q = *queue;
  std::unique_lock lock(q.mutex);
  const std::uint64_t target = q.queuedCount;
  ++q.flushWaiters;
  q.wake.notify_one();
  const bool done = q.written.wait_until(lock, deadline, [&] { return q.writtenCount >= target; });
  --q.flushWaiters;
  if (!done) {
    return veyrun::failure(LogFileError::TimedOut,
                           tag + ": " + QString::number(target - q.writtenCount) + " lines queued");
  }
  if (target > 0 && q.failedFrom <= target && target <= q.failedTo) {
    return tl::unexpected(q.failure);
  }
  return {};
}

void OvLogWriter::stopAll() {
  const auto deadline = Clock::now() + exitWait;
  for (OvLogWriter* writer : registry().all()) writer->stop(deadline);
}

void OvLogWriter::stop(Clock::time_point deadline) {
  Queue& q = *queue;
  std::unique_lock lock(q.mutex);
  if (!q.thread.joinable()) return;
  q.stopping = true;
  q.wake.notify_one();
  q.room.notify_all();
  if (!q.written.wait_until(lock, deadline, [&] { return q.stopped; })) {
    q.abandoned = true;
    lock.unlock();
    qCWarning(lcLogWriter).noquote() << "the log" << tag << "did not finish its lines in time";
    q.thread.detach();
    return;
  }
  lock.unlock();
  q.thread.join();
}

void OvLogWriter::run() {
  const QByteArray name = QStringLiteral("log %1").arg(tag).left(15).toUtf8();
  pthread_setname_np(pthread_self(), name.constData());
  runningWriter = this;
  Queue& q = *queue;
  LogBatch batch;
  Clock::time_point lastCheck = Clock::now();
  std::unique_lock lock(q.mutex);
  for (;;) {
    q.idle = true;
    q.wake.wait(lock, [&] { return !q.pending.lines.empty() || q.stopping; });
    q.idle = false;
    q.gathering = true;
    q.wake.wait_for(lock, batchWait, [&] {
      return q.flushWaiters > 0 || q.stopping || q.full() || q.handOffReady();
    });
    q.gathering = false;
    if (q.pending.lines.empty()) break;
    batch.swap(q.pending);
    q.room.notify_all();
    lock.unlock();

    const Clock::time_point now = Clock::now();
    if (now - lastCheck >= diskCheckInterval) {
      q.ring.check();
      lastCheck = now;
    }
    const auto outcome = writeBatch(q.ring, batch);
    if (!outcome && !q.failing) {
      qCWarning(lcLogWriter).noquote()
          << "cannot write the log" << tag << "to" << outcome.error().detail;
    }

    // The batch's lines go before the lock is taken again: callers wait on nothing but the
    // count.
    const std::size_t written = batch.lines.size();
    batch.clear();

    lock.lock();
    const std::uint64_t first = q.writtenCount + 1;
    q.writtenCount += written;
    q.failing = !outcome;
    if (!outcome) {
      q.failedFrom = first;
      q.failedTo = q.writtenCount;
      q.failure = outcome.error();
    }
    q.written.notify_all();
  }
  // From here on callers write their lines themselves, under the mutex.
  q.stopped = true;
  q.written.notify_all();
  q.room.notify_all();
}

}  // namespace kavo
