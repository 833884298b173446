#include "ui/home/HomeDesktopPageState.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "BuildPath.h"
#include "HomePageWorld.h"
#include "ScannerEmulator.h"
#include "app/WindowCloseGuard.h"
#include "support/ManualTimerSource.h"
#include "support/TestTimeout.h"
#include "widgets/dialog/FakeDialogLayer.h"

namespace veyrun {
namespace {

using namespace std::chrono_literals;

// The stand-in relay listens on loopback and sends nothing.
class ServingRelay {
 public:
  // The variables are set on the whole test process and stay until the destructor removes them, so
  // this object has to live as long as a relay may be started.
  explicit ServingRelay(const QTemporaryDir& dir) {
    qputenv("FAKE_RELAY_MODE", "serve");
    qputenv("FAKE_RELAY_RECORD", dir.filePath("relay-record.txt").toUtf8());
    qputenv("FAKE_RELAY_FRAMES", dir.filePath("no-frames.bin").toUtf8());
  }
  ~ServingRelay() {
    qunsetenv("FAKE_RELAY_MODE");
    qunsetenv("FAKE_RELAY_RECORD");
    qunsetenv("FAKE_RELAY_FRAMES");
  }
};

class HomeDesktopPageStateTest : public ::testing::Test {
 protected:
  // gtest's ASSERT macros cannot be used in a constructor, so a failed start is recorded with
  // EXPECT and the rest of the body still runs.
  HomeDesktopPageStateTest() {
    EXPECT_TRUE(scanner.start()) << scanner.errorString().toStdString();
    dialogs.attachLayer(layer);
    world = std::make_unique<test::HomePageWorld>(test::HomePageWorldConfig{
        .viewerLibrary = FAKE_RAVLO_UI_PATH,
        .relayProgram = FAKE_STREAMHOP_PATH,
        .folder = dir.path(),
        .scannerPort = scanner.port(),
        .dialogs = &dialogs,
        .closeGuard = [this] { return &guard; },
    });
  }
  ~HomeDesktopPageStateTest() override {
    // The world goes first because its page holds pointers to the dialogs and the guard; the layer
    // is detached once no page can show a dialog any more.
    world.reset();
    dialogs.detachLayer();
  }

  HomeDesktopPageState& page() { return world->page(); }

  // The console runs "Link" with the relay, the LAN panel has the scanner's stream service on.
  void startLinkAndService() {
    // The ASSERTs in this helper end the helper alone, not the test that calls it.
    page().home()->switchConnectMode(ConnectMode::link);
    page().home()->setCodeText(QStringLiteral("482913"));
    test::await(page().home()->runStartPreview());
    // The end of the preview task does not yet mean that the relay is reported as running, hence
    // the wait.
    ASSERT_TRUE(test::waitUntil([&] { return page().home()->isRelayRunning(); }));
    // The device's host has to be a loopback address, since the world's HTTP settings refuse every
    // other one.
    page().forwarding()->chooseDevice(scanner.state().serial, QStringLiteral("127.0.0.1"));
    test::await(page().forwarding()->start());
    ASSERT_TRUE(scanner.state().streamRunning);
  }

