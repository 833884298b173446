#pragma once

namespace veyrun {

// The app's object stores; `Local` is the project store "default.realm".
enum class DatabaseType { Local };

}  // namespace veyrun
