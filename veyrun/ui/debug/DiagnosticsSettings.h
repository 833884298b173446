#pragma once

#include "app/TextPreference.h"

namespace veyrun {

// The scanners' factory access-point password, which the service shortcuts use for a scanner
// they make up. Never logged.
inline constexpr TextPreference scannerApPasswordPreference{"Slam.defaultApPassword", "90817263"};

}  // namespace veyrun
