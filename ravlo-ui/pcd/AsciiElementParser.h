#pragma once

#include <cstdint>
#include <string_view>

namespace pcl::ovio {

// Converts one word of an ascii PCD body into an element of a known field type, written in the
// machine's byte order at element. A word is read as the field's type as far as it fits ("3.7"
// gives 3 for an integer field); one that does not fit at all goes through the C library's
// text-to-double conversion, out-of-range values saturating to the type's limits. "nan" in any case
// gives the type's NaN (0 or false for integers and booleans).
// Returns false when the element makes the cloud non-dense: NaN, infinity, or a NaN met by an
// integer field.
[[nodiscard]] bool parseAsciiElement(std::string_view word, std::uint8_t type,
                                     std::uint8_t* element);

}  // namespace pcl::ovio
