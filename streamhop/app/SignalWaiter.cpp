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

void SignalWaiter::start() {
  waiter = std::jthread([this] {
    const sigset_t set = stopSignals();
    int signal = 0;
    while (sigwait(&set, &signal) != 0) {
    }
    done.release();
  });
  waiter.detach();  // it may still wait when the program ends
}

void SignalWaiter::waitDone() {
  done.acquire();
}

}  // namespace streamhop
