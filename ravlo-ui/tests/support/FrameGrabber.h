#pragma once

#include <array>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>

#include "app/WindowKit.h"

namespace ravlo::testing {

// Takes frames from the kit's end-of-frame hook on the window thread.
class FrameGrabber {
 public:
  FrameGrabber() {
    WindowKit::setFrameEndHook([this](const FramePixels& frame) {
      const std::lock_guard lock(mutex);
      latest = frame;
      ++frames;
      changed.notify_all();
    });
  }
  ~FrameGrabber() { WindowKit::setFrameEndHook({}); }
  FrameGrabber(const FrameGrabber&) = delete;
  FrameGrabber& operator=(const FrameGrabber&) = delete;

  // A frame drawn after `skip` more frames have passed: the state set before the call
  // has reached the GPU by then.
  std::optional<FramePixels> nextFrame(int skip = 3) {
    std::unique_lock lock(mutex);
    const long target = frames + skip;
    if (!changed.wait_for(lock, std::chrono::seconds(20), [&] { return frames >= target; })) {
      return std::nullopt;
    }
    return latest;
  }

 private:
  std::mutex mutex;
  std::condition_variable changed;
  FramePixels latest;
  long frames = 0;
};

using Rgb8 = std::array<int, 3>;

// Pixel at (x, y) with y counted from the top of the window.
inline Rgb8 pixelAt(const FramePixels& frame, int x, int y) {
  const std::size_t row = static_cast<std::size_t>(frame.height - 1 - y);
  const std::size_t at = (row * static_cast<std::size_t>(frame.width) + x) * 4;
  return {frame.rgba[at], frame.rgba[at + 1], frame.rgba[at + 2]};
}

inline bool near(const Rgb8& a, const Rgb8& b, int tolerance = 3) {
  for (std::size_t i = 0; i < 3; ++i) {
    if (std::abs(a[i] - b[i]) > tolerance) {
      return false;
    }
  }
  return true;
}

// Writes the frame as a binary PPM (top row first) beside the test's log.
inline std::string savePpm(const FramePixels& frame, const std::string& name) {
  const std::filesystem::path path = std::filesystem::current_path() / (name + ".ppm");
  std::ofstream out(path, std::ios::binary);
  out << "P6\n" << frame.width << ' ' << frame.height << "\n255\n";
  for (int y = 0; y < frame.height; ++y) {
    for (int x = 0; x < frame.width; ++x) {
      const Rgb8 p = pixelAt(frame, x, y);
      out.put(static_cast<char>(p[0])).put(static_cast<char>(p[1])).put(static_cast<char>(p[2]));
    }
  }
  return path.string();
}

}  // namespace ravlo::testing
