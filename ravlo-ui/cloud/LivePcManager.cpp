/*
 * Builds a live point cloud from received clouds and keeps a spatial searcher supplied with it.
 * Received points gather in a sliding window; when it is full, its older part is cut off and, in
 * full mode, merged through a queue into the global map and the search input, which a feed thread
 * hands on to the searcher. Two more threads wait for request flags raised by camera changes and
 * run view searches and file queries. Each group of shared data has its own mutex, and a
 * generation number, raised by every reset, lets work begun before the reset be recognised and
 * dropped.
 */
#include "LivePcManager.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <sstream>

#include <malloc.h>

#include "../app/ViewerLog.h"
#include "CloudThinning.h"
#include "WorkItem.h"

namespace ravlo {

namespace {

constexpr auto threadPeriod = std::chrono::milliseconds(100);
constexpr std::size_t unthinnedLimit = 5000;
constexpr std::size_t feedLimit = 10000;
constexpr std::uint32_t rethinEvery = 20;
constexpr float focusTolerance = 5.0f;
// A cloud of 8,192 points and more.
constexpr int ownMappingFrom = 256 * 1024;

// The result is one unorganised row, so width must follow the point count. It stays dense only
// while both clouds are.
void append(Cloud& to, const Cloud& from) {
  to.points.insert(to.points.end(), from.points.begin(), from.points.end());
  to.width = static_cast<std::uint32_t>(to.points.size());
  to.height = 1;
  to.is_dense = to.is_dense && from.is_dense;
}

void eraseFront(Cloud& cloud, std::size_t count) {
  count = std::min(count, cloud.points.size());
  cloud.points.erase(cloud.points.begin(),
                     cloud.points.begin() + static_cast<std::ptrdiff_t>(count));
  cloud.width = static_cast<std::uint32_t>(cloud.points.size());
}

// Point buffers are made and freed by many short-lived threads (cut merges, insertions, search
// and query pools, the display set). Left alone, the allocator raises its mapping threshold to
// the largest buffer freed, so later buffers land in the threads' arenas, which keep the pages;
// a fixed threshold gives each large buffer its own mapping, returned when it is freed.
void keepLargeBuffersMapped() {
  (void)mallopt(M_MMAP_THRESHOLD, ownMappingFrom);
}

void resetCloud(Cloud& cloud) {
  emptyCloud(cloud);
  cloud.height = 1;
  cloud.is_dense = true;
}

}  // namespace

LivePcManager::LivePcManager() : LivePcManager(std::make_unique<BlockSearcher>()) {}

// The downcast holds because this constructor accepts nothing but a BlockSearcher, which the base
// class then owns; blocks is a typed reference to that same object.
LivePcManager::LivePcManager(std::unique_ptr<BlockSearcher> searcher)
    : PcManager(std::move(searcher)), blocks(static_cast<BlockSearcher&>(this->searcher())) {
  keepLargeBuffersMapped();
  const std::size_t room = static_cast<std::size_t>(fullWindowSize) * 20000;
  m_pRecentCloud->points.reserve(room);
  m_pTmpCloud->points.reserve(room);
  m_pThreadFeed = std::jthread([this](std::stop_token stop) { ThreadFeedSearcher(stop); });
  m_pThreadViewSearch = std::jthread([this](std::stop_token stop) { ThreadViewSearch(stop); });
  m_pThreadOocQuery = std::jthread([this](std::stop_token stop) { ThreadOocQuery(stop); });
  m_bFullCloud = true;
  resetClouds(true);
  m_nWindowSize = fullWindowSize;
}

LivePcManager::~LivePcManager() {
  // All three threads are asked to stop before the first join, so they wind down together instead
  // of one after another.
  m_pThreadFeed.request_stop();
  m_pThreadViewSearch.request_stop();
  m_pThreadOocQuery.request_stop();
  m_pThreadFeed.join();
  m_pThreadViewSearch.join();
  m_pThreadOocQuery.join();
  merges.drain();
  // Clears the searcher on this thread, since the merge queue has just been drained.
  resetClouds(true);
}

// Mode 0 merges cuts into the map and uses the full window; any other value drops the cut points
// and uses the partial window.
void LivePcManager::SetWorkMode(int mode) {
  m_bFullCloud = mode == 0;
  // The caller is the UI or the window thread: the searcher's clear waits for a running search,
  // so it goes to the merge queue, ahead of every merge of the new mode.
  resetClouds(false);
  m_nWindowSize = mode == 0 ? fullWindowSize : partialWindowSize;
}

void LivePcManager::ResetClouds(bool bWait) {
  resetClouds(bWait);
}

void LivePcManager::resetClouds(bool bWait) {
  // Must come before the clearing. A merge compares its number under the same lock that guards the
  // cloud: it either sees the new number and gives up, or has appended already and is wiped below.
  // Raised last, it would let old points in after the clearing.
  ++generation;
  {
    const std::lock_guard lock(m_mtxGlobal);
    resetCloud(*m_pGlobalCloud);
    m_nMergeCount = 0;
    // Inverted bounds, so that the first merged point sets both ends: x = 3 gives min(9999, 3) = 3
    // and max(-9999, 3) = 3.
    m_ptMin = Point{9999.0f, 9999.0f, 9999.0f, 0, 0, 0, 255};
    m_ptMax = Point{-9999.0f, -9999.0f, -9999.0f, 0, 0, 0, 255};
  }
  m_bGlobalDirty = true;
  {
    const std::lock_guard lock(m_mtxTmp);
    resetCloud(*m_pRecentCloud);
    resetCloud(*m_pTmpCloud);
    m_nCutPoints = 0;
    m_nRecvCount = 0;
  }
  m_bTmpDirty = true;
  {
    const std::lock_guard lock(m_mtxSearchInput);
    resetCloud(*m_pSearchInputCloud);
  }
  if (bWait) {
    clearSearcher();
  } else {
    merges.post([this] { clearSearcher(); });
  }
}

// Shares feedMutex with feedSearcher, whose generation check and AddCloud form one step under it.
// A batch taken before a reset is thus either added before this clear or refused.
void LivePcManager::clearSearcher() {
  const std::lock_guard lock(feedMutex);
  blocks.ClearAll();
}

void LivePcManager::ProcessRecvCloud(CloudPtr cloud) {
  if (!cloud || cloud->points.empty()) {
    return;
  }
  const std::size_t n = cloud->points.size();
  // The sampling size grows with the cloud: 20000 points give 0.2. This thinned copy goes to the
  // temporary cloud, while the recent cloud receives every point.
  const CloudPtr thinned =
      n <= unthinnedLimit
          ? cloud
          : uniformSample(cloud, static_cast<float>(static_cast<double>(n) / 100000.0));
  CloudPtr cutCloud;
  std::uint64_t cutGeneration = 0;
  {
    const std::lock_guard lock(m_mtxTmp);
    append(*m_pTmpCloud, *thinned);
    append(*m_pRecentCloud, *cloud);
    ++m_nRecvCount;
    const std::uint32_t window = m_nWindowSize;
    // The first cut waits for two windows of clouds, later ones for one more window each, so about
    // one window stays behind after a cut.
    const std::uint32_t target = m_nCutPoints != 0 ? window : 2 * window;
    if (m_nRecvCount >= target) {
      const auto recent = static_cast<std::uint32_t>(m_pRecentCloud->points.size());
      std::uint32_t cut = 0;
      if (m_nCutPoints == 0) {
        cut = recent / 2;
        m_nCutPoints = cut;
      } else {
        // Cuts what the last cut left behind and remembers the size of what came since. Say the
        // first two windows hold 1000 points: 500 are cut and 500 stay. The next window adds 600,
        // making 1100; 500 are cut again and the 600 new ones become the next cut.
        cut = std::min(m_nCutPoints, recent);
        m_nCutPoints = recent - cut;
      }
      if (m_bFullCloud) {
        cutCloud = makeCloud();
        cutCloud->points.assign(m_pRecentCloud->points.begin(),
                                m_pRecentCloud->points.begin() + cut);
        cutCloud->width = cut;
        cutCloud->height = 1;
        // Received clouds may hold points without a position.
        cutCloud->is_dense = false;
        // Read under the lock that guards the copied points, so a reset starting after this makes
        // MergeCutCloud discard them.
        cutGeneration = generation;
      }
      eraseFront(*m_pRecentCloud, cut);
      // The thinned cloud has its own point count, so it loses half of its points rather than the
      // cut's number.
      eraseFront(*m_pTmpCloud, m_pTmpCloud->points.size() / 2);
      m_nRecvCount = 0;
    }
  }
  m_bTmpDirty = true;
  if (cutCloud) {
    merges.post([this, cutCloud, cutGeneration] { MergeCutCloud(cutCloud, cutGeneration); });
  }
}

// Thins in two stages, first for the search input and then, from that result, for the global map.
// Sampling and bounds are worked out before any lock is taken.
void LivePcManager::MergeCutCloud(const CloudPtr& cutCloud, std::uint64_t cutGeneration) {
  const float global = m_fGlobalResolution;
  const CloudPtr s1 = uniformSample(cutCloud, m_fSearchResolution);
  const CloudPtr s2 = uniformSample(s1, global);
  std::array<float, 3> low{9999.0f, 9999.0f, 9999.0f};
  std::array<float, 3> high{-9999.0f, -9999.0f, -9999.0f};
  for (const Point& p : s2->points) {
    // An infinite coordinate would otherwise stay in the bounds until the next reset. If every
    // point is skipped, low and high keep their inverted start values and leave the bounds
    // unchanged.
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) {
      continue;
    }
    low = {std::min(low[0], p.x), std::min(low[1], p.y), std::min(low[2], p.z)};
    high = {std::max(high[0], p.x), std::max(high[1], p.y), std::max(high[2], p.z)};
  }
  {
    const std::lock_guard lock(m_mtxSearchInput);
    if (cutGeneration != generation) {
      return;
    }
    append(*m_pSearchInputCloud, *s1);
  }
  {
    const std::lock_guard lock(m_mtxGlobal);
    // Checked again because a reset may have come between the two locks.
    if (cutGeneration != generation) {
      return;
    }
    m_ptMin.x = std::min(m_ptMin.x, low[0]);
    m_ptMin.y = std::min(m_ptMin.y, low[1]);
    m_ptMin.z = std::min(m_ptMin.z, low[2]);
    m_ptMax.x = std::max(m_ptMax.x, high[0]);
    m_ptMax.y = std::max(m_ptMax.y, high[1]);
    m_ptMax.z = std::max(m_ptMax.z, high[2]);
    append(*m_pGlobalCloud, *s2);
    // Merges append without regard to points already in the map, so every twentieth one samples
    // the whole map again, at half the global size. This puts a new cloud object behind the
    // pointer.
    if (++m_nMergeCount >= rethinEvery) {
      m_nMergeCount = 0;
      m_pGlobalCloud = uniformSample(m_pGlobalCloud, global * 0.5f);
    }
  }
  m_bGlobalDirty = true;
}

