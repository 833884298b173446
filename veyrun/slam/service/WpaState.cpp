/*
 * Reads and writes state names from one table, so both directions share the same spelling.
 */
#include "slam/service/WpaState.h"

#include <array>
#include <utility>

namespace veyrun {
namespace {

// A new state needs a row and a larger size here; without a row it is not recognised and its text
// is empty.
constexpr std::array<std::pair<WpaState, const char*>, 6> stateNames{{
    {WpaState::DISCONNECTED, "DISCONNECTED"},
    {WpaState::INTERFACE_DISABLED, "INTERFACE_DISABLED"},
    {WpaState::INACTIVE, "INACTIVE"},
    {WpaState::SCANNING, "SCANNING"},
    {WpaState::COMPLETED, "COMPLETED"},
    {WpaState::UNKNOWN, "UNKNOWN"},
}};

}  // namespace

WpaState wpaStateParse(const QString& text) {
  for (const auto& [state, name] : stateNames) {
    // UNKNOWN is no match of its own; its word ends at the fallback below.
    if (state != WpaState::UNKNOWN && text == QLatin1String(name)) return state;
  }
  return WpaState::UNKNOWN;
}

QString wpaStateText(WpaState state) {
  for (const auto& [value, name] : stateNames) {
    if (value == state) return QStringLiteral("WpaState.") + QLatin1String(name);
  }
  return {};
}

}  // namespace veyrun
