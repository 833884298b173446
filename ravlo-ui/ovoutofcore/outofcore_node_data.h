#pragma once

#include <cstdint>
#include <filesystem>

#include <Eigen/Core>

namespace pcl::ovoutofcore {

// The record of one out-of-core node and its index file ("<id>_node.oct_idx"): the node's box, its
// point file and the number of points its latest insertion stored. The index file is a JSON object
// with the members "version", "bb_min", "bb_max", "bin" (the point file's name, no folder) and
// "cloud_size", written in that order. No locking of its own: its node's tree lock guards it.
class OutofcoreOctreeNodeMetadata {
 public:
  Eigen::Vector3d bb_min_ = Eigen::Vector3d::Zero();
  Eigen::Vector3d bb_max_ = Eigen::Vector3d::Zero();
  std::filesystem::path bin_path_;
  Eigen::Vector3d midpoint_ = Eigen::Vector3d::Zero();
  std::filesystem::path directory_;
  std::filesystem::path index_path_;
  int version_ = 0;
  std::uint64_t cloud_size_ = 0;

  // Sets the index file and, as its parent, the node's directory.
  void setIndexFilePath(const std::filesystem::path& path);
  [[nodiscard]] const std::filesystem::path& getDirectory() const { return directory_; }

  // Replaces the index file at index_path_ in one step. Raises PCLException after an error line
  // naming the path when the file cannot be written; the old file then stays as it was.
  void saveMetadataToDisk() const;

  // Reads index_path_: 1 when loaded, 0 after a message when the file is missing or a folder.
  // Raises PCLException after one message per missing or unusable member; the record is then
  // unchanged. "bin" must be a plain file name, since it is joined to the node's directory and
  // opened later.
  [[nodiscard]] int loadMetadataFromDisk();

  // setIndexFilePath, then loadMetadataFromDisk.
  [[nodiscard]] int loadMetadataFromPath(const std::filesystem::path& path);
};

}  // namespace pcl::ovoutofcore
