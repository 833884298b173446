/*
 * Checks how ConnectionController turns network events and Wi-Fi names into an online flag, a
 * current Wi-Fi name and a device type. Events travel from the EventBus to the controller, which
 * asks the fake Wi-Fi service for a name or an online answer and then emits changed. The work is
 * asynchronous, so tests wait for a condition or a number of signals before they read the state.
 * The fixture's build() has to run before anything is posted, because it puts the controller into
 * the bus's receiver list.
 */
#include "slam/controllers/ConnectionController.h"

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

#include <QSignalSpy>
#include <QTimer>

#include <qcoro/qcorosignal.h>

#include <gtest/gtest.h>

#include "slam/controllers/FakeWifiState.h"
#include "slam/controllers/WifiStateService.h"
#include "support/LogLines.h"
#include "support/TempFolders.h"
#include "support/TestTimeout.h"
#include "utils/Detached.h"
#include "utils/EventBus.h"
#include "utils/Events.h"

namespace veyrun::test {
namespace {

class ConnectionControllerTest : public ::testing::Test {
 protected:
  // Call this once per test: receivers keeps a raw pointer to the controller and nothing here
  // takes it out again. The spy is attached after construction, so it counts only signals emitted
  // from then on.
  void build(std::chrono::milliseconds onlineLimit = ConnectionController::defaultOnlineLimit) {
    controller = std::make_unique<ConnectionController>(
        wifi, [this](Receiver& receiver) { receivers.push_back(&receiver); }, onlineLimit);
    changes = std::make_unique<QSignalSpy>(controller.get(), &ConnectionController::changed);
  }

  void post(NetState state) { bus.postEvent(std::make_shared<NetStateChangeEvent>(state)); }

  [[nodiscard]] bool waitForChanges(int count) {
    return waitUntil([&] { return changes->count() >= count; });
  }

