/*
 * Saves and loads the JSON record of a whole tree and keeps its point counts per depth. Loading
 * parses the file, checks the members and only then assigns, so a rejected file leaves the counts,
 * depth and coordinate system as they were. Saving builds a fresh JSON object from the fields and
 * passes its text to writeMetadataFile; the destructor does so a last time. The list of counts
 * matters to both: saving is skipped while it is empty, and loading demands exactly one count more
 * than the depth.
 */
#include "ovoutofcore/outofcore_base_data.h"

#include <charconv>
#include <cmath>
#include <exception>
#include <limits>

#include "ovoutofcore/metadata_json.h"
#include "ovoutofcore/outofcore_error.h"
#include "pcd/ConsoleLog.h"

namespace pcl::ovoutofcore {

namespace {

namespace fs = std::filesystem;

const std::string loadPrefix =
    "[pcl::ovoutofcore::OutofcoreOctreeBaseMetadata::loadMetadataFromDisk] ";
const std::string parseFailure = loadPrefix + "Parse Failure\n";
constexpr int writtenVersion = 3;

// Clamps instead of failing: negative values and NaN give 0, and 2^64 or more gives the largest
// count, because converting such a double to an integer is undefined. A fraction is cut off, so
// 12.9 becomes 12.
std::uint64_t countValue(const cJSON* item) {
  const double value = jsonRealValue(item);
  if (!(value > 0.0)) return 0;
  if (value >= 18446744073709551616.0) return std::numeric_limits<std::uint64_t>::max();
  return static_cast<std::uint64_t>(value);
}

std::string versionText(double version) {
  // Fixed notation writes out all digits, up to 309 before the point for the largest double, so
  // the buffer has to be this long.
  char text[400];
  const auto written =
      std::to_chars(text, text + sizeof text, version, std::chars_format::fixed, 1);
  return written.ec == std::errc() ? std::string(text, written.ptr) : std::string("nan");
}

}  // namespace

OutofcoreOctreeBaseMetadata::~OutofcoreOctreeBaseMetadata() {
  try {
    saveMetadataToDisk();
  } catch (const std::exception&) {
    // saveMetadataToDisk has logged what failed.
  }
}

void OutofcoreOctreeBaseMetadata::saveMetadataToDisk() const {
  // Without this, destroying a record that was never filled would write an empty tree over the
  // file at tree_path_.
  if (numpts_.empty()) return;
  JsonPtr root(cJSON_CreateObject());
  cJSON_AddItemToObject(root.get(), "name", cJSON_CreateString(name_.c_str()));
  cJSON_AddItemToObject(root.get(), "version", createJsonNumber(writtenVersion));
  cJSON_AddItemToObject(root.get(), "pointtype", cJSON_CreateString(pointtype_.c_str()));
  cJSON_AddItemToObject(root.get(), "lod", createJsonNumber(static_cast<double>(lod_)));
  cJSON* counts = cJSON_CreateArray();
  // The counts pass through double, so they are exact up to 2^53.
  for (const std::uint64_t count : numpts_) {
    cJSON_AddItemToArray(counts, createJsonNumber(static_cast<double>(count)));
  }
  cJSON_AddItemToObject(root.get(), "numpts", counts);
  cJSON_AddItemToObject(root.get(), "coord_system", cJSON_CreateString(coord_system_.c_str()));
  writeMetadataFile(tree_path_, printJson(*root),
                    "[pcl::ovoutofcore::OutofcoreOctreeBaseMetadata::saveMetadataToDisk]");
}

int OutofcoreOctreeBaseMetadata::loadMetadataFromPath(const fs::path& path) {
  tree_path_ = path;
  return loadMetadataFromDisk();
}

void OutofcoreOctreeBaseMetadata::writeMetadataString(std::vector<char>& /*buffer*/) {
  throwOutofcoreException("Not implemented\n");
}

int OutofcoreOctreeBaseMetadata::loadMetadataFromDisk() {
  // The size query raises the file system's error for a missing file.
  static_cast<void>(fs::file_size(tree_path_));
  const JsonPtr root(cJSON_Parse(readMetadataText(tree_path_).c_str()));
  // Text that does not parse, or whose top value is no object, leaves object null. The lookups
  // then return null too, and the file is reported as lacking its fields.
  const cJSON* object = cJSON_IsObject(root.get()) ? root.get() : nullptr;
  const cJSON* name = cJSON_GetObjectItem(object, "name");
  const cJSON* version = cJSON_GetObjectItem(object, "version");
  const cJSON* pointType = cJSON_GetObjectItem(object, "pointtype");
  const cJSON* lod = cJSON_GetObjectItem(object, "lod");
  const cJSON* counts = cJSON_GetObjectItem(object, "numpts");
  const cJSON* coordSystem = cJSON_GetObjectItem(object, "coord_system");
  const std::string path = tree_path_.string();

  // Problems are gathered first, so that one load can log several kinds before it throws.
  bool failed = false;
  if (!name || !version || !pointType || !lod || !counts || !coordSystem) {
    pcl::ovio::logError(loadPrefix + "One of expected metadata fields does not exist in " + path +
                        "\n");
    failed = true;
  }
  const auto wrongType = [](const cJSON* item, bool rightType) { return item && !rightType; };
  if (wrongType(name, cJSON_IsString(name)) || wrongType(version, cJSON_IsNumber(version)) ||
      wrongType(pointType, cJSON_IsString(pointType)) || wrongType(lod, cJSON_IsNumber(lod)) ||
      wrongType(counts, cJSON_IsArray(counts)) ||
      wrongType(coordSystem, cJSON_IsString(coordSystem))) {
    pcl::ovio::logError(
        loadPrefix + "One of metadata fields does not contain its expected type in " + path + "\n");
    failed = true;
  }
  if (version && jsonRealValue(version) != 2.0 && jsonRealValue(version) != 3.0) {
    pcl::ovio::logError(loadPrefix + "Outofcore version field (just read version:number = " +
                        versionText(jsonRealValue(version)) + ") in " + path +
                        " does not match the current supported versions\n");
    failed = true;
  }
  // A negative depth has no levels, so it cannot match any count list either.
  const int depth = jsonIntegerValue(lod);
  // Depth 2 means levels 0, 1 and 2, so three counts. The sum is taken in 64 bits because the
  // largest int plus one would overflow.
  if (lod && counts && (depth < 0 || std::int64_t{depth} + 1 != cJSON_GetArraySize(counts))) {
    pcl::ovio::logError(loadPrefix + "lod:num+1=" + std::to_string(depth) +
                        "+1 (i.e. height of tree) does not match size of LOD array (" +
                        std::to_string(cJSON_GetArraySize(counts)) + ") in " + path + "\n");
    throwOutofcoreException(parseFailure);
  }
  if (failed) throwOutofcoreException(parseFailure);

  // From here on nothing is rejected. Only the counts, the depth and the coordinate system are
  // taken over; name, version and pointtype were just checked, and a version 2 file is saved again
  // as version 3.
  numpts_.assign(static_cast<std::size_t>(depth) + 1, 0);
  // One walk along the list, which has exactly depth + 1 items: looking each one up by its index
  // walks the list again every time.
  std::size_t level = 0;
  const cJSON* count = nullptr;
  cJSON_ArrayForEach(count, counts) numpts_[level++] = countValue(count);
  lod_ = static_cast<std::uint64_t>(depth);
  coord_system_ = coordSystem->valuestring;
  return 1;
}

std::uint64_t OutofcoreOctreeBaseMetadata::getLodPointCount(const std::uint64_t& depth) const {
  // Throws std::out_of_range for a depth without a count.
  return numpts_.at(depth);
}

void OutofcoreOctreeBaseMetadata::setLodPointCount(std::uint64_t depth, std::uint64_t value,
                                                   bool add) {
  std::uint64_t& count = numpts_.at(depth);
  count = add ? count + value : value;
}

// Valid depths afterwards are 0 to n - 1, so a tree of depth 4 needs n = 5. The stored depth is
// not touched.
void OutofcoreOctreeBaseMetadata::resetLodPointCounts(std::uint64_t n) {
  numpts_.assign(static_cast<std::size_t>(n), 0);
}

}  // namespace pcl::ovoutofcore
