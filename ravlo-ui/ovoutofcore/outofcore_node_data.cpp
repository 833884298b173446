/*
 * Reads and writes the small JSON index file of one node: its box, its point file's name and its
 * point count. Loading turns the members into optionals first, logs the unusable ones, and assigns
 * the fields only when all are there. The point file's full path and the middle of the box are not
 * in the file; they are rebuilt from directory_ and the two corners, so directory_ must be set
 * before a load.
 */
#include "ovoutofcore/outofcore_node_data.h"

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "ovoutofcore/metadata_json.h"
#include "ovoutofcore/outofcore_error.h"
#include "pcd/ConsoleLog.h"

namespace pcl::ovoutofcore {

namespace {

namespace fs = std::filesystem;

const std::string recordPrefix = "[pcl::ovoutofcore::OutofcoreOctreeNodeMetadata]";
const std::string loadName = "pcl::ovoutofcore::OutofcoreOctreeNodeMetadata::loadMetadataFromDisk";

// Components with slash and backslash both taken as separators; empty ones (a trailing separator)
// are no component.
std::vector<std::string> componentsOf(const fs::path& path) {
  std::string text = path.generic_string();
  for (char& c : text) {
    if (c == '\\') c = '/';
  }
  std::vector<std::string> components;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('/', start);
    if (end == std::string::npos) end = text.size();
    if (end > start) components.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  // The root slash is kept as a component of its own, so /a/b and a/b do not compare equal.
  if (!text.empty() && text.front() == '/') components.insert(components.begin(), "/");
  return components;
}

// Takes the first three elements and ignores further ones. A shorter array or an element that is
// no number gives no corner at all, not a partly filled one.
std::optional<Eigen::Vector3d> corner(const cJSON* item) {
  if (!cJSON_IsArray(item) || cJSON_GetArraySize(item) < 3) return std::nullopt;
  Eigen::Vector3d value;
  for (int i = 0; i < 3; ++i) {
    const cJSON* element = cJSON_GetArrayItem(item, i);
    if (!cJSON_IsNumber(element)) return std::nullopt;
    value[i] = element->valuedouble;
  }
  return value;
}

// Only a plain name in the node's own folder: the name is joined to the folder and opened later.
std::optional<std::string> plainFileName(const cJSON* item) {
  if (!cJSON_IsString(item) || !item->valuestring) return std::nullopt;
  const std::string name = item->valuestring;
  if (name.empty() || name == "." || name == ".." ||
      name.find_first_of("/\\") != std::string::npos) {
    return std::nullopt;
  }
  return name;
}

// A count read from the number's value, so counts beyond 32 bits survive.
std::optional<std::uint64_t> pointCount(const cJSON* item) {
  if (!cJSON_IsNumber(item)) return std::nullopt;
  const double value = item->valuedouble;
  // The negated comparison refuses NaN as well. 2^64 and above are refused because the conversion
  // would be undefined; a fraction is cut off, so 7.5 gives 7.
  if (!(value >= 0.0) || value >= 18446744073709551616.0) return std::nullopt;
  return static_cast<std::uint64_t>(value);
}

void logMissing(const char* key, const fs::path& indexPath) {
  pcl::ovio::logError("[pcl::ovoutofcore::OutofcoreOctreeNodeMetadata::" + loadName +
                      "] Failed to parse \"" + key + "\" field of node metadata " +
                      indexPath.string() + "\n");
}

}  // namespace

// Both paths change together, because a load joins the point file's name to directory_ and not to
// the index path.
void OutofcoreOctreeNodeMetadata::setIndexFilePath(const fs::path& path) {
  index_path_ = path;
  directory_ = path.parent_path();
}

void OutofcoreOctreeNodeMetadata::saveMetadataToDisk() const {
  JsonPtr root(cJSON_CreateObject());
  cJSON_AddItemToObject(root.get(), "version", createJsonNumber(version_));
  for (const auto& [key, value] : {std::pair{"bb_min", &bb_min_}, std::pair{"bb_max", &bb_max_}}) {
    cJSON* array = cJSON_CreateArray();
    for (int i = 0; i < 3; ++i) cJSON_AddItemToArray(array, createJsonNumber((*value)[i]));
    cJSON_AddItemToObject(root.get(), key, array);
  }
  // Only the name is written, so the node's folder can be moved and a load from the new place
  // still points to the file beside the index.
  cJSON_AddItemToObject(root.get(), "bin",
                        cJSON_CreateString(bin_path_.filename().generic_string().c_str()));
  cJSON_AddItemToObject(root.get(), "cloud_size",
                        createJsonNumber(static_cast<double>(cloud_size_)));
  writeMetadataFile(index_path_, printJson(*root),
                    "[pcl::ovoutofcore::OutofcoreOctreeNodeMetadata::saveMetadataToDisk]");
}

int OutofcoreOctreeNodeMetadata::loadMetadataFromDisk() {
  // A mismatch is logged but does not stop the load. Comparing components lets two spellings of
  // one folder, such as one with a trailing separator, count as equal.
  if (componentsOf(directory_) != componentsOf(index_path_.parent_path())) {
    pcl::ovio::logError("directory_ is not set correctly\n");
  }
  // A missing file comes back as a type and not as an exception, so it can return 0 like a folder
  // does; other file system errors still throw.
  const fs::file_status status = fs::status(index_path_);
  if (status.type() == fs::file_type::not_found) {
    pcl::ovio::logError(recordPrefix + " Can not find index metadata at " + index_path_.string() +
                        ".\n");
    return 0;
  }
  if (status.type() == fs::file_type::directory) {
    pcl::ovio::logError(recordPrefix + " Got a directory, but no oct_idx metadata?\n");
    return 0;
  }

  const JsonPtr root(cJSON_Parse(readMetadataText(index_path_).c_str()));
  const cJSON* object = cJSON_IsObject(root.get()) ? root.get() : nullptr;
  const cJSON* version = cJSON_GetObjectItem(object, "version");
  const std::optional<Eigen::Vector3d> bbMin = corner(cJSON_GetObjectItem(object, "bb_min"));
  const std::optional<Eigen::Vector3d> bbMax = corner(cJSON_GetObjectItem(object, "bb_max"));
  const std::optional<std::string> bin = plainFileName(cJSON_GetObjectItem(object, "bin"));
  const std::optional<std::uint64_t> cloudSize =
      pointCount(cJSON_GetObjectItem(object, "cloud_size"));

  if (!version) logMissing("version", index_path_);
  if (!bbMin) logMissing("bb_min", index_path_);
  if (!bbMax) logMissing("bb_max", index_path_);
  if (!bin) logMissing("bin", index_path_);
  if (!cloudSize) logMissing("cloud_size", index_path_);
  if (!version || !bbMin || !bbMax || !bin || !cloudSize) {
    throwOutofcoreException(
        "[pcl::ovoutofcore::OutofcoreOctreeNodeMetadata::%s] Outofcore node metadata parse "
        "error\n");
  }

  // Reached only with all members present, so the record is never half updated. Corners (0, 0, 0)
  // and (8, 4, 2) give the midpoint (4, 2, 1).
  bb_min_ = *bbMin;
  bb_max_ = *bbMax;
  version_ = jsonIntegerValue(version);
  bin_path_ = directory_ / *bin;
  midpoint_ = (bb_min_ + bb_max_) / 2.0;
  cloud_size_ = *cloudSize;
  return 1;
}

int OutofcoreOctreeNodeMetadata::loadMetadataFromPath(const fs::path& path) {
  // The new index path and directory stay set even when the load then returns 0 or throws.
  setIndexFilePath(path);
  return loadMetadataFromDisk();
}

}  // namespace pcl::ovoutofcore
