#pragma once

#include <QString>

namespace streamhop {

// The calling thread's stack, one frame a line, innermost first; skip leaves out the
// innermost frames (the logger's own).
[[nodiscard]] QString captureStacktrace(int skip);

}  // namespace streamhop
