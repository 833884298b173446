/*
 * Inserts a whole cloud into a shallow tree at once: points go to the leaves, random samples of
 * them to the nodes above. tryInsert runs the steps in a fixed order, each using the results of
 * those before it. Boxes are laid out for all possible nodes, points are matched to leaves in
 * parallel, their indices are grouped by node for each depth, and a walk down the tree draws the
 * samples and queues the file writes. Nodes are addressed by keys that gain three bits per level,
 * so a right shift turns a leaf's key into an ancestor's.
 */
#include "ovoutofcore/parallel_lod_insertion.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>
#include <random>
#include <utility>

#include "ovoutofcore/node_sampling.h"
#include "ovoutofcore/octree_base.h"
#include "ovoutofcore/parallel_chunks.h"
#include "pcd/ConsoleLog.h"

namespace pcl::ovoutofcore {

namespace {

// Marks in a point's code. Leaf keys stay below 8^5 = 32768, so the top bit is free for
// insideLeaf, and even the largest marked key, 0x80007FFF, differs from outsideRoot.
constexpr std::uint32_t outsideRoot = 0xFFFFFFFFu;
constexpr std::uint32_t insideLeaf = 0x80000000u;
// 8^5 leaves per chunk histogram; deeper trees take the node-by-node insertion.
constexpr std::uint64_t deepestPlannedTree = 5;
// Work is handed out in chunks of at least this many points, and in up to maxChunks chunks so that
// a thread held back by a loaded system delays little; the chunks' histograms of all leaves stay
// within about histogramEntries counts.
constexpr std::size_t pointsPerChunk = 4096;
constexpr std::size_t maxChunks = 64;
constexpr std::size_t histogramEntries = std::size_t{1} << 18;

std::size_t nodesAtDepth(std::uint64_t depth) {
  return std::size_t{1} << (3 * depth);
}

}  // namespace

template <typename ContainerT, typename PointT>
std::optional<std::uint64_t> ParallelLodInsertion<ContainerT, PointT>::tryInsert(
    Node& root, const Points& points, std::size_t threads) {
  // This 0 is a finished insertion of nothing, while the empty optional below means that nothing
  // was done and the caller must insert another way. Depth 0 has no levels to sample, and point
  // indices are kept in 32 bits, which limits the size of the cloud.
  if (points.empty()) return 0;
  const std::uint64_t depth = root.treeDepth();
  if (depth == 0 || depth > deepestPlannedTree ||
      points.size() >= std::numeric_limits<std::uint32_t>::max()) {
    return std::nullopt;
  }
  ParallelLodInsertion insertion(root, points, threads);
  if (!insertion.planBoxes()) return std::nullopt;
  insertion.classify();
  insertion.countNodes();
  insertion.sortIndices();
  const std::uint64_t stored = insertion.visit(root, 0, 0);
  // The queued jobs read points, order and codes through plain pointers, so they must be done
  // before insertion goes out of scope.
  insertion.writes.finish();
  return stored;
}

// The number of chunks is at least 1 and at most the larger of the thread count and what the
// histograms allow. With 100000 points and 4 threads, the points ask for 24 chunks; at depth 5 the
// limit is 2^18 / 8^5 = 8, while at depth 3 all 24 are used.
template <typename ContainerT, typename PointT>
ParallelLodInsertion<ContainerT, PointT>::ParallelLodInsertion(Node& root, const Points& points,
                                                               std::size_t threads)
    : root(root),
      points(points),
      treeDepth(root.treeDepth()),
      chunks(std::clamp<std::size_t>(
          points.size() / pointsPerChunk, 1,
          std::max(std::max<std::size_t>(threads, 1),
                   std::min(maxChunks, histogramEntries / nodesAtDepth(root.treeDepth()))))),
      workerThreads(std::max<std::size_t>(threads, 1)),
      writes(workerThreads) {}

// Also valid for chunk == chunks, where it gives the number of points. Ten points in 3 chunks
// start at 0, 3 and 6 and end at 10, without gap or overlap.
template <typename ContainerT, typename PointT>
std::size_t ParallelLodInsertion<ContainerT, PointT>::chunkBegin(std::size_t chunk) const {
  // Fewer than 2^32 points and a few chunks: the product stays far below 2^64.
  return static_cast<std::size_t>(std::uint64_t{points.size()} * chunk / chunks);
}

template <typename ContainerT, typename PointT>
bool ParallelLodInsertion<ContainerT, PointT>::planBoxes() {
  boxes.assign(treeDepth + 1, {});
  // The nodes of the current level by key, null where there is none. Below a null everything is
  // null too, and those boxes are computed from the parent's box.
  std::vector<Node*> inMemory{&root};
  const OutofcoreOctreeNodeMetadata& rootRecord = *root.nodeMetadata;
  boxes[0].push_back(Box{rootRecord.bb_min_, rootRecord.bb_max_, rootRecord.midpoint_});
  for (std::uint64_t depth = 0; depth < treeDepth; ++depth) {
    std::vector<Node*> below(nodesAtDepth(depth + 1), nullptr);
    boxes[depth + 1].resize(nodesAtDepth(depth + 1));
    for (std::size_t key = 0; key < nodesAtDepth(depth); ++key) {
      Node* node = inMemory[key];
      // The insertion would load such children where it passes; their boxes come from disk.
      if (node != nullptr && node->loadedChildCount() < node->childCount()) return false;
      const Box& parent = boxes[depth][key];
      for (std::size_t octant = 0; octant < 8; ++octant) {
        // Child 5 of node 3 gets key 3 * 8 + 5 = 29, and 29 >> 3 leads back to 3.
        const std::size_t childKey = key * 8 + octant;
        Node* child = node != nullptr ? node->children[octant].get() : nullptr;
        Box& box = boxes[depth + 1][childKey];
        if (child != nullptr) {
          box = Box{child->nodeMetadata->bb_min_, child->nodeMetadata->bb_max_,
                    child->nodeMetadata->midpoint_};
        } else {
          Node::childBox(parent.min, parent.max, octant, box.min, box.max);
          box.mid = (box.min + box.max) / 2.0;
        }
        below[childKey] = child;
      }
    }
    inMemory = std::move(below);
  }
  return true;
}

// Gives each point its code and counts the points per leaf. A chunk writes only its own range of
// codes and its own histograms, so no lock is needed; the kept counts are added up after all
// chunks have ended.
template <typename ContainerT, typename PointT>
void ParallelLodInsertion<ContainerT, PointT>::classify() {
  codes.resize(points.size());
  chunkLeafCounts.assign(chunks, {});
  std::vector<std::vector<std::uint32_t>> chunkKept(chunks);
  const std::size_t leaves = nodesAtDepth(treeDepth);
  forEachChunk(chunks, workerThreads, [&](std::size_t chunk) {
    std::vector<std::uint32_t>& counts = chunkLeafCounts[chunk];
    std::vector<std::uint32_t>& kept = chunkKept[chunk];
    counts.assign(leaves, 0);
    kept.assign(leaves, 0);
    const Box& rootBox = boxes[0][0];
    const std::size_t end = chunkBegin(chunk + 1);
    for (std::size_t i = chunkBegin(chunk); i < end; ++i) {
      const PointT& point = points[i];
      if (!Node::pointInBox(rootBox.min, rootBox.max, point)) {
        codes[i] = outsideRoot;
        continue;
      }
      std::uint32_t key = 0;
      for (std::uint64_t depth = 0; depth < treeDepth; ++depth) {
        key =
            key * 8 + static_cast<std::uint32_t>(Node::octantAround(boxes[depth][key].mid, point));
      }
      const Box& leaf = boxes[treeDepth][key];
      // A point can follow the midpoints to a leaf and still lie outside that leaf's box. It then
      // stays a candidate for the samples further up but is not stored in the leaf.
      const bool inside = Node::pointInBox(leaf.min, leaf.max, point);
      codes[i] = inside ? key | insideLeaf : key;
      ++counts[key];
      if (inside) ++kept[key];
    }
  });
  leafKept.assign(leaves, 0);
  for (const std::vector<std::uint32_t>& kept : chunkKept) {
    for (std::size_t key = 0; key < leaves; ++key) leafKept[key] += kept[key];
  }
}

template <typename ContainerT, typename PointT>
void ParallelLodInsertion<ContainerT, PointT>::countNodes() {
  nodeCounts.assign(treeDepth + 1, {});
  nodeStarts.assign(treeDepth + 1, {});
  for (std::uint64_t depth = 0; depth <= treeDepth; ++depth) {
    nodeCounts[depth].assign(nodesAtDepth(depth), 0);
    // Drops three bits per level: in a tree of depth 2, leaf 29 belongs to node 29 >> 3 = 3 at
    // depth 1 and to the root, 29 >> 6 = 0.
    const unsigned shift = static_cast<unsigned>(3 * (treeDepth - depth));
    for (const std::vector<std::uint32_t>& counts : chunkLeafCounts) {
      for (std::size_t key = 0; key < counts.size(); ++key) {
        nodeCounts[depth][key >> shift] += counts[key];
      }
    }
    nodeStarts[depth].assign(nodesAtDepth(depth), 0);
    // A running sum: counts 4, 0 and 3 give starts 0, 4 and 4, so an empty node gets an empty
    // range.
    std::uint64_t start = 0;
    for (std::size_t key = 0; key < nodesAtDepth(depth); ++key) {
      nodeStarts[depth][key] = start;
      start += nodeCounts[depth][key];
    }
  }
}

// A counting sort by node, done for each depth. If a node's range starts at 10 and chunk 0 holds
// four of its points, chunk 1 writes from 14 on. The threads therefore never share a slot, and a
// node's points stay in cloud order whatever the number of chunks.
template <typename ContainerT, typename PointT>
void ParallelLodInsertion<ContainerT, PointT>::sortIndices() {
  // Where each chunk's first point of each node goes: after the node's points of earlier chunks.
  std::vector<std::vector<std::vector<std::uint64_t>>> next(chunks);
  std::vector<std::vector<std::uint64_t>> running(nodeStarts);
  for (std::size_t chunk = 0; chunk < chunks; ++chunk) {
    next[chunk].resize(treeDepth + 1);
    for (std::uint64_t depth = 0; depth <= treeDepth; ++depth) {
      next[chunk][depth] = running[depth];
      const unsigned shift = static_cast<unsigned>(3 * (treeDepth - depth));
      const std::vector<std::uint32_t>& counts = chunkLeafCounts[chunk];
      for (std::size_t key = 0; key < counts.size(); ++key) {
        running[depth][key >> shift] += counts[key];
      }
    }
  }
  order.assign(treeDepth + 1, {});
  for (std::uint64_t depth = 0; depth <= treeDepth; ++depth) {
    order[depth].resize(nodeCounts[0][0]);
  }
  forEachChunk(chunks, workerThreads, [&](std::size_t chunk) {
    std::vector<std::vector<std::uint64_t>>& at = next[chunk];
    const std::size_t end = chunkBegin(chunk + 1);
    for (std::size_t i = chunkBegin(chunk); i < end; ++i) {
      const std::uint32_t code = codes[i];
      if (code == outsideRoot) continue;
      const std::uint32_t key = code & ~insideLeaf;
      for (std::uint64_t depth = 0; depth <= treeDepth; ++depth) {
        const unsigned shift = static_cast<unsigned>(3 * (treeDepth - depth));
        order[depth][at[depth][key >> shift]++] = static_cast<std::uint32_t>(i);
      }
    }
  });
}

// Handles a node before its children and returns the number of points stored in the leaves below
// it; the samples are not part of that sum. Each record's cloud_size_ is set before its job is
// queued, since the job saves the record.
template <typename ContainerT, typename PointT>
std::uint64_t ParallelLodInsertion<ContainerT, PointT>::visit(Node& node, std::uint64_t depth,
                                                              std::uint32_t key) {
  const std::uint32_t* list = order[depth].data() + nodeStarts[depth][key];
  const PointT* cloud = points.data();
  if (depth == treeDepth) {
    pcl::ovio::logDebug(
        "[pcl::outofcore::OutofcoreOctreeBaseNode::addDataToLeaf_and_genLOD] Adding data to the "
        "leaves\n");
    const std::uint64_t kept = leafKept[key];
    if (kept != 0) {
      root.owningTree().incrementPointsInLOD(depth, kept);
      node.nodeMetadata->cloud_size_ = kept;
      const std::uint64_t count = nodeCounts[depth][key];
      writes.submit([file = node.payload, record = node.nodeMetadata, cloud, list, count, kept,
                     flags = codes.data()] {
        Points stored(kept);
        // The points lie far apart in the cloud: fetching a few ahead hides most of the misses.
        constexpr std::uint64_t ahead = 16;
        std::uint64_t at = 0;
        for (std::uint64_t i = 0; i < count; ++i) {
          if (i + ahead < count) __builtin_prefetch(cloud + list[i + ahead]);
          // When all points are inside, the flags need no lookup. Otherwise exactly kept of them
          // carry insideLeaf, so at ends at kept and stored is full.
          if (kept == count || (flags[list[i]] & insideLeaf) != 0) stored[at++] = cloud[list[i]];
        }
        file->insertPoints(std::move(stored));
        record->saveMetadataToDisk();
      });
      return kept;
    }
    node.nodeMetadata->cloud_size_ = 0;
    node.saveNodeIndex(false);
    return 0;
  }

  // The draws of sampleForLod, which depend only on how many candidates there are.
  const std::uint64_t candidates = nodeCounts[depth][key];
  // One eighth for each level above the leaves. At the root of a tree of depth 2 this is 1/64:
  // 1000 candidates give 15 draws, while 40 give a count of 0 and take the second branch, where
  // each one is kept with a chance of 1/64.
  const double fraction = std::pow(0.125, static_cast<double>(treeDepth - depth));
  const auto count = static_cast<std::uint64_t>(static_cast<double>(candidates) * fraction);
  std::vector<std::uint32_t> ranks;
  {
    // The engine is shared, so the lock covers all draws of this node. Drawing here and not in the
    // queued job keeps the sequence independent of when the jobs run.
    const std::lock_guard lock(nodeSamplingLock);
    if (count > 0) {
      // Drawn with replacement, so one point can appear more than once in a sample. A count above
      // 0 implies candidates, so the upper bound cannot wrap.
      std::uniform_int_distribution<std::size_t> pick(0, candidates - 1);
      ranks.reserve(count);
      for (std::uint64_t i = 0; i < count; ++i) {
        ranks.push_back(static_cast<std::uint32_t>(pick(nodeSamplingEngine)));
      }
    } else {
      for (std::uint64_t rank = 0; rank < candidates; ++rank) {
        if (std::generate_canonical<double, 64>(nodeSamplingEngine) < fraction) {
          ranks.push_back(static_cast<std::uint32_t>(rank));
        }
      }
    }
  }
  const std::size_t sampled = ranks.size();
  if (sampled != 0) {
    root.owningTree().incrementPointsInLOD(depth, sampled);
    node.nodeMetadata->cloud_size_ = sampled;
    // The index follows its node's points, as in the node-by-node insertion, on the same writer.
    writes.submit(
        [file = node.payload, record = node.nodeMetadata, cloud, list, ranks = std::move(ranks)] {
          Points sample(ranks.size());
          for (std::size_t i = 0; i < ranks.size(); ++i) sample[i] = cloud[list[ranks[i]]];
          file->insertPoints(std::move(sample));
          record->saveMetadataToDisk();
        });
  } else {
    node.nodeMetadata->cloud_size_ = 0;
    node.saveNodeIndex(false);
  }

  std::uint64_t stored = 0;
  for (std::size_t octant = 0; octant < 8; ++octant) {
    const std::uint32_t childKey = key * 8 + static_cast<std::uint32_t>(octant);
    // No child is made for an octant without points. planBoxes has turned away trees with children
    // that are not loaded, so an empty slot below means that the child does not exist yet.
    if (nodeCounts[depth + 1][childKey] == 0) continue;
    if (!node.children[octant]) node.createChild(octant);
    stored += visit(*node.children[octant], depth + 1, childKey);
  }
  return stored;
}

template class ParallelLodInsertion<OutofcoreOctreeDiskContainer<pcl::PointXYZRGBA>,
                                    pcl::PointXYZRGBA>;

}  // namespace pcl::ovoutofcore
