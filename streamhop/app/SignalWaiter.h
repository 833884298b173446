#pragma once

#include <semaphore>
#include <thread>

namespace streamhop {

// Waits on a thread of its own for the interrupt or terminate signal and then reports
// "done"; the signals are taken by sigwait, so no handler runs in signal context.
class SignalWaiter {
 public:
  // Blocks SIGINT and SIGTERM in the calling thread and every thread it starts later:
  // call first thing in main, before any thread exists.
  static void blockStopSignals();

  // Starts the waiting thread.
  void start();
  // Returns once a stop signal has arrived.
  void waitDone();

 private:
  std::binary_semaphore done{0};
  std::jthread waiter;
};

}  // namespace streamhop
