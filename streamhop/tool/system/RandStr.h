#pragma once

#include <QString>

namespace streamhop {

// length characters drawn with equal chance from a-z, A-Z, 0-9 (the system's random source).
[[nodiscard]] QString RandStr(int length);

}  // namespace streamhop
