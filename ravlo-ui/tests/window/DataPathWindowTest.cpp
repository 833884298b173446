#include <gtest/gtest.h>

#include <sstream>
#include <thread>
#include <vector>

#include "ScannerPayloads.h"
#include "app/ViewerSeams.h"
#include "app/ViewerState.h"
#include "cloud/DataPath.h"
#include "include/ravlo_ui.h"
#include "support/StdoutCapture.h"
#include "support/WindowRunner.h"

namespace ravlo {
namespace {

using testing::StdoutCapture;
using testing::waitUntil;

// A window with the library's own manager, workers and recorder.
class DataPathWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    installDataPath();
    window = std::make_unique<testing::WindowRunner>();
    ASSERT_TRUE(window->isUp());
  }
  void TearDown() override {
    window.reset();
    setPcManagerFactory({});
    setViewerWorkersFactory({});
    setLasSaverFactory({});
  }

  // A 10 x 10 grid 5 apart: wider than both thinning radii, so every point survives them.
  static std::vector<std::uint8_t> gridPayload() {
    std::vector<veyrun::payloads::XyzPoint> points;
    for (int j = 0; j < 10; ++j) {
      for (int i = 0; i < 10; ++i) {
        points.push_back({static_cast<float>(i) * 5.0f, static_cast<float>(j) * 5.0f, 1.0f});
      }
    }
    return veyrun::payloads::rawCloud(points);
  }
  static std::size_t globalSize() {
    ViewerState& state = viewerState();
    const std::lock_guard managerLock(state.managerMutex);
    if (!state.manager) {
      return 0;
    }
    const std::lock_guard lock(state.manager->m_mtxGlobal);
    return state.manager->m_pGlobalCloud->points.size();
  }
  static std::array<float, 4> box() {
    ViewerState& state = viewerState();
    const std::lock_guard managerLock(state.managerMutex);
    const std::lock_guard lock(state.manager->m_mtxGlobal);
    return {state.manager->m_ptMin.x, state.manager->m_ptMin.y, state.manager->m_ptMax.x,
            state.manager->m_ptMax.y};
  }

  std::unique_ptr<testing::WindowRunner> window;
};

TEST_F(DataPathWindowTest, PushedCloudsReachTheGlobalCloudAndAClearEmptiesIt) {
  const auto payload = gridPayload();
  std::jthread pusher([&] {
    for (int k = 0; k < 64; ++k) {
      // The receive thread takes one cloud per 5 ms pass; pace so none is dropped.
      ASSERT_TRUE(apiPushCloudData(payload.data(), static_cast<std::int32_t>(payload.size())));
      std::this_thread::sleep_for(std::chrono::milliseconds(15));
    }
  });
  pusher.join();
  ASSERT_TRUE(waitUntil([] { return globalSize() > 0; }, std::chrono::seconds(5)));
  {
    ViewerState& state = viewerState();
    const std::lock_guard lock(state.curCloudMutex);
    ASSERT_FALSE(state.g_pCurCloud->points.empty());
    for (const auto& p : state.g_pCurCloud->points) {
      EXPECT_EQ(p.rgba, 0xFFFFFFFFu);
    }
  }
  EXPECT_EQ(box(), (std::array<float, 4>{0.0f, 0.0f, 45.0f, 45.0f}));
  StdoutCapture capture;
  apiResetGlobalView();
  EXPECT_NE(capture.stop().find(" 45 45 0 0\n"), std::string::npos);

  apiClearAllCloud();
  EXPECT_TRUE(waitUntil([] { return globalSize() == 0; }, std::chrono::seconds(5)));
  EXPECT_EQ(box(), (std::array<float, 4>{9999.0f, 9999.0f, -9999.0f, -9999.0f}));
}

TEST_F(DataPathWindowTest, ModeSwitchClearAndLasFromSeveralThreadsThenClose) {
  const auto payload = gridPayload();
  std::atomic<bool> stop{false};
  std::vector<std::jthread> threads;
  threads.emplace_back([&] {
    while (!stop) {
      (void)apiPushCloudData(payload.data(), static_cast<std::int32_t>(payload.size()));
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  });
  threads.emplace_back([&] {
    for (int i = 0; !stop; ++i) {
      apiSetWorkMode(static_cast<std::uint32_t>(i % 2));
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
  });
  threads.emplace_back([&] {
    while (!stop) {
      apiClearAllCloud();
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  });
  threads.emplace_back([&] {
    const std::string path = "/dev/null";
    for (int i = 0; !stop; ++i) {
      if (i % 2 == 0) {
        apiStartSaveLasData(path.c_str(), static_cast<std::int32_t>(path.size()));
      } else {
        apiStopSaveLasData();
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(700));
  window->close();
  stop = true;
  threads.clear();
  apiStopSaveLasData();
  EXPECT_FALSE(apiGetSavaLasDataState());
}

}  // namespace
}  // namespace ravlo
