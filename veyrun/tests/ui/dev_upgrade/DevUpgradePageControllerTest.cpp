// The upgrade page's state on the pellar emulator, the firmware repository over a stored
// release and the package on disk, and Apache's default-account root as the scanner's file
// service: the folder "OTA", the proof of the package right before the upload, and the
// restart count-down.
#include "ui/dev_upgrade/DevUpgradePageController.h"

#include <QDir>
#include <QFile>
#include <QHostAddress>

#include <gtest/gtest.h>

#include "common/range_download/DownloadFixture.h"
#include "common/range_download/TestFileServer.h"
#include "common/webdav/ApacheDav.h"
#include "slam/controllers/ControllerFixture.h"
#include "slam/firmware/FakeReleaseCloud.h"
#include "slam/firmware/SlamFirmwareRepo.h"
#include "support/ManualTimerSource.h"
#include "utils/KeepAwake.h"
#include "widgets/dialog/OvDialog.h"
#include "widgets/overlay/ToastService.h"

namespace veyrun {
namespace {

using namespace std::chrono_literals;
using test::await;
using test::waitUntil;

constexpr const char* packageFile = "pellar_ota_v2.bin";

class DevUpgradePageControllerTest : public test::ControllerFixture {
 protected:
  void SetUp() override {
    test::ControllerFixture::SetUp();
    ASSERT_TRUE(dav.isRunning()) << dav.errorLog().toStdString();
    ASSERT_TRUE(await(store.init()).has_value());
    webDav.port = dav.port();
    webDav.dav.allowRequest = [](const QUrl& url) { return QHostAddress(url.host()).isLoopback(); };
    // Each test's scanner root is the document root of this process's own Apache.
    QDir root(dav.documentRoot());
    for (const QString& name : {QString("OTA"), QString("OTA_old")}) {
      QDir(root.filePath(name)).removeRecursively();
    }
    SoftwareVersion release;
    // Above the emulator's main version.
    release.version = 2000;
    release.versionStr = QStringLiteral("V2.0.0");
    release.fileUrl = files.url().toString();
    release.content = QStringLiteral("fixes");
    release.md5 = test::md5Of(packageBytes);
    store.setSoftwareVersion(SlamFirmwareType::pellar, release);
    device = SlamControllerFactory::createController(withSerial(), context);
    device->setIp(QStringLiteral("127.0.0.1"));
    repo = std::make_unique<SlamFirmwareRepo>(
        SlamFirmwareRepoDeps{
            .store = store,
            .cloud = client,
            .isOnline = []() -> QCoro::Task<bool> { co_return true; },
            .dialogs = dialogs,
            .toasts = overlay,
            .keepAwake = keepAwake,
            .timers = timers,
            .pushNamed = {},
            .documents = [this] { return folders.get().documents; },
        },
        SlamDeviceList{device});
  }

  std::unique_ptr<DevUpgradePageController> makePage() {
    auto page = std::make_unique<DevUpgradePageController>(
        DevUpgradePageDeps{
            .firmware = *repo,
            .dialogs = dialogs,
            .overlay = overlay,
            .timers = timers,
            .keepAwake = keepAwake,
            .webDav = webDav,
            .documents = [this] { return folders.get().documents; },
            .currentWifiName = [this]() -> QCoro::Task<std::optional<QString>> {
              co_return wifiName;
            },
        },
        device.get());
    page->onInit();
    EXPECT_TRUE(waitUntil([&] { return !page->currentText().endsWith("--"); }))
        << page->currentText().toStdString();
    return page;
  }
  [[nodiscard]] QString localPackage() const {
    return QDir(folders.get().documents).filePath(packageFile);
  }
  [[nodiscard]] QString onScanner(const QString& path) const {
    return QDir(dav.documentRoot()).filePath(path);
  }
  void putOnScanner(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(onScanner(path)).path());
    ASSERT_TRUE(test::writeFile(onScanner(path), bytes));
    dav.handOver(QFileInfo(onScanner(path)).path());
    dav.handOver(onScanner(path));
  }