void LivePcManager::UpdateCameraFocus(const std::array<float, 3>& eye,
                                      const std::array<float, 4>& target, double fovY,
                                      float aspect) {
  const float dx = target[0] - eye[0];
  const float dy = target[1] - eye[1];
  const float dz = target[2] - eye[2];
  const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
  // Height of the view at the target's distance, plus a margin of 20. With fovY of pi/2 and d = 50
  // this is 2 * 1 * 50 + 20 = 120.
  const auto vs = static_cast<float>(2.0 * std::tan(fovY * 0.5) * d + 20.0);
  const std::lock_guard lock(focusMutex);
  m_fFocalDistance = d;
  const float cx = target[0] - m_viewCenter[0];
  const float cy = target[1] - m_viewCenter[1];
  const float cz = target[2] - m_viewCenter[2];
  const float moved = std::sqrt(cx * cx + cy * cy + cz * cz);
  // Compares with the last accepted focus, not the last call, so small moves add up until they
  // pass the tolerance. The negated form makes NaN count as no change.
  if (!(moved > focusTolerance) && !(std::fabs(m_fVisualHeight - vs) > focusTolerance)) {
    return;
  }
  std::ostringstream line;
  line << "camera focal distance = " << d << ",visual size = " << vs
       << ", visual w,h =" << m_fVisualWidth << ", " << m_fVisualHeight;
  logLine(line.str());
  m_viewCenter = target;
  m_fVisualHeight = vs;
  m_fVisualWidth = vs * aspect;
  m_bViewSearchRequested = true;
  m_bQueryRequested = true;
}

