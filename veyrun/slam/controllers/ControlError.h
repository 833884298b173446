#pragma once

#include <QString>

#include "utils/Result.h"

namespace veyrun {

// Why a controller operation gave no answer. `detail` is the text the caller shows or logs:
// for requestFailed the scanner's message (or the catalogue's "no response" / "failed" text).
enum class ControlErrorCode {
  requestFailed,  // every attempt of a request failed with a failure text
  badRecord,      // an answer could not be read as its record
  noSdCard,       // the scanner refused to start or end work without its SD card
  unimplemented,  // the model does not offer the operation
  deviceGone,     // the controller was destroyed while the request ran
};

template <class T>
using ControlResult = Result<T, ControlErrorCode>;

[[nodiscard]] inline tl::unexpected<Error<ControlErrorCode>> controlFailure(ControlErrorCode code,
                                                                            QString detail) {
  return failure(code, std::move(detail));
}

}  // namespace veyrun
