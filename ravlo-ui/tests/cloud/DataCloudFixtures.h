#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "TimeFactor.h"
#include "cloud/CloudTypes.h"

namespace ravlo::testing {

// A grid of nx x ny points spaced step apart from (x0, y0) at height z.
inline CloudPtr gridCloud(int nx, int ny, float step, float x0 = 0.0f, float y0 = 0.0f,
                          float z = 0.0f) {
  CloudPtr cloud = makeCloud();
  for (int j = 0; j < ny; ++j) {
    for (int i = 0; i < nx; ++i) {
      Point p;
      p.x = x0 + step * static_cast<float>(i);
      p.y = y0 + step * static_cast<float>(j);
      p.z = z;
      p.rgba = 0xFF204080u;
      cloud->points.push_back(p);
    }
  }
  cloud->width = static_cast<std::uint32_t>(cloud->points.size());
  cloud->height = 1;
  return cloud;
}

// How often line occurs in text.
inline std::size_t occurrences(const std::string& text, const std::string& line) {
  std::size_t n = 0;
  for (auto at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) {
    ++n;
  }
  return n;
}

// True as soon as the condition holds; false after a generous time-out on the suite's factor.
inline bool eventually(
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

}  // namespace ravlo::testing
