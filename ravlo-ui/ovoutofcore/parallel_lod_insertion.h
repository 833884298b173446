#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include <Eigen/Core>

#include "ovoutofcore/node_write_queue.h"
#include "ovoutofcore/octree_base_node.h"

namespace pcl::ovoutofcore {

// The level-of-detail insertion of a whole cloud at the root, spread over threads, leaving the
// tree that the node-by-node insertion leaves: the same points in every node file in the same
// order, the same samples, counters and index files. Every point is placed once on its path of
// octants (with the nodes' own midpoints and box tests), each node's points become an index list
// in input order, one thread draws the samples node by node in the insertion's depth-first order
// (the draws only depend on how many candidates a node has), and the nodes' files are gathered
// from the index lists, compressed and written on the other threads.
template <typename ContainerT, typename PointT>
class ParallelLodInsertion {
 public:
  using Node = OutofcoreOctreeBaseNode<ContainerT, PointT>;
  using Points = typename Node::AlignedPointTVector;

  // Inserts points at root on up to threads threads and returns how many reached the deepest
  // level; none, with nothing done, where the node-by-node insertion is needed: a tree deeper
  // than this plan covers, a root that is the deepest level, more points than 32-bit indices
  // count, or children on disk that are not loaded yet. Raises what the insertion raises.
  static std::optional<std::uint64_t> tryInsert(Node& root, const Points& points,
                                                std::size_t threads);

 private:
  struct Box {
    Eigen::Vector3d min;
    Eigen::Vector3d max;
    Eigen::Vector3d mid;
  };

  ParallelLodInsertion(Node& root, const Points& points, std::size_t threads);

  // Boxes of every node of the plan from the nodes in memory, the others as createChild makes
  // them; false when a node in memory has children on disk to load first.
  bool planBoxes();
  void classify();
  void countNodes();
  void sortIndices();
  std::uint64_t visit(Node& node, std::uint64_t depth, std::uint32_t key);
  [[nodiscard]] std::size_t chunkBegin(std::size_t chunk) const;

  Node& root;
  const Points& points;
  std::uint64_t treeDepth = 0;
  std::size_t chunks = 1;
  std::size_t workerThreads = 1;
  // [depth][key]: key holds the octants from the root down, three bits each, the first highest.
  std::vector<std::vector<Box>> boxes;
  // Per point: its leaf key, with insideLeaf when the leaf's box holds it; outsideRoot when the
  // root's box does not.
  std::vector<std::uint32_t> codes;
  // [chunk][leaf key]: points of the chunk on that path.
  std::vector<std::vector<std::uint32_t>> chunkLeafCounts;
  std::vector<std::uint64_t> leafKept;
  // [depth][key]: points that reach the node, and where its list starts in order[depth].
  std::vector<std::vector<std::uint64_t>> nodeCounts;
  std::vector<std::vector<std::uint64_t>> nodeStarts;
  // [depth]: indices of the points inside the root, by node of that depth, in input order within
  // each node.
  std::vector<std::vector<std::uint32_t>> order;
  // Last, so that its writers, which read the lists above, stop before the lists go.
  NodeWriteQueue writes;
};

extern template class ParallelLodInsertion<OutofcoreOctreeDiskContainer<pcl::PointXYZRGBA>,
                                           pcl::PointXYZRGBA>;

}  // namespace pcl::ovoutofcore
