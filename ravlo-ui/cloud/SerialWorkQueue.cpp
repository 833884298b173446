/*
 * Hands jobs from any poster to a single thread through one deque. The mutex guards the deque and
 * both flags, and one condition variable wakes the worker as well as drain.
 */
#include "SerialWorkQueue.h"

#include "WorkItem.h"

namespace ravlo {

SerialWorkQueue::SerialWorkQueue() : thread([this] { run(); }) {}

SerialWorkQueue::~SerialWorkQueue() {
  {
    const std::lock_guard lock(mutex);
    stopping = true;
  }
  changed.notify_all();
  thread.join();
}

void SerialWorkQueue::post(std::function<void()> job) {
  {
    const std::lock_guard lock(mutex);
    jobs.push_back(std::move(job));
  }
  changed.notify_all();
}

void SerialWorkQueue::drain() {
  std::unique_lock lock(mutex);
  changed.wait(lock, [this] { return jobs.empty() && !busy; });
}

void SerialWorkQueue::run() {
  std::unique_lock lock(mutex);
  while (true) {
    changed.wait(lock, [this] { return stopping || !jobs.empty(); });
    // Testing the deque rather than stopping lets queued jobs finish first.
    if (jobs.empty()) {
      return;
    }
    std::function<void()> job = std::move(jobs.front());
    jobs.pop_front();
    busy = true;
    // Unlocked while it runs, a job may itself post.
    lock.unlock();
    runWorkItem("queued job", job);
    lock.lock();
    busy = false;
    changed.notify_all();
  }
}

}  // namespace ravlo
