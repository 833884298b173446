#pragma once

#include <glib.h>

namespace streamhop::fuzz {

// A GLib critical is a call the library refused, which our code should never make: it ends
// the run as a finding instead of scrolling past in the log.
inline void makeCriticalsFatal() {
  static const bool once = [] {
    g_log_set_always_fatal(static_cast<GLogLevelFlags>(G_LOG_FATAL_MASK | G_LOG_LEVEL_CRITICAL));
    return true;
  }();
  (void)once;
}

}  // namespace streamhop::fuzz
