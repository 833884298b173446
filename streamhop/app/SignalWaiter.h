#pragma once

#include <mutex>
#include <optional>
#include <semaphore>
#include <thread>

namespace streamhop {

// Waits on a thread of its own for the interrupt or terminate signal and then reports
// "done"; the signals are taken by sigwait, so no handler runs in signal context. The run
// may also end by itself (endRun). The destructor ends the waiting thread and joins it.
class SignalWaiter {
 public:
  // How the wait ended: a stop signal, or endRun with its exit status.
  struct Ending {
    bool bySignal = false;
    int status = 0;
  };

  SignalWaiter() = default;
  ~SignalWaiter();
  SignalWaiter(const SignalWaiter&) = delete;
  SignalWaiter& operator=(const SignalWaiter&) = delete;

  // Blocks SIGINT and SIGTERM in the calling thread and every thread it starts later:
  // call first thing in main, before any thread exists.
  static void blockStopSignals();

  // Starts the waiting thread.
  void start();
  // Ends waitDone without a signal; the first ending counts. Any thread may call it.
  void endRun(int status);
  // Returns once a stop signal has arrived or endRun was called.
  [[nodiscard]] Ending waitDone();

 private:
  void finish(Ending ending);

  std::binary_semaphore done{0};
  std::mutex mutex;
  std::optional<Ending> ending;  // under mutex
  bool waiting = false;          // the thread is in sigwait; under mutex
  std::jthread waiter;
};

}  // namespace streamhop
