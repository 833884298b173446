#include "ui/home/DevicesController.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include "ScannerEmulator.h"
#include "flavors/FlavorExt.h"
#include "slam/models/SlamSettingRepo.h"
#include "slam/service/HttpPortRegistrar.h"
#include "slam/service/LoopbackOnly.h"
#include "slam/service/ServiceBrowser.h"
#include "slam/service/SlamDeviceManager.h"
#include "support/ManualTimerSource.h"
#include "support/TempFolders.h"
#include "support/TestTimeout.h"
#include "ui/home/SlamHeaderPicture.h"

namespace veyrun {
namespace {

using namespace std::chrono_literals;
using emulator::EmulatorConfig;
using emulator::ScannerEmulator;

// These four models decide which serials count as supported; the ACME serials in the tests match
// none of them.
SlamSettingRepo makerModels() {
  return SlamSettingRepo({SlamSettingRepoExt::pellar(), SlamSettingRepoExt::quillon(),
                          SlamSettingRepoExt::tormund(), SlamSettingRepoExt::sorvik()});
}

// A device list that the test changes.
struct ListSource {
  std::function<void(const QList<SlamNetworkDevice>&)> listener;
  QList<SlamNetworkDevice> now;

  NetworkDeviceSource source() {
    // The callbacks hold a pointer to this object, so it has to outlive the controller that uses
    // the source.
    return {[this] { return now; },
            [this](std::function<void(const QList<SlamNetworkDevice>&)> listen) {
              // There is room for one listener. Releasing the subscription empties it, after which
              // set changes the list without telling anyone.
              listener = std::move(listen);
              return Subscription([this] { listener = {}; });
            }};
  }
  void set(QList<SlamNetworkDevice> devices) {
    // The list is stored before the listener runs, so a listener that asks for the current devices
    // gets the new ones.
    now = std::move(devices);
    if (listener) listener(now);
  }
};

QStringList serialsOf(const DevicesController& controller) {
  QStringList serials;
  // Reads through the model's index and role, the way a view would.
  for (int row = 0; row < controller.rowCount(); ++row) {
    serials << controller.data(controller.index(row), DevicesController::SerialRole).toString();
  }
  return serials;
}

TEST(DevicesControllerTest, listsOnlySupportedSerialsInOrderAndFollowsChanges) {
  ListSource list;
  list.now = {{"SORVIK12345678", "127.0.0.2", 19700},
              {"ACME0001", "127.0.0.3", 19700},
              {"quillon2400123", "127.0.0.4", 19700}};
  const SlamSettingRepo models = makerModels();
  DevicesController controller(list.source(), models);
  QSignalSpy empty(&controller, &DevicesController::emptyChanged);
  // The source already holds three devices, but they are not read before onInit.
  EXPECT_TRUE(controller.empty());
  controller.onInit();
  // The unsupported serial is left out, the order is kept, and a lower-case serial is accepted and
  // shown as written.
  EXPECT_EQ(serialsOf(controller), (QStringList{"SORVIK12345678", "quillon2400123"}));
  const QModelIndex first = controller.index(0);
  EXPECT_EQ(controller.data(first, DevicesController::HostRole), "127.0.0.2");
  EXPECT_EQ(controller.data(first, DevicesController::IdTextRole), "ID: SORVIK12345678");
  EXPECT_FALSE(controller.empty());

  list.set({{"TORMUND123456789", "127.0.0.5", 19700}});
  EXPECT_EQ(serialsOf(controller), QStringList{"TORMUND123456789"});
  list.set({});
  EXPECT_TRUE(controller.empty());
  // It changed when onInit brought the first rows and when the list was cleared. Replacing two
  // rows with one left it false and gave no signal.
  EXPECT_EQ(empty.count(), 2);

  controller.onClose();
  list.set({{"SORVIK12345678", "127.0.0.2", 19700}});
  // The list was empty at onClose, and the device added afterwards must not appear.
  EXPECT_TRUE(controller.empty());
}

// Plays the DNS-SD daemon for the device manager.
class AnnouncingBrowser final : public ServiceBrowser {
 public:
  Result<void, BrowseError> browse(const QString&) override { return {}; }
  void stop() override {}
  void found(const QString& name, quint16 port, const QByteArray& ips) {
    emit serviceFound({name, "_slam._tcp", port, {"ips=" + ips}});
  }
};

class NoPorts final : public HttpPortRegistrar {
 public:
  // Reports success without registering anything, so the manager can run without a system service.
  Result<void, PortRegistrationError> registerPort(quint16) override { return {}; }
};

TEST(DevicesControllerManagerTest, showsTheScannersTheDeviceManagerConfirmed) {
  test::TempFolders folders;
  ScannerEmulator supported{{.serial = "SORVIK12345678", .address = QHostAddress::LocalHost}};
  ASSERT_TRUE(supported.start());
  // The manager's settings hold one API port, so this emulator takes the port of the first, which
  // must be started by then. The different loopback address lets both listen on it.
  ScannerEmulator foreign{
      {.serial = "ACME00000001", .address = QHostAddress("127.0.0.2"), .port = supported.port()}};
  ASSERT_TRUE(foreign.start());
  AnnouncingBrowser browser;
  NoPorts ports;
  SlamHttp http(test::testHttpSettings());
  test::ManualTimerSource timers;
  SlamDeviceManagerSettings settings;
  settings.api.port = supported.port();
  SlamDeviceManager manager(
      browser, ports, http,
      [](const QString& host, int port) {
        return std::make_unique<SlamRpc>(host, port, SlamRpcSettings{1000ms, 200ms});
      },
      timers, settings);
  const SlamSettingRepo models = makerModels();
  DevicesController controller(NetworkDeviceSource::of(manager), models);
  controller.onInit();
  EXPECT_TRUE(controller.empty());

  browser.found("ACME00000001", supported.port(), "127.0.0.2");
  browser.found("SORVIK12345678", supported.port(), "127.0.0.1");
  // Waiting until the manager knows both scanners shows that the controller filters out the
  // foreign one, rather than the foreign one simply being late.
  ASSERT_TRUE(test::waitUntil([&] { return manager.slamDevices().size() == 2; }, test::longWait));
  ASSERT_TRUE(test::waitUntil([&] { return controller.rowCount() == 1; }));
  EXPECT_EQ(serialsOf(controller), QStringList{"SORVIK12345678"});
  // The address is waited for on its own, as the row may appear before it is final.
  EXPECT_TRUE(test::waitUntil([&] {
    return controller.data(controller.index(0), DevicesController::HostRole) == "127.0.0.1";
  }));
  controller.onClose();
}

struct PictureRow {
  const char* serial;
  SlamDeviceType model;
};

class SlamHeaderPictureTest : public ::testing::TestWithParam<PictureRow> {};

TEST_P(SlamHeaderPictureTest, theSerialAloneChoosesTheModelPicture) {
  EXPECT_EQ(SlamHeaderPicture::modelOf(GetParam().serial), GetParam().model);
  // A picture must exist for every row, including the empty serial and the ones that fall back.
  EXPECT_TRUE(SlamHeaderPicture::pictureOf(GetParam().serial).has_value());
}

// The digit count matters as much as the name: TORMUND with 9 or 10 digits is recognised, with 8
// it is not. SORVIK passes with 8 or 10 digits and fails with 7 or with a trailing letter. Upper
// and lower case are treated alike.
INSTANTIATE_TEST_SUITE_P(
    Rows, SlamHeaderPictureTest,
    ::testing::Values(PictureRow{"TORMUND123456789", SlamDeviceType::tormund},
                      PictureRow{"tormund1234567890", SlamDeviceType::tormund},
                      PictureRow{"SORVIK12345678", SlamDeviceType::sorvik},
                      PictureRow{"Sorvik1234567890", SlamDeviceType::sorvik},
                      PictureRow{"QUILLON12345678", SlamDeviceType::quillon},
                      // Digit counts outside the patterns fall back to the first generation.
                      PictureRow{"TORMUND12345678", SlamDeviceType::pellar},
                      PictureRow{"SORVIK1234567", SlamDeviceType::pellar},
                      PictureRow{"QUILLON12345678901", SlamDeviceType::pellar},
                      PictureRow{"SORVIK12345678X", SlamDeviceType::pellar},
                      PictureRow{"PELLAR0001", SlamDeviceType::pellar},
                      PictureRow{"", SlamDeviceType::pellar}));

}  // namespace
}  // namespace veyrun