// Does not wait for the query thread: if the lock is taken, nothing is stored, not even the
// change, and false tells the caller to pass the view again.
bool LivePcManager::SetQueryView(bool changed, const std::array<double, 3>& eye,
                                 const std::array<double, 16>& mvp) {
  const std::unique_lock lock(m_mtxView, std::try_to_lock);
  if (!lock.owns_lock()) {
    return false;
  }
  // Only raised here: a focus change's request stays until the query thread takes it.
  if (changed) {
    m_bQueryRequested = true;
  }
  m_eye = eye;
  m_mvp = mvp;
  return true;
}

std::size_t LivePcManager::recentSize() {
  const std::lock_guard lock(m_mtxTmp);
  return m_pRecentCloud->points.size();
}

std::size_t LivePcManager::searchInputSize() {
  const std::lock_guard lock(m_mtxSearchInput);
  return m_pSearchInputCloud->points.size();
}

bool LivePcManager::pause(const std::stop_token& stop) {
  std::unique_lock lock(pauseMutex);
  // The predicate stays false, so a stray wake-up does not shorten the period; a stop request ends
  // the wait at once.
  pauseSignal.wait_for(lock, stop, threadPeriod, [] { return false; });
  return !stop.stop_requested();
}

void LivePcManager::ThreadFeedSearcher(const std::stop_token& stop) {
  do {
    runWorkItem("ThreadFeedSearcher pass", [this] { feedSearcher(); });
  } while (pause(stop));
}

