#pragma once

#include <string_view>

namespace ravlo {

// The library's log: one line per message on standard output, no time or level.
void logLine(std::string_view message);

}  // namespace ravlo