  test::ApacheDav& dav = test::ApacheDav::shared();
  WebDavSettings webDav;
  const QByteArray packageBytes = test::packageBytes(256 * 1024, 3);
  test::TestFileServer files{packageBytes};
  test::FakeReleaseCloud cloud;
  test::LoopbackCloudClient client{cloud.base()};
  SlamFirmwareStore store;
  test::ManualTimerSource timers;
  OvDialog dialogs{timers};
  ToastService overlay{timers};
  RecordingKeepAwake awakeBackend;
  KeepAwake keepAwake{awakeBackend};
  std::optional<QString> wifiName;
  SlamDevicePtr device;
  std::unique_ptr<SlamFirmwareRepo> repo;
};

TEST_F(DevUpgradePageControllerTest, theProvenPackageGoesToOtaAndTheRestartIsCountedDown) {
  ASSERT_TRUE(test::writeFile(localPackage(), packageBytes));
  // Only a folder named exactly "OTA" counts; the old one beside it stays.
  ASSERT_TRUE(QDir().mkpath(onScanner("OTA_old")));
  dav.handOver(onScanner("OTA_old"));
  auto page = makePage();
  EXPECT_TRUE(page->needsUpdate());
  EXPECT_EQ(page->latestText(), QString::fromUtf8("Latest version：2000"));
  std::vector<double> shares;
  QObject scope;
  QObject::connect(&overlay, &ToastService::busyChanged, &scope, [&] {
    if (overlay.hasProgress()) shares.push_back(overlay.progress());
  });

  await(page->upgrade());

  EXPECT_EQ(test::md5sumOf(onScanner(QString("OTA/") + packageFile)), test::md5Of(packageBytes));
  QFile uploaded(onScanner(QString("OTA/") + packageFile));
  ASSERT_TRUE(uploaded.open(QIODevice::ReadOnly));
  EXPECT_EQ(uploaded.readAll(), packageBytes);
  EXPECT_TRUE(QFileInfo(onScanner("OTA_old")).isDir());
  ASSERT_FALSE(shares.empty());
  EXPECT_DOUBLE_EQ(shares.back(), 1.0);
  EXPECT_FALSE(overlay.busy());
  EXPECT_EQ(keepAwake.holders(), 0);
  EXPECT_FALSE(page->isBusy());
  EXPECT_EQ(appLog().filter("DevUpgradePage::showUpgradeProcess 创建OTA目录").size(), 1);

  ASSERT_TRUE(page->isResultShown());
  EXPECT_EQ(page->resultTitle(), "Firmware Upgrade");
  EXPECT_EQ(page->resultText(),
            "Firmware has been uploaded successfully, please wait for 35 seconds and restart the "
            "instrument to upgrade");
  timers.advance(1s);
  EXPECT_EQ(page->remainingSeconds(), 34);
  for (int second = 0; second < 34; ++second) timers.advance(1s);
  EXPECT_EQ(page->resultText(), "Please restart the instrument to upgrade");
  timers.advance(5s);
  EXPECT_EQ(page->remainingSeconds(), 0);
}

TEST_F(DevUpgradePageControllerTest, anEarlierPackageOfTheSameNameIsDeletedFirst) {
  ASSERT_TRUE(test::writeFile(localPackage(), packageBytes));
  putOnScanner(QString("OTA/") + packageFile, "old package");
  putOnScanner("OTA/keep.bin", "another file");
  auto page = makePage();

  await(page->upgrade());

  QFile uploaded(onScanner(QString("OTA/") + packageFile));
  ASSERT_TRUE(uploaded.open(QIODevice::ReadOnly));
  EXPECT_EQ(uploaded.readAll(), packageBytes);
  EXPECT_TRUE(QFile::exists(onScanner("OTA/keep.bin")));
  EXPECT_EQ(appLog().filter("移除OTA目录同名").size(), 1);
  EXPECT_EQ(appLog().filter("创建OTA目录").size(), 0);
}

TEST_F(DevUpgradePageControllerTest, aPackageAlteredAfterItsProofIsNeverUploaded) {
  ASSERT_TRUE(test::writeFile(localPackage(), packageBytes));
  FirmwareTool* tool = repo->tool(SlamFirmwareType::pellar);
  ASSERT_TRUE(tool);
  ASSERT_TRUE(await(tool->getDownloadState()));
  ASSERT_TRUE(await(tool->getDownloadState()));
  auto page = makePage();
  QByteArray altered = packageBytes;
  altered[100] = static_cast<char>(altered[100] ^ 0x5a);
  ASSERT_TRUE(test::writeFile(localPackage(), altered));

  await(page->upgrade());

  EXPECT_FALSE(QFile::exists(onScanner(QString("OTA/") + packageFile)));
  EXPECT_FALSE(QFile::exists(localPackage()));
  EXPECT_FALSE(tool->isDownloaded());
  ASSERT_TRUE(page->isResultShown());
  EXPECT_EQ(page->resultText(), "Failed to upload firmware, please try again!");
  EXPECT_FALSE(page->isBusy());
  EXPECT_FALSE(overlay.busy());
  EXPECT_EQ(keepAwake.holders(), 0);

  // The next "Upgrade now" offers the download.
  page->closeResult();
  await(page->upgrade());
  EXPECT_TRUE(page->isBusy());
  EXPECT_TRUE(waitUntil([&] { return QFile::exists(localPackage()); }, 10s));
}

TEST_F(DevUpgradePageControllerTest, aWorkingScannerGetsTheRefusalAndNothingIsUploaded) {
  ASSERT_TRUE(test::writeFile(localPackage(), packageBytes));
  auto page = makePage();
  script("/slam/get_work_status", ok(QJsonObject{{"status", 2}}));

  await(page->upgrade());

  EXPECT_EQ(dialogs.size(), 1);
  EXPECT_FALSE(QFile::exists(onScanner(QString("OTA/") + packageFile)));
  EXPECT_FALSE(page->isResultShown());
}

TEST_F(DevUpgradePageControllerTest, onTheScannersWifiWithoutPackageItSaysSo) {
  wifiName = QStringLiteral(" pellar_0089 ");
  auto page = makePage();

  await(page->upgrade());

  EXPECT_EQ(overlay.toastText(), "Please connect to the Internet and download the firmware file");
  EXPECT_FALSE(page->isBusy());
}

TEST_F(DevUpgradePageControllerTest, aScannerOnTheLatestReleaseOffersNoUpgrade) {
  ASSERT_TRUE(await(device->getVersion(true)));
  ASSERT_TRUE(device->version());
  SoftwareVersion same = *store.getSoftwareVersion(SlamFirmwareType::pellar);
  same.version = *device->version();
  store.setSoftwareVersion(SlamFirmwareType::pellar, same);
  repo->setKnownDevices({device});
  repo->tool(SlamFirmwareType::pellar)->setVersion(same);
  auto page = makePage();
  EXPECT_FALSE(page->needsUpdate());
  EXPECT_EQ(appLog().filter("DevUpgradePage::showUpdate 无需更新").size(), 1);
}

struct NameCase {
  const char* name;
  std::optional<QString> link;
  std::optional<QString> expected;
};

class PackageNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(PackageNameTest, linkGivesTheName) {
  EXPECT_EQ(DevUpgradePageController::packageName(GetParam().link), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Links, PackageNameTest,
    ::testing::Values(NameCase{"lastSegment", QString("http://h/fw/pellar_ota_v2.bin"),
                               QString("pellar_ota_v2.bin")},
                      NameCase{"noSlash", QString("pellar_ota_v2.bin"),
                               QString("pellar_ota_v2.bin")},
                      NameCase{"noLink", std::nullopt, QString("SLAM.zip")},
                      NameCase{"refused", QString("http://h/fw/.."), std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace veyrun
