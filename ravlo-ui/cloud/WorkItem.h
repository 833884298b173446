#pragma once

#include <exception>
#include <string>
#include <string_view>
#include <utility>

#include "../app/ViewerLog.h"

namespace ravlo {

// One log line for a work item that threw; never throws itself.
inline void logWorkItemFailure(std::string_view what, const char* reason) noexcept {
  try {
    logLine(std::string(what) + " failed: " + reason);
  } catch (...) {
    // Out of memory even for the line: the item is lost without a word, the thread goes on.
  }
}

// Runs one work item of a long-lived thread. An exception ends only that item, with one log
// line naming it; the thread goes on with its next item.
template <class Work>
void runWorkItem(std::string_view what, Work&& work) noexcept {
  try {
    std::forward<Work>(work)();
  } catch (const std::exception& error) {
    logWorkItemFailure(what, error.what());
  } catch (...) {
    logWorkItemFailure(what, "unknown exception");
  }
}

}  // namespace ravlo
