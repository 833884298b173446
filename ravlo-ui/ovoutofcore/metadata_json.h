#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include <cjson/cJSON.h>

namespace pcl::ovoutofcore {

struct JsonDeleter {
  void operator()(cJSON* item) const { cJSON_Delete(item); }
};
using JsonPtr = std::unique_ptr<cJSON, JsonDeleter>;

// A number as the metadata files write it: an integer ("%d") when it is one within 32 bits, else a
// whole number without fraction ("%.0f"), else 16 significant digits ("%.16g"); always with a
// decimal point, whatever the process locale. Infinities and NaN, which JSON cannot hold, are null.
[[nodiscard]] std::string formatJsonNumber(double value);

// A number item carrying formatJsonNumber's text; cJSON's own printer picks other forms.
[[nodiscard]] cJSON* createJsonNumber(double value);

// The formatted text of a JSON tree: one member per line indented by tabs, arrays on one line.
// Raises std::bad_alloc when cJSON runs out of memory, so no empty text is ever written.
[[nodiscard]] std::string printJson(const cJSON& root);

// The whole file as text; empty when it cannot be read.
[[nodiscard]] std::string readMetadataText(const std::filesystem::path& path);

// The value of a number item as a real; 0 for any other item.
[[nodiscard]] double jsonRealValue(const cJSON* item);

// A number truncated toward zero to 32 bits (saturating); 1 for true, 0 for any other item.
[[nodiscard]] int jsonIntegerValue(const cJSON* item);

// Replaces the file at path by text in one step. On failure logs an error line that starts with
// who and names the path, then raises PCLException with the same text.
void writeMetadataFile(const std::filesystem::path& path, const std::string& text,
                       const std::string& who);

}  // namespace pcl::ovoutofcore