  // The order of these members matters: the relay's variables need the folder, the dialogs need
  // their timers, and the world comes last so that it is torn down before what it uses.
  QTemporaryDir dir;
  ServingRelay relay{dir};
  emulator::ScannerEmulator scanner{{.dataPorts = emulator::DataPortsConfig{0, 0, 0}}};
  test::ManualTimerSource dialogTimers;
  OvDialog dialogs{dialogTimers};
  test::FakeDialogLayer layer;
  WindowCloseGuard guard;
  std::unique_ptr<test::HomePageWorld> world;
};

TEST_F(HomeDesktopPageStateTest, RegistersTheStatusAndLanControllersWhileShown) {
  ControllerRegistry& registry = world->registry();
  // Building the page registers nothing; the lookup finds the controller only after initState.
  EXPECT_EQ(registry.find("ForwardingServiceController"), nullptr);
  page().initState();
  EXPECT_EQ(registry.find("ForwardingServiceController"), page().forwarding());
  EXPECT_EQ(registry.find("DeviceStatusController"), page().deviceStatus());
  EXPECT_NE(page().forwarding(), nullptr);
  EXPECT_TRUE(guard.questionTaken());
  page().dispose();
  // The controllers may leave the registry some time after dispose has returned, so this is
  // polled.
  EXPECT_TRUE(test::waitUntil([&] {
    return !registry.find("ForwardingServiceController") &&
           !registry.find("DeviceStatusController");
  }));
  EXPECT_EQ(page().forwarding(), nullptr);
}

TEST_F(HomeDesktopPageStateTest, CloseRequestAsksAndStopsNothing) {
  page().initState();
  startLinkAndService();
  // No real window takes part: the signal stands for the user's attempt to close it.
  Q_EMIT guard.closeRequested();
  ASSERT_EQ(layer.shown.size(), 1u);
  EXPECT_EQ(layer.top().title(), "Exit VEYRUN?");
  EXPECT_TRUE(layer.top().confirmDestructive());
  EXPECT_TRUE(layer.top().showCancel());
  // The user has not answered: the preview, the relay and the service stay.
  EXPECT_TRUE(page().home()->isRelayRunning());
  EXPECT_TRUE(page().home()->windowOpened());
  EXPECT_TRUE(scanner.state().streamRunning);
  EXPECT_TRUE(world->exitCodes().empty());
}

// The exits are a whole list, so the comparison also catches a second exit: {0, 0} would fail
// against {0}.
struct AnswerRow {
  const char* name;
  bool confirm;
  std::vector<int> exits;
  bool relayRunning;
  bool serviceRunning;
};

class HomeExitAnswerTest : public HomeDesktopPageStateTest,
                           public ::testing::WithParamInterface<AnswerRow> {};

TEST_P(HomeExitAnswerTest, ActsOnlyOnTheAnswer) {
  const AnswerRow& row = GetParam();
  page().initState();
  startLinkAndService();
  Q_EMIT guard.closeRequested();
  ASSERT_EQ(layer.shown.size(), 1u);
  if (row.confirm) {
    layer.top().confirm();
    ASSERT_TRUE(test::waitUntil([&] { return !world->exitCodes().empty(); }));
  } else {
    layer.top().cancel();
    // Give a wrongly started stop the time to reach the scanner.
    (void)test::waitUntil([&] { return !scanner.state().streamRunning; }, 500ms);
  }
  EXPECT_EQ(world->exitCodes(), row.exits);
  // A killed relay is reported once the process has ended.
  EXPECT_TRUE(test::waitUntil([&] { return page().home()->isRelayRunning() == row.relayRunning; }));
  // Read once without a wait, so on "confirm" the stop must have reached the scanner by the time
  // the relay is reported as ended.
  EXPECT_EQ(scanner.state().streamRunning, row.serviceRunning);
  EXPECT_FALSE(dialogs.isShowing());
}

INSTANTIATE_TEST_SUITE_P(Rows, HomeExitAnswerTest,
                         ::testing::Values(AnswerRow{"confirm", true, {0}, false, false},
                                           AnswerRow{"cancel", false, {}, true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Only a device is chosen here, with no preview or service started, and the scanner stops before
// the question is asked. Nothing the page sends to it after the answer can succeed, yet the exit
// code must still be 0.
TEST_F(HomeDesktopPageStateTest, ConfirmStillExitsWhenTheScannerIsGone) {
  page().initState();
  page().forwarding()->chooseDevice(scanner.state().serial, QStringLiteral("127.0.0.1"));
  scanner.stop();
  Q_EMIT guard.closeRequested();
  layer.top().confirm();
  EXPECT_TRUE(test::waitUntil([&] { return !world->exitCodes().empty(); }, test::longWait));
  EXPECT_EQ(world->exitCodes(), std::vector<int>{0});
}

}  // namespace
}  // namespace veyrun
