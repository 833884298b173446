#pragma once

#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include "ScannerPayloads.h"
#include "TimeFactor.h"
#include "app/ViewerState.h"
#include "include/ravlo_ui.h"

namespace ravlo::testing {

// Bounded polling: true as soon as the condition holds, false after the time-out (by default
// a generous one, on the suite's time factor).
inline bool waitUntil(
    const std::function<bool()>& condition,
    std::chrono::milliseconds timeout = veyrun_test::scaled(std::chrono::seconds(60))) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) {
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

inline bool pushPose(float x, float y, float z) {
  veyrun::payloads::Pose pose;
  pose.x = x;
  pose.y = y;
  pose.z = z;
  const auto bytes = veyrun::payloads::poses(std::vector{pose});
  return apiPushPoseData(bytes.data(), static_cast<std::int32_t>(bytes.size()));
}

// Runs apiOpenWindow on a thread of its own; the window counts as up once a pose push is
// accepted (that pose is the origin). Closes and joins on destruction.
class WindowRunner {
 public:
  WindowRunner() : thread([] { apiOpenWindow(); }) {
    started = waitUntil([] { return pushPose(0, 0, 0); });
    // The first pose recentres the view in a frame; later poses must not race it.
    started = started && waitUntil([] { return !viewerState().g_bResetViewOnPose.load(); });
  }
  ~WindowRunner() { close(); }
  WindowRunner(const WindowRunner&) = delete;
  WindowRunner& operator=(const WindowRunner&) = delete;

  [[nodiscard]] bool isUp() const { return started; }

  void close() {
    if (thread.joinable()) {
      apiCloseWindow();
      thread.join();
    }
  }

 private:
  std::thread thread;
  bool started = false;
};

}  // namespace ravlo::testing
