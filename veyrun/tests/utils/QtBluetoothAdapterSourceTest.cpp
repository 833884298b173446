#include "utils/QtBluetoothAdapterSource.h"

#include <QCoreApplication>
#include <QDir>

#include <gtest/gtest.h>

namespace veyrun {
namespace {

bool machineHasAdapter() {
  return !QDir(QStringLiteral("/sys/class/bluetooth"))
              .entryList(QDir::AllEntries | QDir::NoDotAndDotDot)
              .isEmpty();
}

TEST(QtBluetoothAdapterSourceTest, machineWithoutAdapterReadsOffAndSurvivesTeardown) {
  if (machineHasAdapter()) GTEST_SKIP() << "this machine has a Bluetooth adapter";
  {
    QtBluetoothAdapterSource source;
    EXPECT_EQ(source.currentState(), BluetoothAdapterState::Off);
    source.addStateListener([](BluetoothAdapterState) {});
  }
  // The device is released on a later turn; that must not reach the destroyed source.
  QCoreApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace
}  // namespace veyrun
