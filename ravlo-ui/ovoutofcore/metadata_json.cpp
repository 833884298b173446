/*
 * Converts metadata values to JSON text and back, and moves that text to and from disk. Numbers
 * are formatted here rather than by cJSON, and the value getters fall back to 0 instead of failing
 * on an absent or mistyped item.
 */
#include "ovoutofcore/metadata_json.h"

#include <cfloat>
#include <charconv>
#include <climits>
#include <cmath>
#include <fstream>
#include <iterator>
#include <new>
#include <sstream>

#include "ovoutofcore/outofcore_error.h"
#include "pcd/ConsoleLog.h"
#include "pcd/FileReplace.h"

namespace pcl::ovoutofcore {

std::string formatJsonNumber(double value) {
  if (!std::isfinite(value)) return "null";
  // 309 digits for the largest whole double, plus sign.
  char text[400];
  std::to_chars_result written{};
  // The range test comes first because casting a double outside int is undefined. The tolerance
  // turns 3.0 into "3" and 1e-17 into "0"; 3e9 fails the range and is printed by the next branch
  // as "3000000000".
  if (value >= INT_MIN && value <= INT_MAX && std::fabs(value - std::trunc(value)) <= DBL_EPSILON) {
    written = std::to_chars(text, text + sizeof text, static_cast<int>(value));
  } else if (std::fabs(std::floor(value) - value) <= DBL_EPSILON) {
    written = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 0);
  } else {
    written = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 16);
  }
  return std::string(text, written.ptr);
}

cJSON* createJsonNumber(double value) {
  // cJSON copies the text, so the temporary string may die here. The item is raw, not a number:
  // jsonRealValue would give 0 for it.
  return cJSON_CreateRaw(formatJsonNumber(value).c_str());
}

std::string printJson(const cJSON& root) {
  char* printed = cJSON_Print(&root);
  if (!printed) throw std::bad_alloc();
  std::string text(printed);
  cJSON_free(printed);
  return text;
}

std::string readMetadataText(const std::filesystem::path& path) {
  std::ifstream stream(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
}

double jsonRealValue(const cJSON* item) {
  return cJSON_IsNumber(item) ? item->valuedouble : 0.0;
}

int jsonIntegerValue(const cJSON* item) {
  if (cJSON_IsTrue(item)) return 1;
  if (!cJSON_IsNumber(item)) return 0;
  const double value = item->valuedouble;
  if (std::isnan(value)) return 0;
  // Clamping before the cast keeps it defined: 3e9 gives INT_MAX, while -2.7 passes through and
  // becomes -2.
  if (value >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (value <= static_cast<double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(value);
}

void writeMetadataFile(const std::filesystem::path& path, const std::string& text,
                       const std::string& who) {
  const auto written = pcl::ovio::replaceFileContent(path.string(), text);
  if (written) return;
  const std::string message =
      who + " Could not write " + path.string() + ": " + written.error().text() + "\n";
  pcl::ovio::logError(message);
  throwOutofcoreException(message);
}

}  // namespace pcl::ovoutofcore
