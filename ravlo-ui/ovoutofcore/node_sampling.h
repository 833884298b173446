#pragma once

#include <mutex>
#include <random>

namespace pcl::ovoutofcore {

// The process-wide generator of the nodes' level-of-detail samples, shared by all trees. Its
// default seed (5489) makes a fresh process draw the same samples on every run. Hold
// nodeSamplingLock around every use; it is never held together with containerRandomLock.
extern std::mt19937 nodeSamplingEngine;
extern std::mutex nodeSamplingLock;

}  // namespace pcl::ovoutofcore
