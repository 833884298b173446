/*
 * Defines the generator and lock that all trees share.
 */
#include "ovoutofcore/node_sampling.h"

namespace pcl::ovoutofcore {

std::mt19937 nodeSamplingEngine(std::mt19937::default_seed);
std::mutex nodeSamplingLock;

}  // namespace pcl::ovoutofcore
