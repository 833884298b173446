#pragma once

#include <chrono>
#include <functional>

namespace streamhop::test {

// One place for the limits of every bounded wait in the relay's tests.
inline constexpr std::chrono::milliseconds shortWait{3000};
inline constexpr std::chrono::milliseconds longWait{15000};

// Polls pred until it holds or the limit passes; returns pred().
bool waitUntil(const std::function<bool()>& pred, std::chrono::milliseconds limit = shortWait);

}  // namespace streamhop::test
