/*
 * Construction fills the slot list with slotCount separately allocated slots, none of them null.
 */
#include "CRavloSearcher.h"

namespace ravlo {

CRavloSearcher::CRavloSearcher() {
  m_vecSlots.reserve(slotCount);
  for (std::size_t i = 0; i < slotCount; ++i) {
    m_vecSlots.push_back(std::make_unique<SearchSlot>());
  }
}

CRavloSearcher::~CRavloSearcher() = default;

}  // namespace ravlo
