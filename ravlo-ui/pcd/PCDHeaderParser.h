#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <pcl/PCLPointCloud2.h>
#include <Eigen/Geometry>

namespace pcl::ovio {

// Splits a PCD line into words at spaces, tabs and carriage returns; runs count once.
void splitPcdWords(std::string_view line, std::vector<std::string_view>& words);

// Reads the header of a PCD file line by line into a generic cloud (fields, point size, width,
// height) and the values beside it. One parser per header; it allocates no body.
class PCDHeaderParser {
 public:
  // next: read another line; end: the header is over; failed: a header rule is broken.
  enum class Step { next, end, failed };

  PCDHeaderParser(pcl::PCLPointCloud2& cloud, Eigen::Vector4f& origin,
                  Eigen::Quaternionf& orientation, int& version, int& encoding);

  // Takes one line (without its line feed); endPosition is the stream position right after it.
  [[nodiscard]] Step take(std::string_view line, std::uint64_t endPosition);
  // The broken rule after Step::failed.
  [[nodiscard]] const std::string& failureText() const { return failure; }

  // Drops removed fields and settles width and height once the lines are read; false after an
  // error message.
  [[nodiscard]] bool finish();

  [[nodiscard]] std::uint64_t dataIndex() const { return dataPosition; }

 private:
  Step fail(std::string text);
  Step takeFields();
  Step takeSizes();
  Step takeTypes();
  Step takeCounts();
  Step takeDimension(bool width);
  Step takeViewpoint();
  Step takePoints();
  Step takeData(std::uint64_t endPosition);

  pcl::PCLPointCloud2& cloud;
  Eigen::Vector4f& origin;
  Eigen::Quaternionf& orientation;
  int& version;
  int& encoding;

  std::vector<std::string_view> words;
  std::vector<std::int64_t> sizes;
  bool sizesGiven = false;
  bool typesGiven = false;
  bool widthGiven = false;
  bool heightGiven = false;
  std::uint64_t points = 0;
  std::uint64_t dataPosition = 0;
  std::string failure;
};

}  // namespace pcl::ovio
