/*
 * Exercises the app-wide RTK handle against a scripted Bluetooth peer and local casters.
 * getInstance() binds the live module's helper to a page's connection and reports the outcome
 * through a callback, so the tests wait for that callback before they send commands or stop.
 * Commands end up as recorded writes in the script shared with the peer, and stop() disconnects
 * and swaps in a new proxy. The module runs on real timers, so these tests wait in real time,
 * apart from the time-out test, which builds its own helper on a stepped clock.
 */
#include "kavo/rtk/RtkHelper.h"

#include <gtest/gtest.h>

#include <map>

#include <QTcpServer>

#include "ReceiverPeripheral.h"
#include "TestCaster.h"
#include "app/Global.h"
#include "kavo/KavoModule.h"
#include "kavo/common/log/LogTestFolder.h"
#include "kavo/rtk/core/ReceiverTestWorld.h"
#include "kavo/rtk/core/connection/bluetooth/BluetoothLEConnection.h"
#include "slam/service/ble/FakeGattPeer.h"
#include "support/TestGlobal.h"
#include "support/TestTimeout.h"
#include "widgets/dialog/QtTimerSource.h"

namespace kavo::test {
namespace {

using namespace std::chrono_literals;
using veyrun::GattConnectionState;
using veyrun::test::FakeGattPeer;
using veyrun::test::PeerScript;
using veyrun::test::SteppedClock;

// The app's handle as the module composes it, over the real global state's caster presets.
class RtkHelperTest : public ::testing::Test {
 protected:
  RtkHelperTest() {
    auto deps = veyrun::test::globalDeps(folders, secrets);
    // Points the first caster preset at this machine, where the mount-point tests run their caster
    // or leave a port closed.
    deps.settings.casterHost = QStringLiteral("127.0.0.1");
    global = std::make_unique<veyrun::Global>(std::move(deps));
    const auto firstCaster = [this] { return global->rtkList().front().host; };
    module.emplace(moduleTimers, KavoModule::Settings{.seams = {}, .casterHost = firstCaster});
    script->services = veyrun::emulator::receiverServices();
    auto device = std::make_unique<FakeGattPeer>(script, clock);
    // Ownership moves into the connection on the next line; this raw pointer stays valid only as
    // long as link does.
    peer = device.get();
    link = std::make_unique<BluetoothLEConnection>(std::move(device), nullptr);
  }
  // link is declared after module and would otherwise be destroyed first, while the module's
  // helper may still be bound to it.
  ~RtkHelperTest() override { module.reset(); }

