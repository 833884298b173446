#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace ravlo {

// One thread that runs posted jobs in posting order; a job that throws ends with one log
// line and the next one runs. Destruction runs what is still queued, then joins, so no job
// outlives its owner.
class SerialWorkQueue {
 public:
  SerialWorkQueue();
  ~SerialWorkQueue();
  SerialWorkQueue(const SerialWorkQueue&) = delete;
  SerialWorkQueue& operator=(const SerialWorkQueue&) = delete;

  void post(std::function<void()> job);
  // Returns once every job posted before the call has run. Not from a job.
  void drain();

 private:
  void run();

  std::mutex mutex;
  std::condition_variable changed;
  std::deque<std::function<void()>> jobs;
  bool busy = false;
  bool stopping = false;
  std::thread thread;
};

}  // namespace ravlo
