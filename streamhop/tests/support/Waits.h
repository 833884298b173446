#pragma once

#include <chrono>
#include <functional>

#include "TimeFactor.h"

namespace streamhop::test {

using veyrun_test::scaled;
using veyrun_test::scaledMs;

// One place for the limits of every bounded wait in the relay's tests, on the suite's time
// factor.
inline const std::chrono::milliseconds shortWait = scaled(std::chrono::seconds(10));
inline const std::chrono::milliseconds longWait = scaled(std::chrono::seconds(60));

// Polls pred until it holds or the limit passes; returns pred().
bool waitUntil(const std::function<bool()>& pred, std::chrono::milliseconds limit = shortWait);

}  // namespace streamhop::test
