#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "SearchSlot.h"

namespace ravlo {

// The manager's out-of-core searcher as the window sees it: the display slots it draws, the
// render-cache budget and the cache folder. The searching itself lives in the subclass.
class CRavloSearcher {
 public:
  static constexpr std::size_t slotCount = 36;
  static constexpr std::uint64_t defaultRenderCacheBytes = 64ull << 20;

  CRavloSearcher();
  virtual ~CRavloSearcher();
  CRavloSearcher(const CRavloSearcher&) = delete;
  CRavloSearcher& operator=(const CRavloSearcher&) = delete;

  // Prepares "oocCache" below the cache root and empties it; false when that fails.
  [[nodiscard]] virtual bool SetCachePath(const std::string& root) = 0;

  std::vector<std::unique_ptr<SearchSlot>> m_vecSlots;
  // 64 bits: megabytes from 2048 up overflow a signed 32-bit byte count.
  std::atomic<std::uint64_t> m_nRenderCacheBytes{defaultRenderCacheBytes};
  std::mutex m_mtxResult;
};

}  // namespace ravlo