  TempFolders folders;
  FakeWifiState wifi;
  std::vector<Receiver*> receivers;
  // Created while the list is still empty; the controller joins it in build().
  EventBus bus{receivers};
  std::unique_ptr<ConnectionController> controller;
  std::unique_ptr<QSignalSpy> changes;
};

// The check started at construction sets online without emitting changed.
TEST_F(ConnectionControllerTest, registersWithTheBusAndChecksOnlineAtConstruction) {
  build();
  EXPECT_EQ(receivers, std::vector<Receiver*>{controller.get()});
  EXPECT_TRUE(waitUntil([&] { return controller->online(); }));
  EXPECT_EQ(changes->count(), 0);
}

// One network event and the state it must lead to. The field wifiName is what the service would
// answer, while currentWifi is what the controller may keep, which differ for mobile and none.
struct NetEventCase {
  const char* name;
  NetState state;
  std::optional<QString> wifiName;
  bool online;
  std::optional<QString> currentWifi;
  const char* logged;
};

class NetEventTest : public ConnectionControllerTest,
                     public ::testing::WithParamInterface<NetEventCase> {};

TEST_P(NetEventTest, eventSetsOnlineAndCurrentWifi) {
  const NetEventCase& row = GetParam();
  build();
  ASSERT_TRUE(waitUntil([&] { return controller->online(); }));
  // A name read earlier, which mobile and none must forget.
  wifi.name = "OfficeNet";
  // Stores OfficeNet in the controller first, so that a row expecting no name proves the old one
  // was cleared and not merely never set.
  static_cast<void>(await(controller->getCurrentWifi()));
  wifi.name = row.wifiName;

  post(row.state);
  ASSERT_TRUE(waitForChanges(1));
  EXPECT_EQ(controller->online(), row.online);
  EXPECT_EQ(controller->currentWifi(), row.currentWifi);
  // Online and name may both change, yet one event gives one signal.
  EXPECT_EQ(changes->count(), 1);
  const QString expectedLine = QStringLiteral("网络切换：") + QString::fromUtf8(row.logged);
  // The log is polled because the line may reach the file later than the signal.
  EXPECT_TRUE(waitUntil([&] {
    const QStringList lines = logLines(folders.get().appSupport).filter(expectedLine);
    return !lines.isEmpty() && lines.first().contains("ConnectionController") &&
           lines.first().contains("handleEvent");
  })) << logLines(folders.get().appSupport).join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Rows, NetEventTest,
    ::testing::Values(
        // The service says online, but a scanner's access point never counts as internet.
        NetEventCase{"scannerAccessPoint", NetState::Wifi, "pellar_00089", false, "pellar_00089",
                     "NetState.wifi"},
        NetEventCase{"secondGenerationAccessPoint", NetState::Wifi, "sorvik_1", false, "sorvik_1",
                     "NetState.wifi"},
        NetEventCase{"homeWifi", NetState::Wifi, "HomeNet", true, "HomeNet", "NetState.wifi"},
        NetEventCase{"unreadableName", NetState::Wifi, std::nullopt, true, std::nullopt,
                     "NetState.wifi"},
        NetEventCase{"mobile", NetState::Mobile, "HomeNet", true, std::nullopt, "NetState.mobile"},
        NetEventCase{"none", NetState::None, "HomeNet", false, std::nullopt, "NetState.none"}),
    [](const auto& info) { return std::string(info.param.name); });

// The None event posted second serves as a marker: once its change has arrived, the language event
// has had its turn, and a count of one shows that it changed nothing.
TEST_F(ConnectionControllerTest, otherEventsAreIgnored) {
  build();
  bus.postEvent(std::make_shared<LanguageChangeEvent>());
  post(NetState::None);
  ASSERT_TRUE(waitForChanges(1));
  QCoreApplication::processEvents();
  EXPECT_EQ(changes->count(), 1);
}

struct CurrentDeviceCase {
  const char* name;
  std::optional<QString> wifiName;
  std::optional<QString> ssid;
  bool expected;
};

class CurrentDeviceTest : public ConnectionControllerTest,
                          public ::testing::WithParamInterface<CurrentDeviceCase> {};

// The comparison trims and ignores case, but the stored name stays as the service gave it, blanks
// included. If either side is missing the answer is false, even when both are.
TEST_P(CurrentDeviceTest, comparesTrimmedAndIgnoringCase) {
  const CurrentDeviceCase& row = GetParam();
  build();
  wifi.name = row.wifiName;
  BaseSlamDevice device;
  device.ssid = row.ssid;
  EXPECT_EQ(await(controller->isConnectingCurrentDevice(&device)), row.expected);
  EXPECT_EQ(controller->currentWifi(), row.wifiName);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, CurrentDeviceTest,
    ::testing::Values(CurrentDeviceCase{"same", "pellar_00089", "pellar_00089", true},
                      CurrentDeviceCase{"caseAndBlanks", " pellar_00089\t", "PELLAR_00089 ", true},
                      CurrentDeviceCase{"otherScanner", "pellar_00089", "pellar_00090", false},
                      CurrentDeviceCase{"deviceWithoutSsid", "pellar_00089", std::nullopt, false},
                      CurrentDeviceCase{"noWifiName", std::nullopt, "pellar_00089", false},
                      CurrentDeviceCase{"neitherKnown", std::nullopt, std::nullopt, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ConnectionControllerTest, noDeviceIsNeverTheCurrentOne) {
  build();
  wifi.name = "pellar_00089";
  EXPECT_FALSE(await(controller->isConnectingCurrentDevice(nullptr)));
}

TEST_F(ConnectionControllerTest, connectionTypeFollowsTheWifiName) {
  build();
  wifi.name = "pellar_00089";
  EXPECT_EQ(await(controller->getConnectionType()), SlamDeviceType::pellar);
  EXPECT_TRUE(await(controller->isConnectingSlamDevice()));
  wifi.name = "HomeNet";
  EXPECT_EQ(await(controller->getConnectionType()), SlamDeviceType::unknown);
  wifi.name = std::nullopt;
  EXPECT_FALSE(await(controller->isConnectingSlamDevice()));
}

// isPellar() answers from the last name that was read and does not ask the service. After the
// switch to HomeNet it therefore stays true, with the read count unchanged, until getCurrentWifi()
// runs again.
TEST_F(ConnectionControllerTest, isPellarReadsOnlyTheStoredName) {
  build();
  wifi.name = "pellar_00089";
  EXPECT_FALSE(controller->isPellar());
  static_cast<void>(await(controller->getCurrentWifi()));
  EXPECT_TRUE(controller->isPellar());

  wifi.name = "HomeNet";
  const int reads = wifi.nameReads;
  EXPECT_TRUE(controller->isPellar());
  EXPECT_EQ(wifi.nameReads, reads);

  static_cast<void>(await(controller->getCurrentWifi()));
  EXPECT_FALSE(controller->isPellar());
}

// Handling a Wi-Fi event pauses until its name arrives, so several events can be under way at
// once. Whichever finishes last sets the state, regardless of the order in which they were posted.
TEST_F(ConnectionControllerTest, lastCompletionDecidesWhenEventsOverlap) {
  build();
  wifi.gated = true;
  post(NetState::Wifi);  // A: waits for its name
  ASSERT_TRUE(waitUntil([&] { return wifi.gates.size() == 1; }));
  // A mobile event needs no name and so completes while A is still waiting.
  post(NetState::Mobile);
  ASSERT_TRUE(waitForChanges(1));
  EXPECT_TRUE(controller->online());
  EXPECT_EQ(controller->currentWifi(), std::nullopt);

  post(NetState::Wifi);  // B: waits for its name too
  ASSERT_TRUE(waitUntil([&] { return wifi.gates.size() == 2; }));
  // Gates are numbered in the order of the requests, so 1 is B and 0 is A.
  wifi.release(1, "HomeNet");
  ASSERT_TRUE(waitForChanges(2));
  EXPECT_TRUE(controller->online());
  EXPECT_EQ(controller->currentWifi(), "HomeNet");

  // A ends last: its scanner access point decides although B came later.
  wifi.release(0, "pellar_00089");
  ASSERT_TRUE(waitForChanges(3));
  EXPECT_FALSE(controller->online());
  EXPECT_EQ(controller->currentWifi(), "pellar_00089");
  EXPECT_TRUE(controller->isPellar());
}

// The mobile event first brings online to true, so the later false can only come from the check
// that ran out of its 50 ms.
TEST_F(ConnectionControllerTest, anUnansweredOnlineCheckCountsAsOfflineAfterTheLimit) {
  build(std::chrono::milliseconds(50));
  post(NetState::Mobile);
  ASSERT_TRUE(waitForChanges(1));
  ASSERT_TRUE(controller->online());

  // With no answer set, the service leaves the check open and only the limit can end it.
  wifi.onlineAnswer = std::nullopt;
  EXPECT_FALSE(await(controller->getOnline()));
  EXPECT_FALSE(controller->online());
}

// With a limit of an hour, the test can finish only if the answer itself ends the check.
TEST_F(ConnectionControllerTest, anAnswerEndsTheOnlineCheckBeforeTheLimit) {
  build(std::chrono::hours(1));
  bool done = false;
  bool answer = false;
  // The lambda captures nothing and takes pointers as parameters, because parameters are copied
  // into the coroutine's frame. Captures would live in the temporary lambda, which is gone after
  // this statement while the coroutine may still be suspended.
  detach([](ConnectionController* controller, bool* done, bool* answer) -> QCoro::Task<> {
    *answer = co_await controller->getOnline();
    *done = true;
  }(controller.get(), &done, &answer));
  ASSERT_TRUE(waitUntil([&] { return done; }));
  EXPECT_TRUE(answer);
}

}  // namespace
}  // namespace veyrun::test
