// The desktop home page running the device home's state in place of its own start-up.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "BuildPath.h"
#include "HomePageWorld.h"
#include "ScannerEmulator.h"
#include "ui/home/HomeDesktopPageState.h"
#include "ui/home/HomePageBase.h"

namespace veyrun {
namespace {

// Records what the desktop page asks of the device home's state it runs.
class RecordingBase final : public HomePageBase {
 public:
  // Writes into the test's own list, so the records can still be read after the page and this
  // object are gone.
  explicit RecordingBase(std::vector<std::string>& calls) : calls(calls) {
    calls.push_back("made");
  }
  void initState(std::function<void()> startLiveView) override {
    calls.push_back("initState");
    // Runs the page's callback between two records, so anything the page triggers from it would
    // show up between them.
    startLiveView();
    calls.push_back("live view started");
  }
  void onVisible() override { calls.push_back("visible"); }
  void onInvisible() override { calls.push_back("invisible"); }
  void dispose() override { calls.push_back("dispose"); }

 private:
  std::vector<std::string>& calls;
};

TEST(HomeDesktopBaseTest, ThePageRunsTheDeviceHomesStartUpLifecycleAndDisposal) {
  QTemporaryDir dir;
  emulator::ScannerEmulator scanner{{.dataPorts = emulator::DataPortsConfig{0, 0, 0}}};
  ASSERT_TRUE(scanner.start());
  std::vector<std::string> calls;
  auto world = std::make_unique<test::HomePageWorld>(test::HomePageWorldConfig{
      .viewerLibrary = FAKE_RAVLO_UI_PATH,
      .relayProgram = FAKE_STREAMHOP_PATH,
      .folder = dir.path(),
      .scannerPort = scanner.port(),
      .makeBase = [&calls] { return std::make_unique<RecordingBase>(calls); },
  });
  // The base is made while the world is built, before the page starts.
  EXPECT_EQ(calls, (std::vector<std::string>{"made"}));
  world->page().initState();
  // The page reports itself visible only after the base's start-up has returned.
  EXPECT_EQ(calls, (std::vector<std::string>{"made", "initState", "live view started", "visible"}));
  // The console's own controllers come as before.
  EXPECT_NE(world->registry().find("ForwardingServiceController"), nullptr);
  // A second start adds no calls: the count stays at the four listed above.
  world->page().initState();
  EXPECT_EQ(calls.size(), 4u);
  world->page().dispose();
  EXPECT_EQ(calls.back(), "dispose");
  // Destroying the world after an explicit dispose() must not dispose of the base again, which the
  // count below confirms.
  world.reset();
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "dispose"), 1);
}

}  // namespace
}  // namespace veyrun
