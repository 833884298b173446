/*
 * Tests the BluetoothScanner dialog with a scripted adapter, scan and permission, and timers moved
 * by hand. show() leads through the permission to a scan, published results fill a list sorted by
 * name, and pick() hands the chosen device to a callback. The two forms differ in which names they
 * admit and in which result is kept when a name repeats. Closing or destroying the dialog must cut
 * it off from the scan, the pause timer and the adapter.
 */
#include "ui/bluetooth/BluetoothScanner.h"

#include <gtest/gtest.h>

#include <QBluetoothAddress>

#include "support/ManualTimerSource.h"
#include "ui/addDevice/BtScanController.h"
#include "ui/addDevice/BtScanDoubles.h"

namespace veyrun::test {
namespace {

using namespace std::chrono_literals;

// The permission layer as the test scripts it: refuses the first `refusals` asks.
struct ScriptedPermission {
  int refusals = 0;
  int asks = 0;
  QCoro::Task<bool> ask() {
    ++asks;
    // With `refusals` at 7, asks 1 to 7 return false and ask 8 returns true. The count goes up
    // before the comparison.
    co_return asks > refusals;
  }
};

class BluetoothScannerTest : public ::testing::Test {
 protected:
  std::unique_ptr<BluetoothScanner> make(BluetoothScannerForm form,
                                         QStringList prefixes = BtScanController::deviceNames()) {
    // The dialog refers to the fixture's doubles and its callback captures the fixture, so the
    // tests hold it in a local variable that is destroyed earlier than they are.
    return std::make_unique<BluetoothScanner>(
        BluetoothScannerDeps{.adapter = adapter,
                             .scanner = scan,
                             .timers = timers,
                             .requestPermission = [this] { return permission.ask(); }},
        form, std::move(prefixes), [this](const QBluetoothDeviceInfo& d) { picked.push_back(d); });
  }

