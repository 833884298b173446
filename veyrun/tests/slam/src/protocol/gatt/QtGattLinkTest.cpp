/*
 * Checks what Bluetooth LE connections do on a machine without an adapter: they must answer
 * quickly with a result instead of hanging or ending the process. The first test goes through
 * SlamBtManager, where the failure shows as a plain false, and the second calls QtGattLink
 * directly, where it shows as error codes. Both skip themselves where an adapter exists. Their
 * coroutines are run to the end with QCoro::waitFor.
 */
#include "slam/src/protocol/gatt/QtGattLink.h"

#include <chrono>

#include <QBluetoothAddress>
#include <QDir>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include "slam/service/SlamBtManager.h"
#include "support/TempFolders.h"
#include "support/TestTimeout.h"
#include "utils/LogCapture.h"

namespace veyrun {
namespace {

using namespace std::chrono_literals;

// Linux lists its Bluetooth adapters in this folder. If the folder does not exist the list is
// empty too, which also counts as no adapter.
bool hasBluetoothAdapter() {
  return !QDir(QStringLiteral("/sys/class/bluetooth"))
              .entryList(QDir::AllEntries | QDir::NoDotAndDotDot)
              .isEmpty();
}

QBluetoothDeviceInfo scannerDevice() {
  QBluetoothDeviceInfo device(QBluetoothAddress(QStringLiteral("02:00:00:00:6a:01")),
                              QStringLiteral("TRN02K0042"), 0);
  // Marks the made-up device as a low-energy one, since the constructor does not set this.
  device.setCoreConfigurations(QBluetoothDeviceInfo::LowEnergyCoreConfiguration);
  return device;
}

// The app's own wiring: the process's manager, the QtBluetooth link, its default time-out.
TEST(QtGattLinkTest, withoutAnAdapterConnectEndsWithFalseWithinTheTimeOut) {
  if (hasBluetoothAdapter()) GTEST_SKIP() << "this machine has a Bluetooth adapter";
  const test::TempFolders folders;
  const std::unique_ptr<BluetoothLEConnection> connection =
      SlamBtManager::instance().warp(scannerDevice());
  EXPECT_EQ(connection->name(), "TRN02K0042");
  QElapsedTimer elapsed;
  elapsed.start();
  BleResult<bool> connected = false;
  {
    // The capture covers the connect alone, so the single expected line must come from that step.
    const test::LogCapture gattLog(QStringLiteral("veyrun.slam.gatt"));
    connected = QCoro::waitFor(connection->connect());
    EXPECT_EQ(gattLog.lines().size(), 1) << gattLog.lines().join('|').toStdString();
  }
  // Finishing below the time-out shows that the missing adapter ended the attempt, not the clock.
  EXPECT_LT(elapsed.elapsed(), GattLinkSettings{}.connectTimeout.count());
  // A failed connect is a valid result holding false, not an error, so both levels are checked.
  ASSERT_TRUE(connected.has_value()) << connected.error().detail.toStdString();
  EXPECT_FALSE(*connected);
  EXPECT_FALSE(connection->isConnecting());
  EXPECT_FALSE(connection->service());
  // The app keeps running: the link answers, empty, and can be dropped.
  const auto networks = QCoro::waitFor(connection->getWiFiList());
  ASSERT_TRUE(networks);
  EXPECT_TRUE(networks->isEmpty());
  connection->disconnect();
  QCoreApplication::processEvents();
}

TEST(QtGattLinkTest, withoutAConnectionEveryOperationIsAnErrorValue) {
  if (hasBluetoothAdapter()) GTEST_SKIP() << "this machine has a Bluetooth adapter";
  QtGattLink link(scannerDevice(), GattLinkSettings{.connectTimeout = 2s, .operationTimeout = 2s});
  const QString service = QStringLiteral("00006a01-0000-1000-8000-00805f9b34fb");
  const QString characteristic = QStringLiteral("00006a03-0000-1000-8000-00805f9b34fb");
  const GattResult<void> connected = QCoro::waitFor(link.connectDevice());
  ASSERT_FALSE(connected);
  EXPECT_EQ(connected.error().code, GattErrorCode::noAdapter);
  EXPECT_EQ(link.connectionState(), GattConnectionState::disconnected);

  // The failed connect has left the link disconnected, so discovery, reading, both write modes and
  // notifications must each refuse with notConnected.
  const auto discovered = QCoro::waitFor(link.discoverServices());
  ASSERT_FALSE(discovered);
  EXPECT_EQ(discovered.error().code, GattErrorCode::notConnected);
  const auto read = QCoro::waitFor(link.read(service, characteristic));
  ASSERT_FALSE(read);
  EXPECT_EQ(read.error().code, GattErrorCode::notConnected);
  for (const GattWriteMode mode : {GattWriteMode::withResponse, GattWriteMode::withoutResponse}) {
    const auto written = QCoro::waitFor(link.write(service, characteristic, "scan", mode));
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error().code, GattErrorCode::notConnected);
  }
  const auto notifying = QCoro::waitFor(link.setNotifications(service, characteristic, true));
  ASSERT_FALSE(notifying);
  EXPECT_EQ(notifying.error().code, GattErrorCode::notConnected);
  // Qt 6.4 has no MTU request: always refused.
  const auto mtu = QCoro::waitFor(link.requestMtu(512));
  ASSERT_FALSE(mtu);
  EXPECT_EQ(mtu.error().code, GattErrorCode::refused);
  // Disconnecting a link that never connected must be harmless and leave it able to try again.
  link.disconnectDevice();
  // A second attempt after the first failed behaves alike.
  const GattResult<void> again = QCoro::waitFor(link.connectDevice());
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error().code, GattErrorCode::noAdapter);
}

}  // namespace
}  // namespace veyrun
