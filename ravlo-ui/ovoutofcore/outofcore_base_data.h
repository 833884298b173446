#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace pcl::ovoutofcore {

// The record of a whole out-of-core tree and its tree file ("<tree>.octree"): the depth, the point
// count stored at each depth and the coordinate system. The tree file is a JSON object with the
// members "name", "version", "pointtype", "lod", "numpts" and "coord_system", in that order. Owned
// by its tree; no locking of its own, the tree's lock guards it.
class OutofcoreOctreeBaseMetadata {
 public:
  OutofcoreOctreeBaseMetadata() = default;
  // Saves the tree file once more; a failure is only logged, since a destructor must not throw.
  ~OutofcoreOctreeBaseMetadata();
  // One record per tree file: a copy would write the same file again when it goes.
  OutofcoreOctreeBaseMetadata(const OutofcoreOctreeBaseMetadata&) = delete;
  OutofcoreOctreeBaseMetadata& operator=(const OutofcoreOctreeBaseMetadata&) = delete;

  // Replaces the tree file in one step; writes nothing while there are no LOD counts. Raises
  // PCLException after an error line naming the path when the file cannot be written; the old file
  // then stays as it was.
  void saveMetadataToDisk() const;

  // Reads the tree file at path: 1 when loaded. A missing file raises the file system's
  // "file_size" error; a malformed one raises PCLException ("Parse Failure") after its message, and
  // the record keeps its values.
  [[nodiscard]] int loadMetadataFromPath(const std::filesystem::path& path);
  [[nodiscard]] int loadMetadataFromDisk();

  void setMetadataFilePath(const std::filesystem::path& path) { tree_path_ = path; }
  [[nodiscard]] const std::filesystem::path& getMetadataFilePath() const { return tree_path_; }
  void setOutofcoreVersion(int version) { version_ = version; }

  // depth must be below the number of LOD counts (depths 0 to getTreeDepth()).
  [[nodiscard]] std::uint64_t getLodPointCount(const std::uint64_t& depth) const;
  // Adds value to the count at depth when add is set, else sets it.
  void setLodPointCount(std::uint64_t depth, std::uint64_t value, bool add);
  // n counts of zero; the old ones are dropped.
  void resetLodPointCounts(std::uint64_t n);

  void setCoordSystem(const std::string& coordSystem) { coord_system_ = coordSystem; }
  [[nodiscard]] const std::string& getCoordSystem() const { return coord_system_; }
  void setTreeDepth(std::uint64_t depth) { lod_ = depth; }
  [[nodiscard]] std::uint64_t getTreeDepth() const { return lod_; }

 private:
  std::filesystem::path tree_path_;
  int version_ = 0;
  std::string coord_system_;
  std::string name_;
  std::string pointtype_ = "urp";
  std::uint64_t lod_ = 0;
  std::vector<std::uint64_t> numpts_;
};

}  // namespace pcl::ovoutofcore
