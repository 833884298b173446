#pragma once

#include <cstdlib>

namespace veyrun::fuzz {

// A property the product promises; a broken one is a finding, so it aborts like a crash.
inline void check(bool holds) {
  if (!holds) std::abort();
}

}  // namespace veyrun::fuzz
