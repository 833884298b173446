/*
 * Records queued clouds to a LAS file from a thread of its own. Pushers only touch the bounded
 * queue; about every 100 ms the thread empties it, writes the clouds, commits them once and
 * reports drops. The file is opened by the first cloud that has points. A failed write or commit
 * sets failed and clears running, which ends the thread and turns later clouds away.
 */
#include "LasRecorder.h"

#include <chrono>

#include "../app/ViewerLog.h"

namespace ravlo {

namespace {

constexpr auto passPeriod = std::chrono::milliseconds(100);
// Drops are told while the recording goes on, at most this often.
constexpr auto dropReportPeriod = std::chrono::seconds(1);

}  // namespace

LasRecorder::LasRecorder(std::string path)
    : path(path.empty() ? std::string("output.las") : std::move(path)), thread([this] { run(); }) {}

// The thread is joined before the last clouds are written, so the writer is never used by two
// threads at once.
LasRecorder::~LasRecorder() {
  {
    const std::lock_guard lock(stopMutex);
    stopping = true;
  }
  stopSignal.notify_all();
  thread.join();
  running = false;
  for (const CloudPtr& cloud : takeQueued(true)) {
    write(*cloud);
  }
  closeWriter();
  const std::lock_guard lock(queueMutex);
  if (dropped > 0) {
    logLine("LAS recorder dropped " + std::to_string(dropped) + " clouds: the queue was full");
  }
}

void LasRecorder::enqueue(CloudPtr cloud) {
  if (!cloud || !running) {
    return;
  }
  const std::lock_guard lock(queueMutex);
  // A full queue gives up its oldest clouds, so the newest one always gets in.
  while (queue.size() >= queueBound) {
    queue.pop_front();
    ++dropped;
  }
  queue.push_back(std::move(cloud));
}

void LasRecorder::run() {
  auto next = std::chrono::steady_clock::now() + passPeriod;
  while (true) {
    {
      std::unique_lock lock(stopMutex);
      if (stopSignal.wait_until(lock, next, [this] { return stopping; })) {
        return;
      }
    }
    // Deadlines advance from the last deadline, not from now, so a slow pass is followed by the
    // next one without a wait.
    next += passPeriod;
    // A busy queue leaves the clouds for the next pass; pushes are never held up by us.
    for (const CloudPtr& cloud : takeQueued(false)) {
      write(*cloud);
    }
    commit();
    reportDrops();
    if (failed) {
      return;
    }
  }
}

std::vector<CloudPtr> LasRecorder::takeQueued(bool wait) {
  std::unique_lock lock(queueMutex, std::defer_lock);
  if (wait) {
    lock.lock();
  } else if (!lock.try_lock()) {
    return {};
  }
  // The clouds are moved out under the lock and written after it is released, so slow disk writes
  // don't block enqueue.
  std::vector<CloudPtr> taken(std::make_move_iterator(queue.begin()),
                              std::make_move_iterator(queue.end()));
  queue.clear();
  return taken;
}

void LasRecorder::write(const Cloud& cloud) {
  if (failed || cloud.points.empty()) {
    return;
  }
  if (!writer) {
    auto opened = LasWriter::open(path);
    if (!opened) {
      // A failed open does not set failed, so the next cloud with points tries again; any other
      // error ends the recording.
      if (opened.error() == LasError::OpenFailed) {
        logLine("Unable to open or create LAS file.");
        return;
      }
      failed = true;
      running = false;
      logLine("LAS recording stopped: writing " + path + " failed");
      return;
    }
    writer.emplace(std::move(*opened));
  }
  const auto outcome = writer->writeCloud(cloud);
  if (!outcome) {
    failed = true;
    running = false;
    logLine("LAS recording stopped: writing " + path + " failed after " +
            std::to_string(writer->pointCount()) + " points");
    closeWriter();
    return;
  }
  if (outcome->skipped > 0) {
    logLine("LAS: " + std::to_string(outcome->skipped) + " points left out of " + path +
            ": coordinates not finite or beyond the 32-bit range");
  }
}

// One data sync per pass, whatever the number of clouds in it, before the header counts them.
void LasRecorder::commit() {
  if (failed || !writer) {
    return;
  }
  if (!writer->commit()) {
    failed = true;
    running = false;
    logLine("LAS recording stopped: syncing " + path + " failed after " +
            std::to_string(writer->committedCount()) + " points");
    closeWriter();
  }
}

void LasRecorder::reportDrops() {
  std::uint64_t total = 0;
  {
    const std::lock_guard lock(queueMutex);
    total = dropped;
  }
  const auto now = std::chrono::steady_clock::now();
  // The first drop is told at once, later ones only when the total has grown and a second has
  // passed. With 3 told and 7 reached 0.4 s later, the 7 waits for a later pass.
  if (total == droppedReported ||
      (droppedReported > 0 && now - lastDropReport < dropReportPeriod)) {
    return;
  }
  droppedReported = total;
  lastDropReport = now;
  logLine("LAS recorder has dropped " + std::to_string(total) + " clouds of " + path +
          " so far: the queue was full");
}

void LasRecorder::closeWriter() {
  if (!writer) {
    return;
  }
  if (!writer->close()) {
    logLine("LAS recording: closing " + path + " failed");
  }
  // Resetting the writer makes a second call do nothing, as when the destructor runs after a
  // failure.
  writer.reset();
}

}  // namespace ravlo
