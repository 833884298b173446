#pragma once

#include <QString>

namespace veyrun {

// What a validation of the current Wi-Fi found.
enum class SlamConnectState {
  checking,         // another validation is running
  disconnect,       // the Wi-Fi is no scanner's
  error,            // no device could be made current
  connectNotAdded,  // the Wi-Fi's scanner was taken as a new device
  connectLocal,     // a stored device was found for the Wi-Fi
};

// "SlamConnectState." followed by the value's name.
[[nodiscard]] inline QString slamConnectStateText(SlamConnectState state) {
  switch (state) {
    case SlamConnectState::checking:
      return QStringLiteral("SlamConnectState.checking");
    case SlamConnectState::disconnect:
      return QStringLiteral("SlamConnectState.disconnect");
    case SlamConnectState::error:
      return QStringLiteral("SlamConnectState.error");
    case SlamConnectState::connectNotAdded:
      return QStringLiteral("SlamConnectState.connectNotAdded");
    case SlamConnectState::connectLocal:
      return QStringLiteral("SlamConnectState.connectLocal");
  }
  return QStringLiteral("SlamConnectState.error");
}

}  // namespace veyrun
