/*
 * Builds, fills and searches the nodes of an octree whose points and indexes live on disk. An
 * insertion enters at the root: each inner node keeps a random sample of its batch for coarse
 * viewing, splits the whole batch by octant and hands the parts to its children, until the deepest
 * level keeps the points themselves. Nodes reach the tree's depth, counters and write queue
 * through the root pointer, so a parent has to be linked before a child is built from it. Random
 * draws share one engine under one lock. Frustum queries descend the same way and stop at a
 * requested depth.
 */
#include "ovoutofcore/octree_base_node.h"

#include <cmath>
#include <exception>
#include <mutex>
#include <random>
#include <system_error>

#include <pcl/exceptions.h>

#include "ovoutofcore/filesystem_checks.h"
#include "ovoutofcore/node_file_id.h"
#include "ovoutofcore/node_sampling.h"
#include "ovoutofcore/octree_base.h"
#include "ovoutofcore/outofcore_error.h"
#include "pcd/ConsoleLog.h"

namespace pcl::ovoutofcore {

namespace {

namespace fs = std::filesystem;

const std::string nodePrefix = "[pcl::outofcore::OutofcoreOctreeBaseNode]";
constexpr int nodeVersion = 3;
// Keeps the highest points of the cloud inside the root, whose upper bound is exclusive.
constexpr double rootUpperMargin = 0.00000001;

// Float coordinates are widened so that comparisons with the box bounds run in double. The
// conversion is exact: 0.1f becomes about 0.1000000015, which counts as at or above a double
// midpoint of 0.1.
template <typename PointT>
Eigen::Vector3d widened(const PointT& point) {
  return {static_cast<double>(point.x), static_cast<double>(point.y), static_cast<double>(point.z)};
}

}  // namespace

template <typename ContainerT, typename PointT>
OutofcoreOctreeBaseNode<ContainerT, PointT>::OutofcoreOctreeBaseNode(const Eigen::Vector3d& bbMin,
                                                                     const Eigen::Vector3d& bbMax,
                                                                     Tree* tree,
                                                                     const fs::path& rootIndexPath)
    : nodeMetadata(std::make_shared<OutofcoreOctreeNodeMetadata>()) {
  // Set before init_root_node, because that call already writes the index file.
  nodeMetadata->version_ = nodeVersion;
  init_root_node(bbMin, bbMax, tree, rootIndexPath);
}

// Only reads the parent: createChild puts the new node in its slot and raises the child count once
// this constructor has succeeded.
template <typename ContainerT, typename PointT>
OutofcoreOctreeBaseNode<ContainerT, PointT>::OutofcoreOctreeBaseNode(
    const Eigen::Vector3d& bbMin, const Eigen::Vector3d& bbMax, const std::string& directory,
    OutofcoreOctreeBaseNode* parent) {
  if (!parent) {
    pcl::ovio::logError(
        "[pc::outofcore::OutofcoreOctreeBaseNode] Super is null - don't make a root node this "
        "way!\n");
    throwOutofcoreException(nodePrefix + " Outofcore Exception: Bad parent");
  }
  // The tree comes from the root rather than from the parent, so only the root's tree pointer has
  // to be kept right.
  parentNode = parent;
  rootNode = parent->rootNode;
  tree = rootNode->tree;
  nodeDepth = parent->nodeDepth + 1;

  nodeMetadata = std::make_shared<OutofcoreOctreeNodeMetadata>();
  nodeMetadata->bb_min_ = bbMin;
  nodeMetadata->bb_max_ = bbMax;
  // This is the plane octantAround splits at; for a box from 2 to 6 it is 4 on that axis.
  nodeMetadata->midpoint_ = (bbMin + bbMax) / 2.0;
  nodeMetadata->version_ = nodeVersion;

  // Index file first: the two ids are drawn in this order.
  const std::string indexName =
      newNodeFileId() + "_" + std::string(nodeIndexBasename) + std::string(nodeIndexExtension);
  const std::string pointName = newNodeFileId() + "_" + std::string(nodeContainerBasename) +
                                std::string(nodeContainerExtension);
  const fs::path folder(directory);
  nodeMetadata->bin_path_ = folder / pointName;
  nodeMetadata->setIndexFilePath(folder / indexName);

  // The folder has to exist before saveNodeIndex writes the index file into it.
  createDirectoryLevel(folder);
  payload = std::make_shared<ContainerT>(nodeMetadata->bin_path_);
  saveNodeIndex(false);
}

// The box, the midpoint and the point file's path come from the index file, so everything that
// depends on them waits until the index has been read.
template <typename ContainerT, typename PointT>
OutofcoreOctreeBaseNode<ContainerT, PointT>::OutofcoreOctreeBaseNode(
    const fs::path& directory, OutofcoreOctreeBaseNode* parent, bool loadAll)
    : nodeMetadata(std::make_shared<OutofcoreOctreeNodeMetadata>()) {
  if (!parent) {
    pcl::ovio::logError(
        "[pc::outofcore::OutofcoreOctreeBaseNode] Super is null - don't make a root node this "
        "way!\n");
    throwOutofcoreException(nodePrefix + " Outofcore Exception: Bad parent");
  }
  nodeMetadata->version_ = nodeVersion;
  nodeMetadata->directory_ = directory;
  nodeDepth = parent->nodeDepth + 1;
  rootNode = parent->rootNode;
  tree = rootNode->tree;

  // Opening with an error code lets the failure be raised here with a fixed operation name and the
  // folder's path.
  std::error_code listError;
  fs::directory_iterator entries(directory, listError);
  if (listError) {
    throw fs::filesystem_error("directory_iterator::directory_iterator", directory, listError);
  }
  bool loaded = false;
  for (const fs::directory_entry& entry : entries) {
    // Skips the octant folders "0" to "7", which lie beside this node's own files.
    if (fs::status(entry.path()).type() == fs::file_type::directory) continue;
    if (entry.path().extension().string() != nodeIndexExtension) continue;
    pcl::ovio::logDebug("[pcl:outofcore::OutofcoreOctreeBaseNode] Loading metadata from " +
                        entry.path().filename().string() + "\n");
    try {
      loaded = nodeMetadata->loadMetadataFromPath(entry.path()) == 1;
    } catch (const pcl::PCLException&) {
      // The index reader has logged what was wrong with the file.
      loaded = false;
    }
    // The first index file met decides. If it cannot be read, no other is tried, and directory
    // order is unspecified, so a folder should hold just one.
    break;
  }
  // A folder without an index file and one whose index is unreadable end in the same exception, so
  // callers handle one case.
  if (!loaded) {
    pcl::ovio::logError(nodePrefix + " Could not find index\n");
    throwOutofcoreException(nodePrefix + " Outofcore: Could not find node index");
  }

  parentNode = parent;
  payload = std::make_shared<ContainerT>(nodeMetadata->bin_path_);
  // Counted from disk because no child is in memory yet. collectNodeCentres treats a count of 0 as
  // a leaf and would not descend.
  numChildren = countChildDirectories();
  // The flag travels through loadChildNodes into each child's constructor, so the loading recurses
  // down to the leaves.
  if (loadAll) loadChildNodes(true);
}

template <typename ContainerT, typename PointT>
OutofcoreOctreeBaseNode<ContainerT, PointT>::~OutofcoreOctreeBaseNode() {
  releaseChildren();
}

template <typename ContainerT, typename PointT>
void OutofcoreOctreeBaseNode<ContainerT, PointT>::init_root_node(const Eigen::Vector3d& bbMin,
                                                                 const Eigen::Vector3d& bbMax,
                                                                 Tree* owner,
                                                                 const fs::path& rootIndexPath) {
  // These links come first in a tree's life: later nodes copy rootNode from their parent and find
  // the tree through it.
  parentNode = nullptr;
  rootNode = this;
  tree = owner;
  nodeDepth = 0;
  numChildren = 0;

  nodeMetadata->bb_min_ = bbMin;
  // Points are tested with a strict upper bound, so a point at x = 10 in a box ending at 10 would
  // be dropped; with the bound at 10.00000001 it is kept.
  nodeMetadata->bb_max_ = bbMax + Eigen::Vector3d::Constant(rootUpperMargin);
  // Uses the raised corner, so the split moves slightly too: for 0 to 10 it is 5.000000005, and a
  // point at exactly 5 falls in the lower half.
  nodeMetadata->midpoint_ = (nodeMetadata->bb_min_ + nodeMetadata->bb_max_) / 2.0;
  const fs::path folder = rootIndexPath.parent_path();
  createDirectoryLevel(folder);

  // Only the point file gets a drawn id; the root's index file keeps the name the caller chose.
  const std::string pointName = newNodeFileId() + "_" + std::string(nodeContainerBasename) +
                                std::string(nodeContainerExtension);
  nodeMetadata->setIndexFilePath(rootIndexPath);
  nodeMetadata->bin_path_ = folder / pointName;
  nodeMetadata->saveMetadataToDisk();
  payload = std::make_shared<ContainerT>(nodeMetadata->bin_path_);
}

template <typename ContainerT, typename PointT>
pcl::octree::node_type_t OutofcoreOctreeBaseNode<ContainerT, PointT>::nodeType() const {
  return childCount() != 0 ? pcl::octree::BRANCH_NODE : pcl::octree::LEAF_NODE;
}

template <typename ContainerT, typename PointT>
OutofcoreOctreeBaseNode<ContainerT, PointT>* OutofcoreOctreeBaseNode<ContainerT, PointT>::deepCopy()
    const {
  throwOutofcoreException("Not implemented\n");
}

template <typename ContainerT, typename PointT>
void OutofcoreOctreeBaseNode<ContainerT, PointT>::boundingBox(Eigen::Vector3d& minBB,
                                                              Eigen::Vector3d& maxBB) const {
  minBB = nodeMetadata->bb_min_;
  maxBB = nodeMetadata->bb_max_;
}

// Samples are extra copies, so the result counts only points at the deepest level. With a tree
// depth of 2 and 640 points inside the root, the root keeps 10 (1/64), a child that receives 80
// keeps 10 (1/8), and the call returns 640.
template <typename ContainerT, typename PointT>
std::uint64_t OutofcoreOctreeBaseNode<ContainerT, PointT>::addDataToLeaf_and_genLOD(
    const AlignedPointTVector& points, bool skipBBCheck) {
  if (points.empty()) return 0;
  if (nodeDepth == treeDepth()) {
    pcl::ovio::logDebug(
        "[pcl::outofcore::OutofcoreOctreeBaseNode::addDataToLeaf_and_genLOD] Adding data to the "
        "leaves\n");
    // The box test runs here whatever skipBBCheck says, so the returned count covers only points
    // inside this node's own box.
    return addPointsAtMaxDepth(points, false);
  }
  // Children on disk must be in memory before the loop below. An empty slot would make createChild
  // build a new node, with new files, in a folder that already has them.
  if (loadedChildCount() < childCount()) loadChildNodes(false);

  AlignedPointTVector sample;
  sampleForLod(points, sample, skipBBCheck);
  // Read before the move below, which leaves the sample's size unspecified.
  const std::size_t sampled = sample.size();
  if (!sample.empty()) {
    // Counted before storing, so an overflow raises while the sample is still unwritten.
    owningTree().incrementPointsInLOD(nodeDepth, sampled);
    storePoints(std::move(sample));
  }
  nodeMetadata->cloud_size_ = sampled;
  saveNodeIndex(false);

  std::vector<AlignedPointTVector> lists;
  // Splits the full batch, not what the sample left over: sampled points also travel on to the
  // deepest level.
  splitIntoOctants(points, lists, skipBBCheck);
  std::uint64_t stored = 0;
  for (std::size_t octant = 0; octant < 8; ++octant) {
    if (lists[octant].empty()) continue;
    if (!children[octant]) createChild(octant);
    // Passing true is enough for inner levels, since the octant was chosen around the same
    // midpoint that bounds the child's box.
    stored += children[octant]->addDataToLeaf_and_genLOD(lists[octant], true);
    // Swapping with an empty vector gives the memory back, which clear() need not do, so finished
    // octants do not add to the memory held while later ones recurse.
    AlignedPointTVector().swap(lists[octant]);
  }
  return stored;
}

template <typename ContainerT, typename PointT>
OutofcoreOctreeBaseNode<ContainerT, PointT>*
OutofcoreOctreeBaseNode<ContainerT, PointT>::getChildPtr(std::size_t octant) const {
  pcl::ovio::logDebug("[pcl::outofcore::OutofcoreOctreeBaseNode::getChildPtr] " +
                      std::to_string(octant) + "\n");
  // at() raises std::out_of_range for an octant above 7.
  return children.at(octant).get();
}

template <typename ContainerT, typename PointT>
std::uint64_t OutofcoreOctreeBaseNode<ContainerT, PointT>::payloadSize() const {
  return payload->storedPointCount();
}

template <typename ContainerT, typename PointT>
std::uint64_t OutofcoreOctreeBaseNode<ContainerT, PointT>::countChildDirectories() const {
  std::uint64_t count = 0;
  for (std::size_t octant = 0; octant < 8; ++octant) {
    // Counts children that are not in memory as well, so comparing this with countLoadedChildren
    // shows whether anything is left to load.
    if (entryExists(childDirectory(octant))) ++count;
  }
  return count;
}

template <typename ContainerT, typename PointT>
std::uint64_t OutofcoreOctreeBaseNode<ContainerT, PointT>::countLoadedChildren() const {
  std::uint64_t count = 0;
  for (const auto& child : children) {
    if (child) ++count;
  }
  return count;
}

template <typename ContainerT, typename PointT>
void OutofcoreOctreeBaseNode<ContainerT, PointT>::loadChildNodes(bool recursive) {
  if (numLoadedChildren >= childCount()) return;
  for (std::size_t octant = 0; octant < 8; ++octant) {
    const fs::path folder = childDirectory(octant);
    // A filled slot is left alone, since replacing it would destroy that child's subtree in
    // memory. With folders 0, 3 and 5 on disk and slot 3 filled, only 0 and 5 are loaded.
    if (children[octant] || !entryExists(folder)) continue;
    children[octant] = std::make_unique<OutofcoreOctreeBaseNode>(folder, this, recursive);
    // Raised only after the child is built, so an exception from its constructor leaves the slot
    // empty and the count unchanged.
    ++numLoadedChildren;
  }
}

template <typename ContainerT, typename PointT>
void OutofcoreOctreeBaseNode<ContainerT, PointT>::createChild(std::size_t octant) {
  if (children.at(octant) || numChildren == 8) {
    pcl::ovio::logError(
        "[pcl::outofcore::OutofcoreOctreeBaseNode::createChild] Not allowed to create a 9th "
        "child of " +
        nodeMetadata->index_path_.string() + "\n");
    return;
  }
  Eigen::Vector3d childMin;
  Eigen::Vector3d childMax;
  childBox(nodeMetadata->bb_min_, nodeMetadata->bb_max_, octant, childMin, childMax);
  // If the child's constructor raises, the slot stays empty and numChildren keeps its value.
  children[octant] = std::make_unique<OutofcoreOctreeBaseNode>(
      childMin, childMax, childDirectory(octant).string(), this);
  ++numChildren;
}

template <typename ContainerT, typename PointT>
void OutofcoreOctreeBaseNode<ContainerT, PointT>::releaseChildren() {
  // Every slot, also of children loaded while the count stayed 0, so none outlives its parent.
  for (auto& child : children) child.reset();
  numChildren = 0;
}

template <typename ContainerT, typename PointT>
void OutofcoreOctreeBaseNode<ContainerT, PointT>::saveNodeIndex(bool recursive) const {
  nodeMetadata->saveMetadataToDisk();
  if (!recursive) return;
  // Only children in memory are written; the index files of others stay as they are.
  for (const auto& child : children) {
    if (child) child->saveNodeIndex(true);
  }
}

template <typename ContainerT, typename PointT>
void OutofcoreOctreeBaseNode<ContainerT, PointT>::queryFrustumFiles(
    const std::array<double, 24>& planes, std::vector<std::string>& files, std::uint32_t queryDepth,
    bool skipTest) {
  // Ends the descent: nodes at queryDepth still call their children, which return here.
  if (nodeDepth > queryDepth) return;
  bool whollyInside = true;
  if (!skipTest) {
    const Eigen::Vector3d& centre = nodeMetadata->midpoint_;
    // Half the box's size per axis, measured from its centre.
    const Eigen::Vector3d extent = (nodeMetadata->bb_max_ - centre).cwiseAbs();
    for (std::size_t plane = 0; plane < 6; ++plane) {
      const double* p = &planes[plane * 4];
      // m is the plane's value at the centre and n the most it can change towards a corner. For
      // the plane x - 5 >= 0, a box from 0 to 4 gives m = -3, n = 2 and is rejected (-1); a box
      // from 0 to 8 gives m = -1, n = 4 and straddles the plane (3 and -5). The normal need not
      // have unit length, as m and n scale together.
      const double m = p[0] * centre.x() + p[1] * centre.y() + p[2] * centre.z() + p[3];
      const double n = std::fabs(p[0]) * extent.x() + std::fabs(p[1]) * extent.y() +
                       std::fabs(p[2]) * extent.z();
      if (m + n < 0) return;
      // No early exit here, because a later plane may still reject the box.
      if (m - n < 0) whollyInside = false;
    }
  }
  // The depth is compared first, so point file headers are read only at the level asked for.
  if (nodeDepth == queryDepth && payloadSize() != 0)
    files.push_back(nodeMetadata->index_path_.string());

  // Children are made during insertion, so in this system nothing is left to load here.
  const std::uint64_t onDisk = childCount();
  if (loadedChildCount() < onDisk) {
    loadChildNodes(false);
  }
  if (onDisk == 0) return;
  for (const auto& child : children) {
    // Children lie within this box, so once it is wholly inside, the plane tests are skipped for
    // the entire subtree.
    if (child) child->queryFrustumFiles(planes, files, queryDepth, whollyInside);
  }
}

template <typename ContainerT, typename PointT>
void OutofcoreOctreeBaseNode<ContainerT, PointT>::collectNodeCentres(AlignedPointTVector& centres,
                                                                     std::uint64_t atDepth) const {
  if (nodeDepth >= atDepth) {
    PointT centre;
    centre.x = static_cast<float>(nodeMetadata->midpoint_.x());
    centre.y = static_cast<float>(nodeMetadata->midpoint_.y());
    centre.z = static_cast<float>(nodeMetadata->midpoint_.z());
    centre.data[3] = 1.0f;
    centre.rgba = 0xFF000000u;
    centres.push_back(centre);
    return;
  }
  // Uses the counter instead of childCount(), which would query the file system.
  if (numChildren == 0) return;
  for (const auto& child : children) {
    if (child) child->collectNodeCentres(centres, atDepth);
  }
}

template <typename ContainerT, typename PointT>
void OutofcoreOctreeBaseNode<ContainerT, PointT>::sampleForLod(const AlignedPointTVector& points,
                                                               AlignedPointTVector& sample,
                                                               bool skipBBCheck) const {
  // Pointers avoid copying points that will not be drawn; they stay valid because the input is not
  // changed here.
  std::vector<const PointT*> candidates;
  candidates.reserve(points.size());
  for (const PointT& point : points) {
    if (skipBBCheck || containsPoint(point)) candidates.push_back(&point);
  }
  // Each level down multiplies the share by 8. In a tree of depth 3, a node at depth 1 uses
  // 0.125^2 = 0.015625, so 1000 candidates give 15.625, cut to 15. The subtraction is unsigned, so
  // the node must not lie deeper than the tree.
  const double fraction = std::pow(0.125, static_cast<double>(treeDepth() - nodeDepth));
  const auto count = static_cast<std::uint64_t>(static_cast<double>(candidates.size()) * fraction);

  sample.clear();
  // All nodes draw from the same engine, which is not safe to use from several threads at once;
  // both ways of sampling below need the lock.
  const std::lock_guard lock(nodeSamplingLock);
  if (count > 0) {
    // The upper bound is inclusive. A count above 0 implies at least one candidate, so the
    // subtraction cannot wrap.
    std::uniform_int_distribution<std::size_t> pick(0, candidates.size() - 1);
    sample.reserve(count);
    for (std::uint64_t i = 0; i < count; ++i)
      sample.push_back(*candidates[pick(nodeSamplingEngine)]);
    return;
  }
  // Too few points for one draw: each is kept with the same chance, so small inputs still leave a
  // few points at the coarse levels.
  for (const PointT* candidate : candidates) {
    // With 40 candidates and a fraction of 0.015625 the count is cut to 0, yet this test keeps
    // 0.625 points on average.
    if (std::generate_canonical<double, 64>(nodeSamplingEngine) < fraction) {
      sample.push_back(*candidate);
    }
  }
}

template <typename ContainerT, typename PointT>
void OutofcoreOctreeBaseNode<ContainerT, PointT>::splitIntoOctants(
    const AlignedPointTVector& points, std::vector<AlignedPointTVector>& lists,
    bool skipBBCheck) const {
  lists.assign(8, AlignedPointTVector());
  // An even spread is only a guess for the capacity; a list with more points grows as needed.
  for (AlignedPointTVector& list : lists) list.reserve(points.size() / 8);
  for (const PointT& point : points) {
    if (!skipBBCheck && !containsPoint(point)) continue;
    lists[octantAround(nodeMetadata->midpoint_, point)].push_back(point);
  }
}

template <typename ContainerT, typename PointT>
std::uint64_t OutofcoreOctreeBaseNode<ContainerT, PointT>::addPointsAtMaxDepth(
    const AlignedPointTVector& points, bool skipBBCheck) {
  if (skipBBCheck) {
    owningTree().incrementPointsInLOD(nodeDepth, points.size());
    storePoints(points);
    return points.size();
  }
  // The batch is filtered into a copy because the caller's list is const; the copy can then be
  // moved on to storePoints.
  AlignedPointTVector kept;
  kept.reserve(points.size());
  for (const PointT& point : points) {
    if (containsPoint(point)) kept.push_back(point);
  }
  const std::size_t keptCount = kept.size();
  if (!kept.empty()) {
    owningTree().incrementPointsInLOD(nodeDepth, keptCount);
    storePoints(std::move(kept));
  }
  nodeMetadata->cloud_size_ = keptCount;
  saveNodeIndex(false);
  return keptCount;
}

template <typename ContainerT, typename PointT>
bool OutofcoreOctreeBaseNode<ContainerT, PointT>::intersectsBox(
    const Eigen::Vector3d& minBB, const Eigen::Vector3d& maxBB) const {
  const Eigen::Vector3d& nodeMin = nodeMetadata->bb_min_;
  const Eigen::Vector3d& nodeMax = nodeMetadata->bb_max_;
  for (int axis = 0; axis < 3; ++axis) {
    // Two intervals overlap exactly when the lower end of one lies in the other. For a node from 0
    // to 4, a query from 4 to 6 touches and counts, while one from 5 to 6 does not; one separate
    // axis is enough to rule out an intersection.
    const bool meets = (nodeMin[axis] <= minBB[axis] && minBB[axis] <= nodeMax[axis]) ||
                       (minBB[axis] <= nodeMin[axis] && nodeMin[axis] <= maxBB[axis]);
    if (!meets) return false;
  }
  return true;
}

template <typename ContainerT, typename PointT>
bool OutofcoreOctreeBaseNode<ContainerT, PointT>::insideBox(const Eigen::Vector3d& minBB,
                                                            const Eigen::Vector3d& maxBB) const {
  // Tests whether this node lies within the query box, not the reverse; shared faces count as
  // inside.
  return (minBB.array() <= nodeMetadata->bb_min_.array()).all() &&
         (nodeMetadata->bb_max_.array() <= maxBB.array()).all();
}

template <typename ContainerT, typename PointT>
bool OutofcoreOctreeBaseNode<ContainerT, PointT>::containsPoint(const PointT& point) const {
  return pointInBox(nodeMetadata->bb_min_, nodeMetadata->bb_max_, point);
}

template <typename ContainerT, typename PointT>
bool OutofcoreOctreeBaseNode<ContainerT, PointT>::pointInBox(const Eigen::Vector3d& minBB,
                                                             const Eigen::Vector3d& maxBB,
                                                             const PointT& point) {
  const Eigen::Vector3d p = widened(point);
  // The open upper side gives a point on a shared face to one box only: with boxes 0 to 4 and 4 to
  // 8, x = 4 belongs to the second. A NaN coordinate fails the comparisons and counts as outside.
  return (minBB.array() <= p.array()).all() && (p.array() < maxBB.array()).all();
}

template <typename ContainerT, typename PointT>
std::uint64_t OutofcoreOctreeBaseNode<ContainerT, PointT>::treeDepth() const {
  return owningTree().treeMetadata().getTreeDepth();
}

template <typename ContainerT, typename PointT>
fs::path OutofcoreOctreeBaseNode<ContainerT, PointT>::childDirectory(std::size_t octant) const {
  return nodeMetadata->directory_ / std::to_string(octant);
}

template <typename ContainerT, typename PointT>
std::size_t OutofcoreOctreeBaseNode<ContainerT, PointT>::octantAround(const Eigen::Vector3d& mid,
                                                                      const PointT& point) {
  const Eigen::Vector3d p = widened(point);
  // Around (4, 4, 4), the point (5, 3, 4) gives 1 | 0 | 4 = octant 5. The bit order must match
  // childBox and the folder names, or points would land in a child whose box does not hold them.
  return (p.x() >= mid.x() ? 1u : 0u) | (p.y() >= mid.y() ? 2u : 0u) | (p.z() >= mid.z() ? 4u : 0u);
}

template <typename ContainerT, typename PointT>
void OutofcoreOctreeBaseNode<ContainerT, PointT>::childBox(const Eigen::Vector3d& minBB,
                                                           const Eigen::Vector3d& maxBB,
                                                           std::size_t octant,
                                                           Eigen::Vector3d& childMin,
                                                           Eigen::Vector3d& childMax) {
  // For a box from 0 to 8 on each axis, half is 4; octant 5 (binary 101) gets x from 4 to 8, y
  // from 0 to 4 and z from 4 to 8.
  const Eigen::Vector3d half = (maxBB - minBB) / 2.0;
  for (int axis = 0; axis < 3; ++axis) {
    const double upper = (octant >> axis) & 1u ? 1.0 : 0.0;
    childMin[axis] = minBB[axis] + upper * half[axis];
    // The lower child's upper bound and the upper child's lower bound are both minBB + 1.0 * half,
    // so siblings meet without a gap or overlap from rounding.
    childMax[axis] = minBB[axis] + (upper + 1.0) * half[axis];
  }
}

// Takes the points by value so that callers done with their list can move it in, and the queued
// write can own it.
template <typename ContainerT, typename PointT>
void OutofcoreOctreeBaseNode<ContainerT, PointT>::storePoints(AlignedPointTVector points) {
  NodeWriteQueue* queue = owningTree().nodeWrites();
  if (queue == nullptr) {
    payload->insertPoints(points);
    return;
  }
  // The task shares ownership of the point file and owns the points, so it stays valid even if the
  // node is freed before the write runs.
  queue->submit([file = payload, points = std::move(points)] { file->insertPoints(points); });
}

// The member definitions are in this source file, so other container and point types need their
// own instantiation here to link.
template class OutofcoreOctreeBaseNode<OutofcoreOctreeDiskContainer<pcl::PointXYZRGBA>,
                                       pcl::PointXYZRGBA>;

}  // namespace pcl::ovoutofcore
