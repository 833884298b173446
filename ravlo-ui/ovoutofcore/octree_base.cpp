/*
 * Builds an on-disk octree and guards access to it. Construction claims a new folder, widens the
 * given box to a cube, creates the root node and saves the metadata. Insertion holds readWriteLock
 * exclusively and offers the cloud to the parallel path first, then falls back to inserting from
 * the root while a NodeWriteQueue runs the file writes. The frustum and node-centre queries hold
 * the lock shared and delegate to the root. Point counts per level live in the metadata object,
 * which is saved again on destruction.
 */
#include "ovoutofcore/octree_base.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <thread>

#include "ovoutofcore/filesystem_checks.h"
#include "ovoutofcore/outofcore_error.h"
#include "ovoutofcore/parallel_lod_insertion.h"
#include "pcd/ConsoleLog.h"

namespace pcl::ovoutofcore {

namespace {

namespace fs = std::filesystem;

const std::string treePrefix = "[pcl::outofcore::OutofcoreOctreeBase]";
constexpr int treeVersion = 3;

// Only the log line names the folder; the exception text does not. Never returning lets init
// continue without a branch.
[[noreturn]] void refuseExistingDirectory(const fs::path& directory) {
  pcl::ovio::logError(treePrefix + " A dir named " + directory.string() +
                      " already exists. Overwriting an existing tree is not supported.\n");
  throwOutofcoreException(treePrefix +
                          " Directory exists; Overwriting an existing tree is not supported\n");
}

}  // namespace

template <typename ContainerT, typename PointT>
OutofcoreOctreeBase<ContainerT, PointT>::OutofcoreOctreeBase(std::uint64_t depth,
                                                             const Eigen::Vector3d& bbMin,
                                                             const Eigen::Vector3d& bbMax,
                                                             const fs::path& rootIndexPath,
                                                             const std::string& coordSystem)
    : metadata(std::make_shared<OutofcoreOctreeBaseMetadata>()) {
  init(depth, bbMin, bbMax, rootIndexPath, coordSystem);
}

template <typename ContainerT, typename PointT>
OutofcoreOctreeBase<ContainerT, PointT>::~OutofcoreOctreeBase() {
  // An exception leaving a destructor would end the program, so a failed save is swallowed here,
  // whereas init lets it reach the caller.
  try {
    metadata->saveMetadataToDisk();
  } catch (const std::exception&) {
    // The writer has logged which file could not be written.
  }
  // The root was given a pointer to this tree, so it is released while the tree's members still
  // exist.
  root.reset();
}

template <typename ContainerT, typename PointT>
void OutofcoreOctreeBase<ContainerT, PointT>::init(std::uint64_t depth,
                                                   const Eigen::Vector3d& bbMin,
                                                   const Eigen::Vector3d& bbMax,
                                                   const fs::path& rootIndexPath,
                                                   const std::string& coordSystem) {
  // The name is checked before anything touches the disk, so a bad one leaves no folder behind.
  if (!isRootIndexName(rootIndexPath)) {
    throwOutofcoreException(
        treePrefix +
        " Bad extension. Outofcore Octrees must have a root node ending in .oct_idx\n");
  }
  const fs::path directory = rootIndexPath.parent_path();
  // Only the last folder level is created: its parent must already exist, or createDirectoryLevel
  // raises.
  if (entryExists(directory)) refuseExistingDirectory(directory);
  // Another builder may have made the folder since the check; it is refused the same way.
  if (!createDirectoryLevel(directory)) refuseExistingDirectory(directory);

  Eigen::Vector3d cubeMin = bbMin;
  Eigen::Vector3d cubeMax = bbMax;
  makeCubicBounds(cubeMin, cubeMax);
  // The metadata is filled in only below, so the node's constructor cannot yet read the tree depth
  // from it.
  root = std::make_unique<Node>(cubeMin, cubeMax, this, rootIndexPath);

  metadata->setCoordSystem(coordSystem);
  metadata->setTreeDepth(depth);
  // Levels run from 0 to depth inclusive: depth 3 needs four counters.
  metadata->resetLodPointCounts(depth + 1);
  metadata->setMetadataFilePath(directory /
                                (rootIndexPath.stem().string() + std::string(treeExtension)));
  metadata->setOutofcoreVersion(treeVersion);
  // Saving at once gives even an empty tree its metadata file and makes a write failure fail the
  // construction.
  metadata->saveMetadataToDisk();
}

template <typename ContainerT, typename PointT>
bool OutofcoreOctreeBase<ContainerT, PointT>::isRootIndexName(const fs::path& path) {
  // Only the part from the last dot counts, so "a.b.oct_idx" yields ".oct_idx"; a file named just
  // ".oct_idx" has no extension.
  const std::string extension = path.extension().string();
  if (extension == Node::nodeIndexExtension) return true;
  pcl::ovio::logError(treePrefix + " Wrong root node file extension: " + extension +
                      ". The tree must have a root node ending in " +
                      std::string(Node::nodeIndexExtension) + "\n");
  return false;
}

template <typename ContainerT, typename PointT>
void OutofcoreOctreeBase<ContainerT, PointT>::makeCubicBounds(Eigen::Vector3d& bbMin,
                                                              Eigen::Vector3d& bbMax) {
  // The longest side becomes the edge and the centre stays put: (0,0,0)-(4,2,1) has centre
  // (2,1,0.5) and edge 4, giving (0,-1,-1.5)-(4,3,2.5). Taking absolute differences also puts
  // swapped corners back in order.
  const Eigen::Vector3d centre = (bbMin + bbMax) / 2.0;
  const double edge = (bbMax - bbMin).cwiseAbs().maxCoeff();
  bbMin = centre - Eigen::Vector3d::Constant(edge * 0.5);
  bbMax = centre + Eigen::Vector3d::Constant(edge * 0.5);
}

template <typename ContainerT, typename PointT>
void OutofcoreOctreeBase<ContainerT, PointT>::incrementPointsInLOD(std::uint64_t depth,
                                                                   std::uint64_t count) {
  const std::uint64_t current = metadata->getLodPointCount(depth);
  // Compares the remaining room because current + count could wrap: with 5 left, a count of 5
  // passes and 6 raises, leaving the stored count as it was.
  if (std::numeric_limits<std::uint64_t>::max() - current >= count) {
    metadata->setLodPointCount(depth, count, true);
    return;
  }
  pcl::ovio::logError(
      "[pcl::outofcore::OutofcoreOctreeBase::incrementPointsInLOD] Overflow error. Too many "
      "points in depth " +
      std::to_string(depth) + " of outofcore octree with root at " +
      metadata->getMetadataFilePath().string() + "\n");
  throwOutofcoreException("Overflow error");
}

template <typename ContainerT, typename PointT>
std::uint64_t OutofcoreOctreeBase<ContainerT, PointT>::addCloudWithLod(
    const PointCloudConstPtr& cloud) {
  if (!cloud) return 0;
  const std::unique_lock writer(readWriteLock);
  // hardware_concurrency may report 0 when the number is unknown.
  const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
  // An empty result sends the whole cloud through the path below, so tryInsert may decline only
  // before it has stored any point.
  if (const std::optional<std::uint64_t> stored =
          ParallelLodInsertion<ContainerT, PointT>::tryInsert(*root, cloud->points, threads)) {
    return *stored;
  }
  // Node by node: sampling and splitting stay on this thread in the order that fixes the samples;
  // the nodes' point files, which cost most (compression), are written meanwhile on all cores.
  NodeWriteQueue queue(threads);
  writes = &queue;
  // Declared after queue, so it is destroyed first: writes is null again before the queue goes
  // away, also when the insertion throws.
  const std::unique_ptr<NodeWriteQueue*, void (*)(NodeWriteQueue**)> detach(
      &writes, [](NodeWriteQueue** slot) { *slot = nullptr; });
  const std::uint64_t stored = root->addDataToLeaf_and_genLOD(cloud->points, false);
  // Needed before returning: it waits for the outstanding writes and rethrows the first failure,
  // which the queue's destructor would drop.
  queue.finish();
  return stored;
}

template <typename ContainerT, typename PointT>
void OutofcoreOctreeBase<ContainerT, PointT>::queryFrustumFiles(
    const std::array<double, 24>& planes, std::vector<std::string>& files,
    std::uint32_t queryDepth) {
  // Shared, so queries can run side by side but never during an insertion.
  const std::shared_lock reader(readWriteLock);
  root->queryFrustumFiles(planes, files, queryDepth, false);
}

template <typename ContainerT, typename PointT>
void OutofcoreOctreeBase<ContainerT, PointT>::collectNodeCentres(AlignedPointTVector& centres,
                                                                 std::uint64_t depth) {
  const std::shared_lock reader(readWriteLock);
  // A depth beyond the tree's is cut to its deepest level.
  root->collectNodeCentres(centres, std::min(depth, metadata->getTreeDepth()));
}

template <typename ContainerT, typename PointT>
bool OutofcoreOctreeBase<ContainerT, PointT>::leafCellSize(double& x, double& y) const {
  if (!root) {
    x = 0;
    y = 0;
    return false;
  }
  Eigen::Vector3d minBB;
  Eigen::Vector3d maxBB;
  root->boundingBox(minBB, maxBB);
  // Each level halves the edge: a root edge of 8 at depth 3 gives 8 * 0.125 = 1.
  const double scale = std::pow(0.5, static_cast<double>(metadata->getTreeDepth()));
  x = (maxBB.x() - minBB.x()) * scale;
  y = (maxBB.y() - minBB.y()) * scale;
  return true;
}

// The member bodies are visible only in this source file, so any other container and point type
// pair needs its own instantiation here to link.
template class OutofcoreOctreeBase<OutofcoreOctreeDiskContainer<pcl::PointXYZRGBA>,
                                   pcl::PointXYZRGBA>;

}  // namespace pcl::ovoutofcore
