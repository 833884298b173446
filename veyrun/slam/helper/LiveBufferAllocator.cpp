#include "slam/helper/LiveBufferAllocator.h"

// Names the C library before it is asked for: __GLIBC__ comes from a C library header, and
// without one this file compiled to nothing wherever a unity build put it first.
#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace veyrun {

void keepFreedHeapTop() {
#if defined(__GLIBC__)
  // Room for the buffers of a few POSTs of 20,000-point clouds (about 1.6 MiB each) and no
  // more, as every thread's arena may keep this much.
  constexpr int keptBytes = 4 << 20;
  (void)mallopt(M_TRIM_THRESHOLD, keptBytes);
#endif
}

}  // namespace veyrun
