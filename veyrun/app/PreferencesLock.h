#pragma once

namespace veyrun {

// Removes the lock file a killed write of the platform's preference file left, unless a live
// process holds it. Run at start, before the preferences are opened.
void removeStalePreferencesLock();

}  // namespace veyrun
