/*
 * Hands the searcher to the manager, which owns it until destruction.
 */
#include "PcManager.h"

namespace ravlo {

PcManager::PcManager(std::unique_ptr<CRavloSearcher> searcher) : m_pSearcher(std::move(searcher)) {}

PcManager::~PcManager() = default;

}  // namespace ravlo
