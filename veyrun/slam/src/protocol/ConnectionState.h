#pragma once

#include <QString>

namespace veyrun {

// The state of a JSON-RPC link.
enum class ConnectionState { connecting, connected, disconnected };

// "ConnectionState." followed by the value's name.
[[nodiscard]] QString connectionStateText(ConnectionState state);

}  // namespace veyrun
