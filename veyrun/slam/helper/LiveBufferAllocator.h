#pragma once

namespace veyrun {

// Lets the allocator keep a few MiB of freed heap at its top for the next use instead of handing
// it back to the kernel at every free: each cloud POST makes and drops several buffers of its
// body's size (the socket's, Qt's request parser's, the decoded payload), and with glibc's
// 128 KiB trim threshold their pages were given back after each request and faulted in again on
// the next. Only the trim threshold is set; when large blocks get a mapping of their own is left
// to the viewer, which fixes it for its point buffers. Process-wide: call once, early in main.
// A no-op on other C libraries.
void keepFreedHeapTop();

}  // namespace veyrun
