#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "ovoutofcore/outofcore_abstract_metadata.h"

namespace pcl::ovoutofcore {

// The record of a whole out-of-core tree and its tree file ("<tree>.octree"): the depth, the point
// count stored at each depth and the coordinate system. The tree file is a JSON object with the
// members "name", "version", "pointtype", "lod", "numpts" and "coord_system", in that order. Owned
// by its tree; no locking of its own, the tree's lock guards it.
class OutofcoreOctreeBaseMetadata : public OutofcoreAbstractMetadata {
 public:
  OutofcoreOctreeBaseMetadata() = default;
  // Saves the tree file once more; a failure is only logged, since a destructor must not throw.
  ~OutofcoreOctreeBaseMetadata() override;
  // One record per tree file: a copy would write the same file again when it goes.
  OutofcoreOctreeBaseMetadata(const OutofcoreOctreeBaseMetadata&) = delete;
  OutofcoreOctreeBaseMetadata& operator=(const OutofcoreOctreeBaseMetadata&) = delete;

  // Replaces the tree file in one step; writes nothing while there are no LOD counts. Raises
  // PCLException after an error line naming the path when the file cannot be written; the old file
  // then stays as it was.
  void saveMetadataToDisk() const override;

  // Reads the tree file at path: 1 when loaded. A missing file raises the file system's
  // "file_size" error; a malformed one raises PCLException ("Parse Failure") after its message, and
  // the record keeps its values.
  [[nodiscard]] int loadMetadataFromPath(const std::filesystem::path& path) override;
  // The tree record has no text form of its own: always raises PCLException ("Not implemented").
  void writeMetadataString(std::vector<char>& buffer) override;
  [[nodiscard]] int loadMetadataFromDisk() override;

  // The tree's name; nothing sets it, so every tree file carries an empty one.
  [[nodiscard]] virtual std::string getTreeName() const { return name_; }
  virtual void setTreeName(const std::string& name) { name_ = name; }
  // The name of the point type, "urp" unless set.
  [[nodiscard]] virtual std::string getPointTypeName() const { return pointtype_; }
  virtual void setPointTypeName(const std::string& name) { pointtype_ = name; }

  void setMetadataFilePath(const std::filesystem::path& path) { tree_path_ = path; }
  [[nodiscard]] const std::filesystem::path& getMetadataFilePath() const { return tree_path_; }
  void setOutofcoreVersion(int version) { version_ = version; }

  // depth must be below the number of LOD counts (depths 0 to getTreeDepth()).
  [[nodiscard]] virtual std::uint64_t getLodPointCount(const std::uint64_t& depth) const;
  // The counts by depth, as a copy and in place.
  [[nodiscard]] virtual std::vector<std::uint64_t> copyLodPointCounts() const { return numpts_; }
  [[nodiscard]] virtual std::vector<std::uint64_t>& lodPointCounts() { return numpts_; }
  // Adds value to the count at depth when add is set, else sets it.
  virtual void setLodPointCount(std::uint64_t depth, std::uint64_t value, bool add);
  // The counts become a copy of counts.
  virtual void assignLodPointCounts(const std::vector<std::uint64_t>& counts) { numpts_ = counts; }
  // n counts of zero; the old ones are dropped.
  virtual void resetLodPointCounts(std::uint64_t n);

  virtual void setCoordSystem(const std::string& coordSystem) { coord_system_ = coordSystem; }
  [[nodiscard]] virtual const std::string& getCoordSystem() const { return coord_system_; }
  virtual void setTreeDepth(std::uint64_t depth) { lod_ = depth; }
  [[nodiscard]] virtual std::uint64_t getTreeDepth() const { return lod_; }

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
