#include "app/SignalWaiter.h"

#include <pthread.h>
#include <signal.h>

namespace streamhop {
namespace {

sigset_t stopSignals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  return set;
}

}  // namespace

void SignalWaiter::blockStopSignals() {
  const sigset_t set = stopSignals();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

SignalWaiter::~SignalWaiter() {
  if (!waiter.joinable()) return;
  {
    std::lock_guard lock(mutex);
    // A terminate signal sent to that thread alone ends its sigwait; as long as it waits
    // (under this lock) the thread exists, so the signal reaches no other.
    if (waiting) pthread_kill(waiter.native_handle(), SIGTERM);
  }
  waiter.join();
}

void SignalWaiter::start() {
  {
    std::lock_guard lock(mutex);
    waiting = true;
  }
  waiter = std::jthread([this] {
    const sigset_t set = stopSignals();
    int signal = 0;
    while (sigwait(&set, &signal) != 0) {
    }
    {
      std::lock_guard lock(mutex);
      waiting = false;
    }
    finish(Ending{true, 0});
  });
}

void SignalWaiter::endRun(int status) {
  finish(Ending{false, status});
}

void SignalWaiter::finish(Ending next) {
  {
    std::lock_guard lock(mutex);
    if (ending) return;
    ending = next;
  }
  done.release();
}

SignalWaiter::Ending SignalWaiter::waitDone() {
  done.acquire();
  std::lock_guard lock(mutex);
  return *ending;
}

}  // namespace streamhop
