#include "slam/helper/LiveBufferAllocator.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace veyrun {

void keepLiveBuffersMapped() {
#if defined(__GLIBC__)
  // glibc raises these itself after a large block is freed, up to 32 MiB and twice that;
  // a run of small clouds never frees one, so it kept trimming at its 128 KiB start.
  constexpr int mapThreshold = 32 << 20;
  (void)mallopt(M_MMAP_THRESHOLD, mapThreshold);
  (void)mallopt(M_TRIM_THRESHOLD, 2 * mapThreshold);
#endif
}

}  // namespace veyrun
