/*
 * Holds a test until a condition comes true, running the calling thread's Qt events between
 * checks.
 */
#include "support/Waits.h"

#include <thread>

#include <QCoreApplication>

namespace streamhop::test {

bool waitUntil(const std::function<bool()>& pred, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!pred()) {
    // The clock is read only after a failed check, so even a zero limit tests pred.
    if (std::chrono::steady_clock::now() >= deadline) return pred();
    QCoreApplication::processEvents();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

}  // namespace streamhop::test
