#pragma once

#include <atomic>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <stop_token>
#include <thread>

namespace streamhop {

// Threads of one owner, each told by its stop token when the owner ends. Finished ones are
// joined at the next start; stop (and the destructor) asks the others to stop and joins
// them, so none outlives the owner. The work must return once its token is stopped.
class TaskGroup {
 public:
  TaskGroup() = default;
  ~TaskGroup();
  TaskGroup(const TaskGroup&) = delete;
  TaskGroup& operator=(const TaskGroup&) = delete;

  // Starts work on a thread of its own; false (and nothing started) once stopped.
  bool start(std::function<void(std::stop_token)> work);
  // Asks every thread to stop and joins them; later starts are refused.
  void stop();

 private:
  struct Task {
    std::shared_ptr<std::atomic<bool>> finished;
    std::jthread thread;
  };

  std::mutex mutex;
  std::list<Task> tasks;  // under mutex
  bool stopped = false;   // under mutex
};

}  // namespace streamhop
