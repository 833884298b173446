/*
 * Builds a cloud's field layout and dimensions from PCD header lines given one at a time. take
 * splits a line into words and hands it to the method for its keyword; the result says whether to
 * go on, stop, or give up with the reason in failure. Order matters: FIELDS resets what SIZE and
 * TYPE gave, TYPE needs SIZE, COUNT needs both, and POINTS needs a non-zero point size. finish
 * comes after the last line, because only then can missing dimensions be filled in and checked
 * against the point count.
 */
#include "pcd/PCDHeaderParser.h"

#include <charconv>
#include <limits>

#include "pcd/ConsoleLog.h"
#include "pcd/PointFieldLayout.h"

namespace pcl::ovio {

namespace {

constexpr std::string_view headerPrefix = "[pcl::ovio::PCDReader::readHeader] ";

// substr stops at the word's end, so a word shorter than the keyword, even an empty one, just
// compares unequal.
bool startsWith(std::string_view word, std::string_view keyword) {
  return word.substr(0, keyword.size()) == keyword;
}

// A number as a text stream reads it: as far as the word fits, a leading '+' allowed.
template <class T>
std::optional<T> leadingNumber(std::string_view word) {
  if (word.size() > 1 && word[0] == '+' && word[1] != '-') word.remove_prefix(1);
  T value{};
  const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
  // "12abc" gives 12, while "abc", a minus sign on an unsigned type, or a value beyond the type's
  // range gives none.
  if (error != std::errc()) return std::nullopt;
  return value;
}

// Values the header does not diagnose read as 0, as a failed stream read leaves them.
template <class T>
T numberOrZero(std::string_view word) {
  return leadingNumber<T>(word).value_or(T{});
}

}  // namespace

// The words are views into line and are valid only while its characters live. Counting "\r" as a
// blank lets files with CRLF line ends parse: "SIZE 4 4\r" gives three words.
void splitPcdWords(std::string_view line, std::vector<std::string_view>& words) {
  words.clear();
  std::size_t position = 0;
  while (position < line.size()) {
    const std::size_t start = line.find_first_not_of(" \t\r", position);
    if (start == std::string_view::npos) break;
    std::size_t end = line.find_first_of(" \t\r", start);
    if (end == std::string_view::npos) end = line.size();
    words.push_back(line.substr(start, end - start));
    position = end;
  }
}

PCDHeaderParser::PCDHeaderParser(pcl::PCLPointCloud2& cloud, Eigen::Vector4f& origin,
                                 Eigen::Quaternionf& orientation, int& version, int& encoding)
    : cloud(cloud),
      origin(origin),
      orientation(orientation),
      version(version),
      encoding(encoding) {}

// An empty line is skipped, but a line of blanks alone has no keyword and ends the header, as an
// unknown keyword does. Keywords match by prefix. VERSION is ignored here; takeViewpoint sets the
// version.
PCDHeaderParser::Step PCDHeaderParser::take(std::string_view line, std::uint64_t endPosition) {
  if (line.empty()) return Step::next;
  splitPcdWords(line, words);
  const std::string_view keyword = words.empty() ? std::string_view() : words.front();
  if (startsWith(keyword, "#") || startsWith(keyword, "VERSION")) return Step::next;
  if (startsWith(keyword, "FIELDS") || startsWith(keyword, "COLUMNS")) return takeFields();
  if (startsWith(keyword, "SIZE")) return takeSizes();
  if (startsWith(keyword, "TYPE")) return takeTypes();
  if (startsWith(keyword, "COUNT")) return takeCounts();
  if (startsWith(keyword, "WIDTH")) return takeDimension(true);
  if (startsWith(keyword, "HEIGHT")) return takeDimension(false);
  if (startsWith(keyword, "VIEWPOINT")) return takeViewpoint();
  if (startsWith(keyword, "POINTS")) return takePoints();
  if (startsWith(keyword, "DATA")) return takeData(endPosition);
  return Step::end;
}

PCDHeaderParser::Step PCDHeaderParser::fail(std::string text) {
  failure = std::move(text);
  return Step::failed;
}

// Lays the fields out as single 4-byte floats until SIZE, TYPE and COUNT say otherwise: "FIELDS x
// y z" gives offsets 0, 4 and 8 and a point size of 12.
PCDHeaderParser::Step PCDHeaderParser::takeFields() {
  const std::size_t count = words.size() - 1;
  cloud.fields.resize(count);
  for (std::size_t i = 0; i < count; ++i) {
    pcl::PCLPointField& field = cloud.fields[i];
    field.name = std::string(words[i + 1]);
    field.offset = static_cast<std::uint32_t>(4 * i);
    field.datatype = pcl::PCLPointField::FLOAT32;
    field.count = 1;
  }
  cloud.point_step = static_cast<std::uint32_t>(4 * count);
  // Sizes and letters given before belong to the old field list.
  sizes.clear();
  sizesGiven = typesGiven = false;
  return Step::next;
}

// Offsets assume one element per field until COUNT is read: sizes 4 4 4 1 give offsets 0, 4, 8, 12
// and a point size of 13.
PCDHeaderParser::Step PCDHeaderParser::takeSizes() {
  if (words.size() - 1 != cloud.fields.size()) {
    return fail(
        "The number of elements in <SIZE> differs than the number of elements in <FIELDS>!");
  }
  sizes.assign(cloud.fields.size(), 0);
  std::int64_t offset = 0;
  for (std::size_t i = 0; i < cloud.fields.size(); ++i) {
    sizes[i] = numberOrZero<std::int32_t>(words[i + 1]);
    cloud.fields[i].offset = static_cast<std::uint32_t>(offset);
    offset += sizes[i];
  }
  cloud.point_step = static_cast<std::uint32_t>(offset);
  sizesGiven = true;
  return Step::next;
}

PCDHeaderParser::Step PCDHeaderParser::takeTypes() {
  if (!sizesGiven) return fail("TYPE of FIELDS specified before SIZE in header!");
  if (words.size() - 1 != cloud.fields.size()) {
    return fail(
        "The number of elements in <TYPE> differs than the number of elements in <FIELDS>!");
  }
  for (std::size_t i = 0; i < cloud.fields.size(); ++i) {
    // The letter alone does not fix the type, so the size kept from takeSizes goes with it. Words
    // are never empty, so front() is valid.
    cloud.fields[i].datatype = typeFromHeader(sizes[i], words[i + 1].front());
  }
  typesGiven = true;
  return Step::next;
}

// Lays the fields out again with their counts: sizes 4 4 with counts 3 1 give offsets 0 and 12 and
// a point size of 16.
PCDHeaderParser::Step PCDHeaderParser::takeCounts() {
  if (!sizesGiven || !typesGiven) {
    return fail("COUNT of FIELDS specified before SIZE or TYPE in header!");
  }
  if (words.size() - 1 != cloud.fields.size()) {
    return fail(
        "The number of elements in <COUNT> differs than the number of elements in <FIELDS>!");
  }
  std::int64_t offset = 0;
  for (std::size_t i = 0; i < cloud.fields.size(); ++i) {
    cloud.fields[i].offset = static_cast<std::uint32_t>(offset);
    std::int32_t count = numberOrZero<std::int32_t>(words[i + 1]);
    if (count < 1) {
      logWarning(std::string(headerPrefix) + "Invalid COUNT value specified (" +
                 std::to_string(count) +
                 ", should be larger than 0). This field will be removed.\n");
      // The field adds no bytes but stays in the list until finish, so that fields, sizes and
      // words keep matching by index.
      count = 0;
    }
    cloud.fields[i].count = static_cast<std::uint32_t>(count);
    offset += std::int64_t{count} * sizes[i];
  }
  cloud.point_step = static_cast<std::uint32_t>(offset);
  return Step::next;
}

// Unlike the values read with numberOrZero, an unreadable dimension is an error; a written 0 is
// accepted and left to finish.
PCDHeaderParser::Step PCDHeaderParser::takeDimension(bool width) {
  const std::optional<std::uint32_t> value =
      words.size() > 1 ? leadingNumber<std::uint32_t>(words[1]) : std::nullopt;
  if (!value) {
    return fail(width ? "Invalid WIDTH value specified." : "Invalid HEIGHT value specified.");
  }
  if (width) {
    cloud.width = *value;
    widthGiven = true;
    if (cloud.point_step != 0) cloud.row_step = cloud.point_step * cloud.width;
  } else {
    cloud.height = *value;
    heightGiven = true;
  }
  return Step::next;
}

// Needs the keyword plus seven values. The quaternion constructor takes w first, which is the
// order of the line.
PCDHeaderParser::Step PCDHeaderParser::takeViewpoint() {
  version = 1;
  if (words.size() < 8) {
    return fail(
        "Not enough number of elements in <VIEWPOINT>! Need 7 values (tx ty tz qw qx qy qz).");
  }
  origin = Eigen::Vector4f(numberOrZero<float>(words[1]), numberOrZero<float>(words[2]),
                           numberOrZero<float>(words[3]), 0.0f);
  orientation = Eigen::Quaternionf(numberOrZero<float>(words[4]), numberOrZero<float>(words[5]),
                                   numberOrZero<float>(words[6]), numberOrZero<float>(words[7]));
  return Step::next;
}

PCDHeaderParser::Step PCDHeaderParser::takePoints() {
  if (cloud.point_step == 0) return fail("Number of POINTS specified before COUNT in header!");
  // A missing or unreadable number counts as 0, which finish warns about and then compares with
  // the dimensions.
  points = words.size() > 1 ? numberOrZero<std::uint64_t>(words[1]) : 0;
  return Step::next;
}

PCDHeaderParser::Step PCDHeaderParser::takeData(std::uint64_t endPosition) {
  dataPosition = endPosition;
  if (words.size() < 2) {
    return fail("DATA given without an encoding (ascii, binary or binary_compressed)!");
  }
  // Tested before "binary", which is a prefix of this word and would match it too. Other words
  // leave encoding unchanged.
  if (startsWith(words[1], "binary_compressed")) {
    encoding = 2;
  } else if (startsWith(words[1], "binary")) {
    // With encoding still 0 the parser asks for the next line; a body line that starts with a
    // number matches no keyword and ends the header there.
    encoding = 1;
  }
  // Binary bodies are no text: reading their bytes as header lines could only misread them.
  return encoding == 0 ? Step::next : Step::end;
}

bool PCDHeaderParser::finish() {
  // The point size already leaves these fields out, so the other offsets stay right. From here on
  // sizes no longer matches fields by index.
  std::erase_if(cloud.fields, [](const pcl::PCLPointField& field) { return field.count == 0; });

  if (points == 0) logWarning(std::string(headerPrefix) + "number of points is zero.\n");

  // With neither dimension given the cloud becomes one row: POINTS 500 gives width 500 and, below,
  // height 1.
  if (!widthGiven && !heightGiven) {
    cloud.width = static_cast<std::uint32_t>(points);
    cloud.row_step = static_cast<std::uint32_t>(points * cloud.point_step);
  }
  if (!heightGiven) {
    cloud.height = 1;
    logWarning(std::string(headerPrefix) + "no HEIGHT given, setting to 1 (unorganized).\n");
    // Reached with a WIDTH of 0 and no HEIGHT; a non-zero WIDTH is kept and must equal the point
    // count below.
    if (cloud.width == 0) cloud.width = static_cast<std::uint32_t>(points);
  } else if (cloud.width == 0 && points != 0) {
    logError(std::string(headerPrefix) + "HEIGHT given (" + std::to_string(cloud.height) +
             ") but no WIDTH!\n");
    return false;
  }

  // In 64 bits: a product that only matches after 32-bit wrap-around is a corrupted header.
  if (std::uint64_t{cloud.width} * cloud.height != points) {
    logError(std::string(headerPrefix) + "HEIGHT (" + std::to_string(cloud.height) + ") x WIDTH (" +
             std::to_string(cloud.width) + ") != number of points (" + std::to_string(points) +
             ")\n");
    return false;
  }
  return true;
}

}  // namespace pcl::ovio
