#pragma once

namespace veyrun {

// Sets the process's allocator so that the buffers of live data are reused instead of being
// handed back to the kernel at every free: each cloud POST makes and drops several buffers of
// its body's size (the socket's, Qt's request parser's, the decoded payload), and with glibc's
// starting thresholds their pages were unmapped after each request and faulted in again on the
// next one. The thresholds are the ceilings glibc's own adjustment can reach, fixed from the
// start. Process-wide: call once, early in main. A no-op on other C libraries.
void keepLiveBuffersMapped();

}  // namespace veyrun
