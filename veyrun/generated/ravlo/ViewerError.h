#pragma once

#include "utils/Result.h"

namespace veyrun {

enum class ViewerError {
  libraryMissing,  // the viewer library could not be loaded
  exportMissing,   // the library lacks the export an operation needs
  unknownValue,    // the library gave a number outside an enumeration
  notReady,        // the workers have not started (init not run or failed)
  windowOpen,      // a viewer window is already open
  windowFailed,    // opening the window failed
};

template <class T>
using ViewerResult = Result<T, ViewerError>;

}  // namespace veyrun