  ScriptedAdapter adapter;
  ScriptedScan scan;
  ManualTimerSource timers;
  ScriptedPermission permission;
  std::vector<QBluetoothDeviceInfo> picked;
};

TEST_F(BluetoothScannerTest, generalFormListsNamedDevicesInCodeUnitOrderKeepingTheFirst) {
  auto dialog = make(BluetoothScannerForm::general);
  dialog->show();
  ASSERT_EQ(scan.starts, (std::vector<std::chrono::milliseconds>{4000ms}));

  scan.publish(
      {bleDevice("alpha", 1), bleDevice("", 2), bleDevice("Zeta", 3), bleDevice("alpha", 4)});
  // Upper-case letters sort before lower-case ones by code unit, so "Zeta" precedes "alpha"; a
  // locale-aware order would swap them. The unnamed device is dropped.
  EXPECT_EQ(dialog->names(), (QStringList{"Zeta", "alpha"}));
  EXPECT_EQ(dialog->devices().value("alpha").address().toString(), "00:11:22:33:44:01");

  // Growing lists: a later result of a known name does not replace the first.
  scan.publish({bleDevice("alpha", 1), bleDevice("", 2), bleDevice("Zeta", 3),
                bleDevice("alpha", 4), bleDevice("Äon", 5), bleDevice("Beta", 6)});
  EXPECT_EQ(dialog->names(), (QStringList{"Beta", "Zeta", "alpha", "Äon"}));
  EXPECT_EQ(dialog->devices().value("alpha").address().toString(), "00:11:22:33:44:01");

  // Rows count from 0 in the sorted list: Beta, Zeta, alpha, Äon. Row 2 is therefore "alpha", with
  // the address of its first result.
  dialog->pick(2);
  ASSERT_EQ(picked.size(), 1u);
  EXPECT_EQ(picked[0].address().toString(), "00:11:22:33:44:01");
  // A row outside the list picks nothing and does not call back.
  dialog->pick(9);
  EXPECT_EQ(picked.size(), 1u);
}

TEST_F(BluetoothScannerTest, scannerFormListsCaseSensitivePrefixesAndTheLatestResultWins) {
  auto dialog = make(BluetoothScannerForm::scanner, {"TRN02K", "KAVO"});
  dialog->show();
  int redraws = 0;
  QObject::connect(dialog.get(), &BluetoothScanner::devicesChanged, [&] { ++redraws; });

  scan.publish({bleDevice("TRN02K1", 1), bleDevice("trn02k1", 2), bleDevice("xTRN02K1", 3),
                bleDevice("KAVO100", 4), bleDevice("phone", 5), bleDevice("", 6)});
  EXPECT_EQ(dialog->names(), (QStringList{"KAVO100", "TRN02K1"}));
  // One signal per result event, not one per device added.
  EXPECT_EQ(redraws, 1);

  scan.publish({bleDevice("TRN02K1", 1), bleDevice("trn02k1", 2), bleDevice("TRN02K1", 7)});
  // The same name came with address 1 and then 7 in this event, and the later entry is kept, the
  // reverse of the general form.
  EXPECT_EQ(dialog->devices().value("TRN02K1").address().toString(), "00:11:22:33:44:07");
  // KAVO100 was not in the last result but stays, since results are merged into the list.
  EXPECT_EQ(dialog->names(), (QStringList{"KAVO100", "TRN02K1"}));

  // An event that brings nothing listable leaves the list as it is.
  scan.publish({bleDevice("phone", 5)});
  EXPECT_EQ(redraws, 2);
}

TEST_F(BluetoothScannerTest, theRealScannerPrefixesAdmitReceiversAndScanners) {
  auto dialog = make(BluetoothScannerForm::scanner);
  dialog->show();
  const QStringList prefixes = BtScanController::deviceNames();
  ASSERT_FALSE(prefixes.isEmpty());
  // Built from the first real prefix, so the test does not depend on a particular model name.
  scan.publish({bleDevice(prefixes.first() + "_42", 1), bleDevice("zz-not-a-scanner", 2)});
  EXPECT_EQ(dialog->names(), QStringList{prefixes.first() + "_42"});
}

TEST_F(BluetoothScannerTest, adapterOffWaitsForOnThenScansWithoutAsking) {
  adapter.state = BluetoothAdapterState::Off;
  auto dialog = make(BluetoothScannerForm::general);
  dialog->show();
  // Results that arrive before the dialog has started its scan must not be listed.
  scan.publish({bleDevice("early", 1)});
  EXPECT_TRUE(scan.starts.empty());
  EXPECT_TRUE(dialog->names().isEmpty());

  // An adapter that is still turning on is not enough to start; the scan waits for the On state.
  adapter.set(BluetoothAdapterState::TurningOn);
  EXPECT_TRUE(scan.starts.empty());
  adapter.set(BluetoothAdapterState::On);
  EXPECT_EQ(scan.starts.size(), 1u);
  EXPECT_EQ(permission.asks, 0);
  scan.publish({bleDevice("late", 2)});
  EXPECT_EQ(dialog->names(), QStringList{"late"});
}

TEST_F(BluetoothScannerTest, refusedPermissionIsAskedAgainAfterPausesThenWaitsForTheAdapter) {
  permission.refusals = 7;
  auto dialog = make(BluetoothScannerForm::general);
  dialog->show();
  // Checked with no event loop turn in between, since a QCoro task runs at once up to its first
  // suspension.
  EXPECT_EQ(permission.asks, 1);
  timers.advance(2999ms);
  EXPECT_EQ(permission.asks, 1);
  timers.advance(1ms);
  EXPECT_EQ(permission.asks, 2);
  timers.advance(60s);
  // A round ends after five asks: the one from show() and four more, each after a 3 s pause. The
  // rest of the 60 s adds nothing, and no timer is left waiting.
  EXPECT_EQ(permission.asks, 5);
  EXPECT_TRUE(scan.starts.empty());
  EXPECT_EQ(timers.pendingCount(), 0u);

  // The next adapter change asks again; the seventh refusal is the last.
  adapter.set(BluetoothAdapterState::On);
  EXPECT_EQ(permission.asks, 6);
  timers.advance(3s);
  EXPECT_EQ(permission.asks, 7);
  timers.advance(3s);
  EXPECT_EQ(permission.asks, 8);
  // The eighth ask is granted, and just then does the single scan begin.
  EXPECT_EQ(scan.starts.size(), 1u);
}

TEST_F(BluetoothScannerTest, closingEndsTheScanAndIgnoresLaterResultsAndAdapterEvents) {
  auto dialog = make(BluetoothScannerForm::general);
  dialog->show();
  scan.publish({bleDevice("one", 1)});
  dialog->close();
  EXPECT_EQ(scan.stops, 1);
  scan.publish({bleDevice("one", 1), bleDevice("two", 2)});
  EXPECT_EQ(dialog->names(), QStringList{"one"});
  dialog.reset();
  // The adapter keeps the gone dialog's listener; it must find the dialog gone.
  adapter.set(BluetoothAdapterState::Off);
  adapter.set(BluetoothAdapterState::On);
  // Still the one scan from the first show(), so neither the closed dialog nor the adapter events
  // started another.
  EXPECT_EQ(scan.starts.size(), 1u);

  // A new dialog starts with an empty list.
  auto again = make(BluetoothScannerForm::general);
  again->show();
  EXPECT_TRUE(again->names().isEmpty());
  EXPECT_EQ(scan.starts.size(), 2u);
}

TEST_F(BluetoothScannerTest, closingDuringThePermissionPauseNeverScans) {
  // The second ask would be granted, so a pause that outlived the dialog would show up as both a
  // second ask and a scan.
  permission.refusals = 1;
  auto dialog = make(BluetoothScannerForm::general);
  dialog->show();
  // Destroyed without close(), so the destructor alone has to end the pending pause.
  dialog.reset();
  timers.advance(5s);
  EXPECT_EQ(permission.asks, 1);
  EXPECT_TRUE(scan.starts.empty());
}

}  // namespace
}  // namespace veyrun::test
