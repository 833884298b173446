#pragma once

#include <filesystem>
#include <vector>

namespace pcl::ovoutofcore {

// What every out-of-core record offers its owner: it saves itself to its file, loads itself from
// one, and prints itself into a buffer.
class OutofcoreAbstractMetadata {
 public:
  OutofcoreAbstractMetadata() = default;
  virtual ~OutofcoreAbstractMetadata() = default;
  OutofcoreAbstractMetadata(const OutofcoreAbstractMetadata&) = delete;
  OutofcoreAbstractMetadata& operator=(const OutofcoreAbstractMetadata&) = delete;

  virtual void saveMetadataToDisk() const = 0;
  // Sets the record's file to path and loads it: 1 when loaded.
  [[nodiscard]] virtual int loadMetadataFromPath(const std::filesystem::path& path) = 0;
  // The record's text in buffer.
  virtual void writeMetadataString(std::vector<char>& buffer) = 0;
  // Loads the record's file: 1 when loaded.
  [[nodiscard]] virtual int loadMetadataFromDisk() = 0;
};

}  // namespace pcl::ovoutofcore
