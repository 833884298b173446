#include <memory>

#include <gtest/gtest.h>

#include "RtkDatagramService.h"
#include "slam/controllers/ControllerFixture.h"
#include "slam/src/rtk/RtkLinkSwitch.h"
#include "slam/src/rtk/RtkManager.h"
#include "slam/src/rtk/SlamRtkDevice.h"
#include "support/ManualTimerSource.h"

namespace veyrun {
namespace {

using namespace std::chrono_literals;

const QByteArray gga =
    "$GPGGA,063000.00,3030.0000000,N,11430.0000000,E,5,15,0.7,30.1,M,-10.2,M,,*5C\r\n";

// A quillon's controller, built by the factory and connected to an emulated second-generation
// scanner on 127.0.0.2, as the link sees it.
class SlamRtkLinkTest : public test::ControllerFixture {
 protected:
  void SetUp() override {
    ControllerFixture::SetUp();
    ASSERT_TRUE(quillonStarted) << quillon.errorString().toStdString();
    // Both ports are known only once the emulator has started, and createController reads the
    // context, so they are set before any controller is built.
    context.api.port = quillon.port();
    context.rpcPort = quillon.port();
    ASSERT_TRUE(datagrams.listen(QHostAddress("127.0.0.2"), 0));
    RtkLinkSettings settings;
    settings.bindAddress = QHostAddress::LocalHost;
    settings.targetPort = datagrams.port();
    settings.datagramCheck = [](const QHostAddress& address, quint16) {
      EXPECT_TRUE(address.isLoopback()) << address.toString().toStdString();
      return address.isLoopback();
    };
    manager = std::make_unique<RtkManager>(timers, settings, [this] { return now; });
  }
  // The serial equals the emulator's, and the address is the one the link will send to.
  std::unique_ptr<SlamDevice> quillonController() {
    BaseSlamDevice record;
    record.sn = QStringLiteral("QUILLON2204001");
    auto device = SlamControllerFactory::createController(record, context);
    device->setIp(QStringLiteral("127.0.0.2"));
    return device;
  }
  void advance(std::chrono::milliseconds by) {
    now = now.addMSecs(by.count());
    timers.advance(by);
  }

  emulator::ScannerEmulator quillon{{.model = emulator::ScannerModel::quillon,
                                     .serial = QStringLiteral("QUILLON2204001"),
                                     .address = QHostAddress("127.0.0.2")}};
  // Started while the fixture is being built, so it must stay below quillon; SetUp checks the
  // result.
  bool quillonStarted = quillon.start();
  emulator::RtkDatagramService datagrams;
  test::ManualTimerSource timers;
  QDateTime now = QDateTime(QDate(2026, 5, 1), QTime(8, 0));
  std::unique_ptr<RtkManager> manager;
};

TEST_F(SlamRtkLinkTest, aConnectedQuillonControllerIsGreetedAndItsFixDecoded) {
  auto device = quillonController();
  const auto linked = SlamRtkDevice::of(*device);
  EXPECT_EQ(linked->serial(), "QUILLON2204001");
  EXPECT_EQ(linked->deviceType(), SlamDeviceType::quillon);
  EXPECT_EQ(linked->targetAddress(), "127.0.0.2");
  datagrams.setHelloReplies({gga});
  // The link accepts a device that is not connected yet and looks at its state again on each tick,
  // so no second switch is needed after connecting.
  manager->switchDevice(linked);

  // Not connected yet: the tick sends nothing.
  advance(3s);
  test::waitUntil([] { return false; }, 200ms);
  EXPECT_TRUE(datagrams.received().isEmpty());

  device->setConnectState(SlamConnectErrorState::connected);
  ASSERT_TRUE(device->isConnected());
  advance(3s);
  ASSERT_TRUE(test::waitUntil([&] { return !datagrams.received().isEmpty(); }));
  EXPECT_EQ(datagrams.received().at(0).data, "Hello");
  // A fresh object for the same scanner finds the same module.
  RtkModule* module = manager->getRtkModule(*SlamRtkDevice::of(*device));
  ASSERT_NE(module, nullptr);
  // 15 satellites and quality 5 come from the scripted reply, so the whole way from Hello to fix
  // has worked.
  ASSERT_TRUE(test::waitUntil([&] { return module->gnss().sats == 15; }));
  EXPECT_EQ(module->gnss().quality, kavo::GpsState::floatSolution);
  EXPECT_TRUE(appLog().join('\n').contains("device QUILLON2204001"));

  // A controller that is gone reads as disconnected: the link goes on without it.
  device.reset();
  // linked outlives the controller it was made from and must cope with its absence.
  EXPECT_FALSE(linked->isConnected());
  const auto sent = datagrams.received().size();
  advance(3s);
  test::waitUntil([] { return false; }, 200ms);
  EXPECT_EQ(datagrams.received().size(), sent);
}

// The switch takes a SlamDevicePtr and wraps it for the manager itself. A null device is ignored,
// so the scanner handed over before stays current.
TEST_F(SlamRtkLinkTest, theConnectChecksHandOverTheCurrentScannerToTheLink) {
  SlamDevicePtr device = quillonController();
  RtkLinkSwitch handOver(*manager);
  handOver.switchDevice(device);
  ASSERT_NE(manager->current(), nullptr);
  EXPECT_EQ(manager->current()->serial(), "QUILLON2204001");
  EXPECT_NE(manager->getRtkModule(*manager->current()), nullptr);
  // The socket is open right after the switch, before the first tick.
  EXPECT_NE(manager->localPort(), 0);
  handOver.switchDevice(nullptr);
  EXPECT_EQ(manager->current()->serial(), "QUILLON2204001");
}

}  // namespace
}  // namespace veyrun
