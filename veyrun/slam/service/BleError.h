#pragma once

#include "utils/Result.h"

namespace veyrun {

// Why an operation of the BLE provisioning link failed. The detail names the operation and
// the platform's reason; it never holds a password.
enum class BleErrorCode {
  connectFailed,
  discoveryFailed,
  readFailed,
  writeFailed,
  notUtf8,        // the scanner's answer is not valid UTF-8
  textTooLong,    // a chunked answer went past the link's cap
  unsafeCommand,  // a value would change how the scanner splits the command; nothing was sent
};

template <class T>
using BleResult = Result<T, BleErrorCode>;

}  // namespace veyrun