void LivePcManager::feedSearcher() {
  CloudPtr taken;
  std::uint64_t takenGeneration = 0;
  {
    const std::lock_guard lock(m_mtxSearchInput);
    // Batches of up to 10000 points stay for a later pass. Swapping the pointer keeps the lock
    // short, and merges go on filling the new cloud.
    if (m_pSearchInputCloud->points.size() > feedLimit) {
      taken = std::exchange(m_pSearchInputCloud, makeCloud());
      takenGeneration = generation;
    }
  }
  if (taken) {
    const std::lock_guard lock(feedMutex);
    if (takenGeneration == generation) {
      blocks.AddCloud(taken);
    }
  }
}

void LivePcManager::ThreadViewSearch(const std::stop_token& stop) {
  while (pause(stop)) {
    // The order matters: while a search runs, the request is not consumed and waits for a later
    // pass.
    if (blocks.isSearching() || !m_bViewSearchRequested.exchange(false)) {
      continue;
    }
    runWorkItem("ThreadViewSearch search", [this] { searchView(); });
  }
}

void LivePcManager::searchView() {
  std::array<float, 4> center;
  float size = 0.0f;
  {
    const std::lock_guard lock(focusMutex);
    center = m_viewCenter;
    size = std::max(m_fVisualHeight, m_fVisualWidth);
    blocks.m_fFocalDistance = m_fFocalDistance;
  }
  const float resolution = m_fSearchResolution;
  blocks.m_fSearchResolution = resolution;
  // A finer resolution gets the higher threshold: 0.1 gives 4000000, while 0.15 itself gives
  // 2000000.
  blocks.m_nBuildThreshold = resolution < 0.15f ? 4000000u : 2000000u;
  (void)blocks.Search(center, size);
}

void LivePcManager::ThreadOocQuery(const std::stop_token& stop) {
  while (pause(stop)) {
    if (blocks.isQuerying() || !m_bQueryRequested) {
      continue;
    }
    runWorkItem("ThreadOocQuery query", [this] { queryFiles(); });
  }
}

void LivePcManager::queryFiles() {
  std::array<double, 3> eye;
  std::array<double, 16> mvp;
  {
    const std::lock_guard lock(m_mtxView);
    // Cleared in the same locked step that copies the view. A view stored later by SetQueryView
    // with a change raises the flag again and gets its own query.
    m_bQueryRequested = false;
    eye = m_eye;
    mvp = m_mvp;
  }
  // A request raised during the query makes this result outdated, so it is not announced and the
  // next pass queries again.
  if (blocks.QueryFiles(eye, mvp, m_mapOocFiles) && !m_bQueryRequested) {
    std::size_t count = 0;
    {
      const std::lock_guard lock(blocks.m_mtxResult);
      count = m_mapOocFiles.size();
    }
    m_bOocResultReady = true;
    logLine("ooc search finished, got " + std::to_string(count) + " files");
  }
}

}  // namespace ravlo
