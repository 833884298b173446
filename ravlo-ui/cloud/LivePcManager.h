#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <stop_token>
#include <thread>

#include "BlockSearcher.h"
#include "PcManager.h"
#include "SerialWorkQueue.h"

namespace ravlo {

// The manager of a running window: a sliding window of the newest clouds (cut every 32
// clouds in full-cloud mode, every 10 in partial mode), the thinned global cloud of what slid
// out, and the searcher fed with those points. Runs the feed, view-search and file-query
// threads and a merge queue; destruction stops and joins all of them.
class LivePcManager final : public PcManager {
 public:
  static constexpr std::uint32_t fullWindowSize = 32;
  static constexpr std::uint32_t partialWindowSize = 10;

  LivePcManager();
  // With a searcher of the caller's making; the manager owns it.
  explicit LivePcManager(std::unique_ptr<BlockSearcher> searcher);
  ~LivePcManager() override;

  void SetWorkMode(int mode) override;
  void ResetClouds(bool bWait) override;
  void ProcessRecvCloud(CloudPtr cloud) override;
  void UpdateCameraFocus(const std::array<float, 3>& eye, const std::array<float, 4>& target,
                         double fovY, float aspect) override;
  [[nodiscard]] bool SetQueryView(bool changed, const std::array<double, 3>& eye,
                                  const std::array<double, 16>& mvp) override;

  [[nodiscard]] BlockSearcher& blockSearcher() { return blocks; }
  // Returns once the merges and clears queued so far have run.
  void drainMerges() { merges.drain(); }

  [[nodiscard]] std::size_t recentSize();
  [[nodiscard]] std::size_t searchInputSize();
  [[nodiscard]] bool isViewSearchRequested() const { return m_bViewSearchRequested; }
  [[nodiscard]] bool isQueryRequested() const { return m_bQueryRequested; }

 private:
  void resetClouds(bool bWait);
  void MergeCutCloud(const CloudPtr& cutCloud, std::uint64_t generation);
  void clearSearcher();
  void ThreadFeedSearcher(const std::stop_token& stop);
  void ThreadViewSearch(const std::stop_token& stop);
  void ThreadOocQuery(const std::stop_token& stop);
  // One work item of each thread: a hand-over, a view search, a file query.
  void feedSearcher();
  void searchView();
  void queryFiles();
  // False once stop is requested.
  [[nodiscard]] bool pause(const std::stop_token& stop);

  BlockSearcher& blocks;
  std::atomic<bool> m_bFullCloud{true};
  std::atomic<std::uint32_t> m_nWindowSize{fullWindowSize};
  // Bumped by every reset; merges and feeds of an older generation are dropped.
  std::atomic<std::uint64_t> generation{0};

  // Under m_mtxTmp with the window clouds.
  std::uint32_t m_nCutPoints = 0;
  std::uint32_t m_nRecvCount = 0;
  CloudPtr m_pRecentCloud = makeCloud();
  // Under m_mtxGlobal.
  std::uint32_t m_nMergeCount = 0;

  std::mutex m_mtxSearchInput;
  CloudPtr m_pSearchInputCloud = makeCloud();
  // Keeps a feed and a clear of the searcher apart.
  std::mutex feedMutex;

  std::mutex focusMutex;
  std::array<float, 4> m_viewCenter{0.0f, 0.0f, 0.0f, 1.0f};
  float m_fVisualWidth = -100.0f;
  float m_fVisualHeight = -100.0f;
  float m_fFocalDistance = 10.0f;
  std::atomic<bool> m_bViewSearchRequested{false};

  std::mutex m_mtxView;
  std::atomic<bool> m_bQueryRequested{false};
  std::array<double, 3> m_eye{};
  std::array<double, 16> m_mvp{};

  std::mutex pauseMutex;
  std::condition_variable_any pauseSignal;

  // Declared last: destroyed first, so no job or thread sees a destroyed field.
  SerialWorkQueue merges;
  std::jthread m_pThreadFeed;
  std::jthread m_pThreadViewSearch;
  std::jthread m_pThreadOocQuery;
};

}  // namespace ravlo