  veyrun::test::TempFolders folders;
  std::map<QString, QString> secrets;
  std::unique_ptr<veyrun::Global> global;
  veyrun::QtTimerSource moduleTimers;
  std::optional<KavoModule> module;
  SteppedClock clock;
  std::shared_ptr<PeerScript> script = std::make_shared<PeerScript>();
  FakeGattPeer* peer = nullptr;
  std::unique_ptr<BluetoothLEConnection> link;
};

TEST_F(RtkHelperTest, BindsTheProxyToThePagesConnectionAndForwardsCommands) {
  std::optional<bool> connected;
  RtkHelper& helper = RtkHelper::getInstance(*link, [&](bool up) { connected = up; });
  EXPECT_EQ(&helper, &module->rtkHelper());
  ASSERT_TRUE(veyrun::test::waitUntil([&] { return connected.has_value(); }));
  EXPECT_TRUE(*connected);
  EXPECT_EQ(helper.connection(), link.get());
  helper.recover();
  helper.getNTrip();
  // The first two values do not reach the wire: "9", "9" go out as the fixed 1,200, followed by
  // the given frequency, latitude, longitude and height.
  helper.setPPK(PPKInfo{"9", "9", "1", "22.5", "113.9", "10"});
  QStringList names;
  for (const auto& write : script->writes) names.append(QString::fromLatin1(write.bytes));
  // Exactly three writes also means that binding and connecting sent no command of their own.
  ASSERT_EQ(names.size(), 3) << names.join('\n').toStdString();
  EXPECT_TRUE(names[0].startsWith("$OV,ROVER*"));
  EXPECT_TRUE(names[1].startsWith("$OV,MNTRIPMES*"));
  EXPECT_TRUE(names[2].startsWith("$OV,SPPK,1,200,1,22.5,113.9,10*"));
}

TEST_F(RtkHelperTest, StopDisconnectsAndLeavesAFreshUnboundProxy) {
  std::optional<bool> connected;
  RtkHelper& helper = RtkHelper::getInstance(*link, [&](bool up) { connected = up; });
  ASSERT_TRUE(veyrun::test::waitUntil([&] { return connected.has_value(); }));
  // Kept for comparing addresses only; stop() replaces the proxy, so this must not be dereferenced
  // afterwards.
  RtkProxy* before = &helper.rtkProxy();
  EXPECT_TRUE(veyrun::test::waitUntil(
      [&] { return peer->connectionState() == GattConnectionState::connected; }));
  veyrun::test::await(helper.stop());
  EXPECT_EQ(peer->connectionState(), GattConnectionState::disconnected);
  EXPECT_EQ(helper.connection(), nullptr);
  EXPECT_NE(&helper.rtkProxy(), before);
  EXPECT_EQ(helper.rtkProxy().connection(), nullptr);
}

TEST_F(RtkHelperTest, StopWithoutABindingOnlyReplacesTheProxy) {
  RtkHelper& helper = module->rtkHelper();
  RtkProxy* before = &helper.rtkProxy();
  veyrun::test::await(helper.stop());
  EXPECT_NE(&helper.rtkProxy(), before);
  // Without a bound connection stop() has no link to act on, so the peer must see no connection
  // attempt.
  EXPECT_EQ(script->connectCalls, 0);
}

// Uses its own repository because the fixture's module runs on real timers, which would make the
// test last the full time-out.
TEST(RtkHelperClockTest, ACommandWhileUnboundEndsByTimeOut) {
  SteppedClock clock;
  KavoRepository repository{
      KavoRepositoryDeps{.timers = clock, .apnDatabase = nullptr, .measurers = {}, .ntrip = {}}};
  RtkHelper helper{RtkHelperDeps{.repository = repository, .casterHost = [] { return QString(); }}};
  Started<CommandResult<VersionInfo>> asking(helper.rtkProxy().getVersion());
  pass(clock, BaseRtkManager::defaultTimeout - 1ms);
  EXPECT_FALSE(asking.done());
  // Together with the step above this lands 1 ms past the limit, so the command is seen pending
  // just before it and finished just after.
  pass(clock, 2ms);
  ASSERT_TRUE(asking.done());
  ASSERT_FALSE(asking.value());
  EXPECT_EQ(asking.value().error().code.type, ErrorType::timeout);
}

TEST_F(RtkHelperTest, MountPointsComeFromTheFirstPresetsHost) {
  veyrun::emulator::TestCaster caster;
  ASSERT_TRUE(caster.listen());
  caster.setAnswer(veyrun::emulator::TestCaster::sourceTable(3));
  const auto rows =
      veyrun::test::await(module->rtkHelper().getMountPoint(QString::number(caster.port())));
  ASSERT_EQ(rows.size(), 3);
  EXPECT_EQ(rows.front().mountPoint(), "MP1");
  EXPECT_EQ(caster.requests().size(), 1u);
}

// The page closes while the receiver is asked for the source table: the wait ends, empty,
// instead of staying suspended with the proxy that went.
TEST_F(RtkHelperTest, AMountPointAskOfTheReceiverEndsWhenThePageStopsTheHelper) {
  std::optional<bool> connected;
  RtkHelper& helper = RtkHelper::getInstance(*link, [&](bool up) { connected = up; });
  ASSERT_TRUE(veyrun::test::waitUntil([&] { return connected.has_value(); }));
  // Listening on port 0 lets the system pick a free port. Once closed, it refuses connections, so
  // the caster fetch fails and the helper turns to the receiver.
  QTcpServer closed;
  ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
  const QString port = QString::number(closed.serverPort());
  closed.close();
  Started<QList<MountPointInfo>> asking(helper.getMountPoint(port));
  const auto askedReceiver = [&] {
    for (const auto& write : script->writes) {
      if (write.bytes.startsWith("$OV,GETSTR")) return true;
    }
    return false;
  };
  // The request is written only after the caster attempt has failed, hence the longer wait.
  ASSERT_TRUE(veyrun::test::waitUntil(askedReceiver, veyrun::test::longWait));
  EXPECT_FALSE(asking.done());
  veyrun::test::await(helper.stop());
  ASSERT_TRUE(veyrun::test::waitUntil([&] { return asking.done(); }));
  EXPECT_TRUE(asking.value().isEmpty());
}

TEST_F(RtkHelperTest, ReachesTheRepositorysReceiverAndSimulator) {
  EXPECT_EQ(RtkHelper::currentDevice(), nullptr);
  RtkHelper::connectTestDevice();
  KavoDevice* device = RtkHelper::currentDevice();
  ASSERT_NE(device, nullptr);
  EXPECT_EQ(device, module->repository().device());
  EXPECT_TRUE(device->name().startsWith("KAVO100"));
  // The device is current at once, but its connection comes up later, so the state has to be
  // awaited.
  EXPECT_TRUE(veyrun::test::waitUntil(
      [&] { return module->repository().state() == ConnectState::connected; }));
}

}  // namespace
}  // namespace kavo::test
