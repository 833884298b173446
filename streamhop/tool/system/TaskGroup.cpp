#include "tool/system/TaskGroup.h"

namespace streamhop {

TaskGroup::~TaskGroup() {
  stop();
}

bool TaskGroup::start(std::function<void(std::stop_token)> work) {
  // Threads whose work has ended; joined, at once, after the lock is let go.
  std::list<Task> done;
  std::lock_guard lock(mutex);
  if (stopped) return false;
  for (auto task = tasks.begin(); task != tasks.end();) {
    const auto next = std::next(task);
    if (task->finished->load()) done.splice(done.end(), tasks, task);
    task = next;
  }
  auto finished = std::make_shared<std::atomic<bool>>(false);
  tasks.push_back(
      Task{finished, std::jthread([work = std::move(work), finished](std::stop_token stop) {
             work(std::move(stop));
             finished->store(true);
           })});
  return true;
}

void TaskGroup::stop() {
  std::list<Task> running;
  {
    std::lock_guard lock(mutex);
    stopped = true;
    running = std::move(tasks);
  }
  for (Task& task : running) task.thread.request_stop();
  // Joined as running goes.
}

}  // namespace streamhop
