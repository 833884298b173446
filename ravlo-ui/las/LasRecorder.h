#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "../cloud/LasSaver.h"
#include "LasWriter.h"

namespace ravlo {

// Records pushed clouds to one LAS file on a thread of its own that drains the queue every
// 100 ms and commits what it wrote (records synced, then the header that counts them), so a
// power cut keeps the recording up to the pass before the last. The file is opened at the first
// cloud. Clouds dropped on a full queue are logged as the recording goes, at most once a
// second. Destruction stops the thread, writes what is still queued and closes the file, so
// the last moments of a recording are kept.
// enqueue and isRunning from any thread.
class LasRecorder final : public LasSaver {
 public:
  static constexpr std::size_t queueBound = 65;

  // Starts recording at once; an empty path means "output.las" in the working folder.
  explicit LasRecorder(std::string path);
  ~LasRecorder() override;
  LasRecorder(const LasRecorder&) = delete;
  LasRecorder& operator=(const LasRecorder&) = delete;

  // False after a write error, which ends the recording.
  [[nodiscard]] bool isRunning() const override { return running; }
  void enqueue(CloudPtr cloud) override;

 private:
  void run();
  [[nodiscard]] std::vector<CloudPtr> takeQueued(bool wait);
  void write(const Cloud& cloud);
  void commit();
  void reportDrops();
  void closeWriter();

  std::string path;
  std::atomic<bool> running{true};
  // Touched only by the recorder's thread, and by the destructor after the join.
  std::optional<LasWriter> writer;
  bool failed = false;

  std::mutex queueMutex;
  std::deque<CloudPtr> queue;
  std::uint64_t dropped = 0;
  // Touched only by the recorder's thread.
  std::uint64_t droppedReported = 0;
  std::chrono::steady_clock::time_point lastDropReport{};

  std::mutex stopMutex;
  std::condition_variable stopSignal;
  bool stopping = false;
  std::thread thread;
};

}  // namespace ravlo
