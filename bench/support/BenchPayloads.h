#pragma once

#include <random>
#include <span>
#include <vector>

#include <QByteArray>

#include "QtEnvelopes.h"

// Scanner payloads the live benchmarks send. Header only: the support library stays free of Qt.
namespace veyrun::bench {

// A raw cloud as a scanner sends it: 16 header bytes, then random points (fixed seed).
[[nodiscard]] inline QByteArray rawCloudBytes(int pointCount) {
  std::mt19937 random(12);
  std::uniform_real_distribution<float> coordinate(-50.0f, 50.0f);
  std::vector<payloads::XyzPoint> points(static_cast<std::size_t>(pointCount));
  for (auto& point : points) point = {coordinate(random), coordinate(random), coordinate(random)};
  return payloads::toQByteArray(payloads::rawCloud(points));
}

// One pose record.
[[nodiscard]] inline QByteArray poseBytes(const payloads::Pose& pose) {
  return payloads::toQByteArray(payloads::poses(std::span(&pose, 1)));
}

}  // namespace veyrun::bench
