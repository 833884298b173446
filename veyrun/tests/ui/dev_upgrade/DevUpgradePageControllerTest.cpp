// The upgrade page's state on the pellar emulator, the firmware repository over a stored
// release and the package on disk, and Apache's default-account root as the scanner's file
// service: the folder "OTA", the proof of the package right before the upload, and the
// restart count-down.
#include "ui/dev_upgrade/DevUpgradePageController.h"

#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>

#include <gtest/gtest.h>

#include "BuildPath.h"
#include "common/range_download/DownloadFixture.h"
#include "common/range_download/TestFileServer.h"
#include "common/webdav/ApacheDav.h"
#include "common/webdav/ScriptedHttpServer.h"
#include "generated/l10n/MessageSeam.h"
#include "route/ControllerRegistry.h"
#include "route/Navigator.h"
#include "route/Routes.h"
#include "slam/controllers/ControllerFixture.h"
#include "slam/firmware/FakeReleaseCloud.h"
#include "slam/firmware/SlamFirmwareRepo.h"
#include "support/ManualTimerSource.h"
#include "support/QuickWaits.h"
#include "support/ReadingDirection.h"
#include "ui/dev_upgrade/DevUpgradePages.h"
#include "ui/dev_upgrade/SlamFirmwarePages.h"
#include "utils/KeepAwake.h"
#include "widgets/BackGuard.h"
#include "widgets/ControlFactory.h"
#include "widgets/UiDimens.h"
#include "widgets/UrlOpener.h"
#include "widgets/dialog/OvDialog.h"
#include "widgets/dialog/QmlDialogLayer.h"
#include "widgets/overlay/ToastService.h"

namespace veyrun {
namespace {

using namespace std::chrono_literals;
using test::await;
using test::waitUntil;

// The local copy in the documents folder and the uploaded file under OTA/ both carry this name, so
// the tests can put a package in place without a download and look for the same name on the
// scanner.
constexpr const char* packageFile = "pellar_ota_v2.bin";

// Holds the parts the page and the repository share: one store, one timer source, one dialog and
// toast service and one keep-awake counter. Tests change webDav, wifiName or the files on disk
// first and then call makePage(). Derived fixtures add a scripted peer or a QML window on top.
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
    // The server and its root outlive a single test, so folders left by an earlier one have to go.
    // With an old OTA still there, the upload would not create the folder and the counts of log
    // lines would be wrong. Removing a folder that does not exist is harmless.
    for (const QString& name : {QString("OTA"), QString("OTA_old")}) {
      QDir(root.filePath(name)).removeRecursively();
    }
    SoftwareVersion release;
    // Above the emulator's main version.
    release.version = 2000;
    // The upgrade page prints the number, "Latest version：2000", and not this name.
    release.versionStr = QStringLiteral("V2.0.0");
    release.fileUrl = files.url().toString();
    release.content = QStringLiteral("fixes");
    // Taken from the same bytes the file server hands out, so a downloaded package and one written
    // straight to disk both match the release. A test that wants a mismatch has to change the
    // file, not the release.
    release.md5 = test::md5Of(packageBytes);
    store.setSoftwareVersion(SlamFirmwareType::pellar, release);
    device = SlamControllerFactory::createController(withSerial(), context);
    // Points the device at the loopback address, which is also what allowRequest above lets
    // through.
    device->setIp(QStringLiteral("127.0.0.1"));
    // Built here and not as an initialised member because it needs the device, which exists only
    // from this point. It gets the same overlay and keepAwake as the page, so a busy overlay or a
    // held wake lock left behind by either of them shows up in the same assertions.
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

  // The lambdas capture the fixture and read its state when they are called, so wifiName is looked
  // up at the time of the question. A page made from these must therefore not outlive the fixture.
  DevUpgradePageDeps pageDeps() {
    return DevUpgradePageDeps{
        .firmware = *repo,
        .dialogs = dialogs,
        .overlay = overlay,
        .timers = timers,
        .keepAwake = keepAwake,
        .webDav = webDav,
        .documents = [this] { return folders.get().documents; },
        .currentWifiName = [this]() -> QCoro::Task<std::optional<QString>> { co_return wifiName; },
    };
  }
  // onInit() leaves the scanner's version to arrive later, and the text ends in "--" until then.
  // Waiting here means that upgrade() starts with a known version. On a timeout the failure is
  // recorded and the page is still returned, so the test goes on.
  std::unique_ptr<DevUpgradePageController> makePage() {
    auto page = std::make_unique<DevUpgradePageController>(pageDeps(), device.get());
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
  // Makes the parent folder if needed and hands both the folder and the file over to the server,
  // since the upload has to delete and write there. It returns void because ASSERT_TRUE leaves the
  // function with a plain return, which ends this helper but not the calling test.
  void putOnScanner(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(onScanner(path)).path());
    ASSERT_TRUE(test::writeFile(onScanner(path), bytes));
    dav.handOver(QFileInfo(onScanner(path)).path());
    dav.handOver(onScanner(path));
  }

  // One server for the whole process, which is why SetUp() clears its folders and why a test that
  // stops its server starts another one.
  test::ApacheDav& dav = test::ApacheDav::shared();
  WebDavSettings webDav;
  // Declared before the file server, which is initialised from it. Members are built in
  // declaration order, so cloud likewise comes before client and timers before dialogs and
  // overlay.
  const QByteArray packageBytes = test::packageBytes(256 * 1024, 3);
  test::TestFileServer files{packageBytes};
  test::FakeReleaseCloud cloud;
  test::LoopbackCloudClient client{cloud.base()};
  SlamFirmwareStore store;
  // Time moves only when a test calls advance(), so the count-down can be stepped second by second
  // without waiting.
  test::ManualTimerSource timers;
  OvDialog dialogs{timers};
  ToastService overlay{timers};
  RecordingKeepAwake awakeBackend;
  KeepAwake keepAwake{awakeBackend};
  // Empty means that no Wi-Fi name is known.
  std::optional<QString> wifiName;
  SlamDevicePtr device;
  // Declared last so that it is destroyed first, while the store, dialogs and timers it was given
  // still exist.
  std::unique_ptr<SlamFirmwareRepo> repo;
};

// The package is already in the documents folder, so upgrade() can go straight to proving and
// uploading it.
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
  // The scope object bounds the connection: it is declared after shares and so destroyed before
  // it, and no late signal can write to a vector that is gone. Busy states without a percentage
  // are skipped.
  QObject::connect(&overlay, &ToastService::busyChanged, &scope, [&] {
    if (overlay.hasProgress()) shares.push_back(overlay.progress());
  });

  await(page->upgrade());

  // Checked twice on the server's disk, by checksum and byte for byte, so a truncated or reordered
  // upload cannot pass.
  EXPECT_EQ(test::md5sumOf(onScanner(QString("OTA/") + packageFile)), test::md5Of(packageBytes));
  QFile uploaded(onScanner(QString("OTA/") + packageFile));
  ASSERT_TRUE(uploaded.open(QIODevice::ReadOnly));
  EXPECT_EQ(uploaded.readAll(), packageBytes);
  EXPECT_TRUE(QFileInfo(onScanner("OTA_old")).isDir());
  ASSERT_FALSE(shares.empty());
  // The last percentage has to be the full one, while the checks after it show that the overlay,
  // the wake hold and the busy flag are all released once upgrade() returns.
  EXPECT_DOUBLE_EQ(shares.back(), 1.0);
  EXPECT_FALSE(overlay.busy());
  EXPECT_EQ(keepAwake.holders(), 0);
  EXPECT_FALSE(page->isBusy());
  // One creation message shows that the neighbouring OTA_old was not mistaken for the target
  // folder.
  EXPECT_EQ(appLog().filter("DevUpgradePage::showUpgradeProcess 创建OTA目录").size(), 1);

  ASSERT_TRUE(page->isResultShown());
  EXPECT_EQ(page->resultTitle(), "Firmware Upgrade");
  EXPECT_EQ(page->resultText(),
            "Firmware has been uploaded successfully, please wait for 35 seconds and restart the "
            "instrument to upgrade");
  // The count starts at 35. One tick gives 34, and the loop's 34 further ticks bring it to 0,
  // where the text changes to the plain request to restart.
  timers.advance(1s);
  EXPECT_EQ(page->remainingSeconds(), 34);
  for (int second = 0; second < 34; ++second) timers.advance(1s);
  EXPECT_EQ(page->resultText(), "Please restart the instrument to upgrade");
  // Five more seconds after the end must leave the count at 0 and not take it below.
  timers.advance(5s);
  EXPECT_EQ(page->remainingSeconds(), 0);
}

// An existing OTA folder is reused: the file with the package's name is replaced and its neighbour
// is left alone.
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
  // One removal and no creation: the folder was found in the listing, so the step that makes it is
  // not logged.
  EXPECT_EQ(appLog().filter("移除OTA目录同名").size(), 1);
  EXPECT_EQ(appLog().filter("创建OTA目录").size(), 0);
}

// An earlier successful check must not vouch for the file at upload time: the bytes change after
// the tool has accepted them, and upgrade() still has to notice.
TEST_F(DevUpgradePageControllerTest, aPackageAlteredAfterItsProofIsNeverUploaded) {
  ASSERT_TRUE(test::writeFile(localPackage(), packageBytes));
  FirmwareTool* tool = repo->tool(SlamFirmwareType::pellar);
  ASSERT_TRUE(tool);
  // Both answers must be true, so the tool counts the package as downloaded before the bytes are
  // changed.
  ASSERT_TRUE(await(tool->getDownloadState()));
  ASSERT_TRUE(await(tool->getDownloadState()));
  auto page = makePage();
  QByteArray altered = packageBytes;
  // XOR with a non-zero value always changes the byte. The length stays at 256 KiB, so a
  // comparison of sizes could not tell the two files apart; only the content does.
  altered[100] = static_cast<char>(altered[100] ^ 0x5a);
  ASSERT_TRUE(test::writeFile(localPackage(), altered));

  await(page->upgrade());

  EXPECT_FALSE(QFile::exists(onScanner(QString("OTA/") + packageFile)));
  // The altered copy is deleted and the tool forgets its download, otherwise a later tap would
  // meet the same bad file again.
  EXPECT_FALSE(QFile::exists(localPackage()));
  EXPECT_FALSE(tool->isDownloaded());
  ASSERT_TRUE(page->isResultShown());
  EXPECT_EQ(page->resultText(), "Failed to upload firmware, please try again!");
  EXPECT_FALSE(page->isBusy());
  EXPECT_FALSE(overlay.busy());
  EXPECT_EQ(keepAwake.holders(), 0);

  // The next "Upgrade now" offers the download.
  page->closeResult();
  // With no local file left, the call turns to the download. The page is still busy when upgrade()
  // returns, and the file may still be on its way, hence the long wait.
  await(page->upgrade());
  EXPECT_TRUE(page->isBusy());
  EXPECT_TRUE(waitUntil([&] { return QFile::exists(localPackage()); }, test::longWait));
}

TEST_F(DevUpgradePageControllerTest, aWorkingScannerGetsTheRefusalAndNothingIsUploaded) {
  ASSERT_TRUE(test::writeFile(localPackage(), packageBytes));
  auto page = makePage();
  // Scripted after makePage(), so the page opens normally and it is upgrade() that meets the
  // working state.
  script("/slam/get_work_status", ok(QJsonObject{{"status", 2}}));

  await(page->upgrade());

  // The refusal is a dialog and not the failure result: nothing was tried, so there is no result
  // to show.
  EXPECT_EQ(dialogs.size(), 1);
  EXPECT_FALSE(QFile::exists(onScanner(QString("OTA/") + packageFile)));
  EXPECT_FALSE(page->isResultShown());
}

TEST_F(DevUpgradePageControllerTest, onTheScannersWifiWithoutPackageItSaysSo) {
  // The blanks around the name are deliberate: it must still be recognised as the scanner's own
  // network. No package is written to disk, so the page would need the Internet and can only ask
  // the user to change networks.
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
  // Makes the release equal to what the emulator reports. Equality is the boundary: 2000 in the
  // other tests is above the device and counts as an update, the same number does not.
  same.version = *device->version();
  store.setSoftwareVersion(SlamFirmwareType::pellar, same);
  repo->setKnownDevices({device});
  // The repository was built in SetUp() over release 2000, so its tool is given the changed
  // release as well as the store.
  repo->tool(SlamFirmwareType::pellar)->setVersion(same);
  auto page = makePage();
  EXPECT_FALSE(page->needsUpdate());
  EXPECT_EQ(appLog().filter("DevUpgradePage::showUpdate 无需更新").size(), 1);
}

// The routes as the app's start-up registers them.
TEST_F(DevUpgradePageControllerTest, theRoutesTakeAScannerOrNoArgument) {
  QQmlEngine engine;
  ControllerRegistry controllers;
  // Registers the pages with the static Routes table, with these local objects behind them.
  composeFirmwarePages(controllers, *engine.rootContext(), timers, keepAwake);
  EXPECT_TRUE(Routes::route("/slamFirmware").has_value());

  // The scanner travels as a plain QObject pointer inside a QVariant and has to come out as the
  // page's "device" property, unchanged.
  const auto page = Routes::onGenerateRoute(
      {.name = "/upgrade", .argument = QVariant::fromValue<QObject*>(device.get())});
  ASSERT_TRUE(page.has_value());
  EXPECT_EQ(page->page.page, QUrl("qrc:/ui/dev_upgrade/DevUpgradePage.qml"));
  EXPECT_EQ(page->page.properties.value("device").value<QObject*>(), device.get());
  // An argument of another type gives no page at all and one error line in the log, not a page
  // without a device.
  EXPECT_FALSE(
      Routes::onGenerateRoute({.name = "/upgrade", .argument = QStringLiteral("not a scanner")}));
  EXPECT_EQ(appLog().filter(" E Routes::onGenerateRoute wrong argument for /upgrade").size(), 1);
  // The table is static and would otherwise keep registrations beyond the life of the engine and
  // registry above, into the next test.
  Routes::clearRegistrations();
}

// Multistatus answers of a file service: the listed folder itself, then its entries.
QByteArray davListing(const QByteArray& self, const QList<QPair<QByteArray, bool>>& entries) {
  QByteArray body = R"(<?xml version="1.0"?><D:multistatus xmlns:D="DAV:">)";
  // Entries differ only in their path and in whether they carry the collection mark, which is how
  // WebDAV tells a folder from a file. Size and date are the same for all of them.
  const auto entry = [](const QByteArray& href, bool folder) {
    return "<D:response><D:href>" + href + "</D:href><D:propstat><D:prop><D:resourcetype>" +
           (folder ? QByteArray("<D:collection/>") : QByteArray()) +
           "</D:resourcetype><D:getcontentlength>1</D:getcontentlength>"
           "<D:getlastmodified>Tue, 15 Dec 2026 10:00:00 GMT</D:getlastmodified></D:prop>"
           "<D:status>HTTP/1.1 200 OK</D:status></D:propstat></D:response>";
  };
  // A folder's listing names the folder itself first, so a reader has to skip that entry and not
  // take it for a child.
  body += entry(self, true);
  for (const auto& [href, folder] : entries) body += entry(href, folder);
  return test::ScriptedHttpServer::reply(207, body + "</D:multistatus>");
}

QByteArray rootWithOta() {
  return davListing("/", {{"/OTA/", true}});
}
// Only the folder's own entry, so there is no old package and the upload asks for no DELETE.
QByteArray emptyOta() {
  return davListing("/OTA/", {});
}
// The upload's own steps before its PUT: the server check, and the folder, already there.
void scriptUploadStart(test::ScriptedHttpServer& peer) {
  // Answers are used in the order they are scripted. In WebDAV, 405 to a MKCOL means that the path
  // already exists, so the upload goes on to its PUT.
  peer.script(test::ScriptedHttpServer::reply(200));
  peer.script(test::ScriptedHttpServer::reply(405));
}

// One failing step of the upload: the answers up to and including the failure, and the method at
// which the requests must stop.
struct PeerCase {
  // Becomes the suffix of the test's name, so it may hold only letters, digits and underscores.
  const char* name;
  // The peer's answers, in the order the upload asks.
  std::function<void(test::ScriptedHttpServer&)> script;
  // The last method the peer saw.
  QByteArray lastMethod;
};

// The scanner's file service as a scripted peer, for the failures Apache never gives.
class DevUpgradePagePeerTest : public DevUpgradePageControllerTest,
                               public ::testing::WithParamInterface<PeerCase> {
 protected:
  // The base SetUp() has to run first because it sets the port to Apache's; the peer's port then
  // replaces it. The short transfer timeout ends a step whose answer never completes.
  void SetUp() override {
    DevUpgradePageControllerTest::SetUp();
    webDav.port = QUrl(peer.url()).port();
    webDav.dav.transferTimeout = 5s;
  }
  // The state common to failed uploads: a result is shown, and nothing stays busy or keeps the
  // device awake.
  void expectFailureShown() {
    ASSERT_TRUE(page->isResultShown());
    EXPECT_EQ(page->resultText(), "Failed to upload firmware, please try again!");
    EXPECT_FALSE(page->isBusy());
    EXPECT_FALSE(overlay.busy());
    EXPECT_EQ(keepAwake.holders(), 0);
  }

  // Declared before the page, so the page is destroyed first and never outlives the server it
  // talks to.
  test::ScriptedHttpServer peer;
  std::unique_ptr<DevUpgradePageController> page;
};

TEST_P(DevUpgradePagePeerTest, aFailedStepShowsTheFailureAndTheNextTapUploads) {
  ASSERT_TRUE(test::writeFile(localPackage(), packageBytes));
  page = makePage();
  // Scripted once the page is ready, so the queue holds nothing but the answers for upgrade().
  GetParam().script(peer);

  await(page->upgrade());

  expectFailureShown();
  ASSERT_FALSE(peer.requests().empty());
  // The last request being the failing one proves that the upload stopped there and sent nothing
  // after it.
  EXPECT_EQ(peer.requests().back().method, GetParam().lastMethod);
  // A failure of the service says nothing against the package, so it stays on disk, unlike an
  // altered one, and the retry needs no download.
  EXPECT_TRUE(QFile::exists(localPackage()));

  // The service answers again: the second "Upgrade now" uploads the whole package.
  page->closeResult();
  // The peer's list keeps growing over both attempts. The retry adds five requests: two listings,
  // the server check, the MKCOL and the PUT.
  const std::size_t before = peer.requests().size();
  peer.script(rootWithOta());
  peer.script(emptyOta());
  scriptUploadStart(peer);
  peer.script(test::ScriptedHttpServer::reply(201));
  await(page->upgrade());
  ASSERT_TRUE(page->isResultShown());
  EXPECT_EQ(page->remainingSeconds(), DevUpgradePageController::restartWaitSeconds);
  ASSERT_EQ(peer.requests().size(), before + 5);
  EXPECT_EQ(peer.requests().back().method, "PUT");
  EXPECT_EQ(peer.requests().back().target, QByteArray("/OTA/") + packageFile);
  EXPECT_EQ(peer.requests().back().body, packageBytes);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, DevUpgradePagePeerTest,
    ::testing::Values(
        PeerCase{"mkcolRefused",
                 [](test::ScriptedHttpServer& peer) {
                   // Neither entry may be taken for the target: one is a folder with another name,
                   // the other has the right name but is a file. The upload therefore tries to
                   // create the folder, and that is refused.
                   peer.script(davListing("/", {{"/OTA_old/", true}, {"/OTA", false}}));
                   peer.script(test::ScriptedHttpServer::reply(500));
                 },
                 "MKCOL"},
        PeerCase{"deleteFails",
                 [](test::ScriptedHttpServer& peer) {
                   peer.script(rootWithOta());
                   // The old package is listed, so the next request is its DELETE, which gets the
                   // 403. The PUT must not follow.
                   peer.script(davListing("/OTA/", {{QByteArray("/OTA/") + packageFile, false}}));
                   peer.script(test::ScriptedHttpServer::reply(403));
                 },
                 "DELETE"},
        PeerCase{"putCutMidway",
                 [](test::ScriptedHttpServer& peer) {
                   peer.script(rootWithOta());
                   peer.script(emptyOta());
                   scriptUploadStart(peer);
                   // Everything before the PUT succeeds and the connection breaks while the body
                   // is under way.
                   peer.scriptCutMidBody();
                 },
                 "PUT"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DevUpgradePageControllerTest, theFileServiceGoneDuringTheUploadShowsTheFailure) {
  // A server of this test's own, since it is stopped.
  test::ApacheDav own;
  ASSERT_TRUE(own.isRunning()) << own.errorLog().toStdString();
  // Replaces the shared server's port before the page is made.
  webDav.port = own.port();
  ASSERT_TRUE(test::writeFile(localPackage(), packageBytes));
  auto page = makePage();
  QObject scope;
  // The overlay's first percentage comes once the folder is ready, right before the bytes.
  QObject::connect(&overlay, &ToastService::busyChanged, &scope, [&] {
    // The running check keeps later percentages from stopping the server a second time.
    if (overlay.hasProgress() && own.isRunning()) own.stop();
  });

  await(page->upgrade());

  EXPECT_FALSE(own.isRunning());
  // The folder exists and the file does not, which places the break between the two steps. The
  // root is read straight from disk, so it can be checked after the server has stopped.
  EXPECT_TRUE(QFileInfo(QDir(own.documentRoot()).filePath("OTA")).isDir());
  EXPECT_FALSE(QFile::exists(QDir(own.documentRoot()).filePath(QString("OTA/") + packageFile)));
  ASSERT_TRUE(page->isResultShown());
  EXPECT_EQ(page->resultText(), "Failed to upload firmware, please try again!");
  EXPECT_FALSE(page->isBusy());
  EXPECT_FALSE(overlay.busy());
  EXPECT_EQ(keepAwake.holders(), 0);
}

// Refuses every link, so no test can start a real browser.
class NoBrowser final : public UrlOpener {
 public:
  bool open(const QUrl&) override { return false; }
};

// The page's QML on its real state, offscreen, under the shell's dialog and toast layers.
class DevUpgradePageQuickTest : public DevUpgradePageControllerTest {
 protected:
  void SetUp() override {
    DevUpgradePageControllerTest::SetUp();
    // A static local is initialised once per process, while SetUp() runs for each test; the
    // message seam is thus installed a single time.
    static const bool seamInstalled = [] {
      l10n::installMessageSeam({}, {});
      return true;
    }();
    ASSERT_TRUE(seamInstalled);
    dialogs.attachLayer(layer);
  }
  // The view goes first because its QML items still refer to the layer, the services and the page
  // objects; the dialogs let go of the layer afterwards.
  void TearDown() override {
    view.reset();
    dialogs.detachLayer();
  }
  void showPage() {
    view = std::make_unique<QQuickView>();
    QQmlContext& root = *view->rootContext();
    // The services and context properties are set before setSource(), since the QML reads them
    // while it loads.
    provideAll(*root.engine(), pages, controls, layer, overlay, dimens);
    root.setContextProperty("scannerDevice", QVariant::fromValue<QObject*>(device.get()));
    root.setContextProperty(
        "upgradePageUrl",
        QUrl::fromLocalFile(
            QDir(QString::fromUtf8(VEYRUN_DEV_UPGRADE_QML_DIR)).filePath("DevUpgradePage.qml")));
    view->setSource(QUrl::fromLocalFile(
        QDir(QString::fromUtf8(VEYRUN_DEV_UPGRADE_TEST_QML_DIR)).filePath("DevUpgradeWindow.qml")));
    ASSERT_EQ(view->status(), QQuickView::Ready)
        << view->errors().value(0).toString().toStdString();
    // A fixed size keeps the layout and the screenshots comparable. The window must then be
    // exposed before clicks and grabs can work.
    dimens.setWindowSize(900, 640);
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
  }
  [[nodiscard]] QQuickItem* item(const QString& name) const {
    return find(view->rootObject(), name);
  }
  [[nodiscard]] static QQuickItem* find(QQuickItem* from, const QString& name) {
    return test::findNamed(from, name);
  }
  // An item that does not exist counts as not shown, so a negative check also passes for a name
  // that is missing from the page.
  [[nodiscard]] bool shown(const QString& name) const {
    auto* found = item(name);
    return found && found->isVisible();
  }
  [[nodiscard]] QString text(const QString& name) const {
    auto* found = item(name);
    return found ? found->property("text").toString() : QString();
  }
  // Sends a real click through the window at the item's centre, so the page's own input handling
  // is tested. An unscaled item of 120 by 40 at (100, 200) is clicked at (160, 220). The
  // visibility check comes first because the click goes to a position, not to an item.
  void tap(const QString& name) {
    QQuickItem* target = item(name);
    ASSERT_NE(target, nullptr) << name.toStdString();
    ASSERT_TRUE(target->isVisible()) << name.toStdString();
    const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
    QTest::mouseClick(view.get(), Qt::LeftButton, {}, centre.toPoint());
  }
  bool screenshot(const QString& name) {
    const QString folder = QString::fromUtf8(VEYRUN_TEST_ARTIFACTS_DIR);
    QDir().mkpath(folder);
    return view->grabWindow().save(QDir(folder).filePath(name + ".png"));
  }

  // A timer source apart from the page's, so stepping the count-down does not also advance the
  // back guards.
  test::ManualTimerSource guardTimers;
  BackGuard guard{guardTimers};
  BackGuard slamGuard{guardTimers};
  Navigator navigator;
  NoBrowser opener;
  ControlFactory controls{ControlFactory::Services{.pageHeaderGuard = guard,
                                                   .slamSettingGuard = slamGuard,
                                                   .navigator = navigator,
                                                   .toasts = overlay,
                                                   .opener = opener}};
  // Calls pageDeps() when a page asks for it and not during construction, when the repository and
  // device do not exist yet.
  DevUpgradePages pages{[this] { return std::optional<DevUpgradePageDeps>(pageDeps()); }};
  QmlDialogLayer layer;
  UiDimens dimens;
  std::unique_ptr<QQuickView> view;
};

TEST_F(DevUpgradePageQuickTest, upgradeNowUploadsBehindTheOverlayAndCountsDown) {
  ASSERT_TRUE(test::writeFile(localPackage(), packageBytes));
  showPage();
  ASSERT_TRUE(waitUntil([&] { return shown("upgradeNow"); }));
  EXPECT_EQ(text("latestVersion"), QString::fromUtf8("Latest version：2000"));
  EXPECT_TRUE(text("currentVersion").startsWith(QString::fromUtf8("Current version：")));
  EXPECT_TRUE(shown("changeLogButton"));
  EXPECT_TRUE(screenshot("upgrade_page"));
  bool midway = false;
  QObject scope;
  QObject::connect(&overlay, &ToastService::busyChanged, &scope, [&] {
    // Takes the first percentage below 1.0 and ignores the rest. The flag is set before the checks
    // and the screenshot, so the slot does its work once.
    if (midway || !overlay.hasProgress() || overlay.progress() >= 1.0) return;
    midway = true;
    EXPECT_TRUE(overlay.busyText().endsWith(
        "%\nThe firmware is being uploaded, please do not run the application in the "
        "background."));
    EXPECT_TRUE(screenshot("upgrade_upload_overlay"));
  });

  tap("upgradeNow");

  // The tap returns at once and the upload runs on in the event loop, so the result has to be
  // waited for.
  ASSERT_TRUE(waitUntil([&] { return shown("upgradeResult"); }, test::longWait));
  EXPECT_TRUE(midway);
  EXPECT_EQ(text("upgradeResultTitle"), "Firmware Upgrade");
  EXPECT_EQ(text("upgradeResultText"),
            "Firmware has been uploaded successfully, please wait for 35 seconds and restart the "
            "instrument to upgrade");
  EXPECT_FALSE(overlay.busy());
  EXPECT_TRUE(screenshot("upgrade_countdown"));
  // The full 35 ticks take the count to 0 and swap the text.
  for (int second = 0; second < 35; ++second) timers.advance(1s);
  EXPECT_EQ(text("upgradeResultText"), "Please restart the instrument to upgrade");
  tap("upgradeResultConfirm");
  EXPECT_TRUE(waitUntil([&] { return !shown("upgradeResult"); }));
}

// Arabic mirrors the upgrade page: the back at the right pointing right, the two versions
// from the right edge of their panel, the change-log button to the left of the latest one.
// English turns it back at once.
TEST_F(DevUpgradePageQuickTest, arabicMirrorsThePageAndEnglishTurnsItBackAtOnce) {
  test::AppLanguage language;
  ASSERT_TRUE(language.use("ar"));
  showPage();
  ASSERT_TRUE(waitUntil([&] { return shown("changeLogButton"); }));
  QQuickItem* back = item("pageHeaderBack");
  ASSERT_NE(back, nullptr);
  // A position above 0.5 lies in the right half, below it in the left half.
  ASSERT_TRUE(waitUntil([&] { return test::across(*back) > 0.5; }));
  EXPECT_GT(test::across(*item("latestVersion")), 0.5);
  EXPECT_GT(test::across(*item("currentVersion")), 0.5);
  EXPECT_LT(test::across(*item("changeLogButton")), test::across(*item("latestVersion")));
  EXPECT_NE(text("upgradeTitle"), "Firmware");
  EXPECT_TRUE(screenshot("upgrade_page-ar"));
  // Kept before the language changes, as the arrow is redrawn afterwards and the two pictures are
  // compared as mirror images.
  const QImage arabicArrow = test::shownOf(*back);

  // The page is not loaded again: the same back item is read before and after, so the layout
  // itself has to follow the language.
  ASSERT_TRUE(language.use("en"));
  EXPECT_TRUE(waitUntil([&] { return test::across(*back) < 0.5; }));
  EXPECT_LT(test::across(*item("currentVersion")), 0.5);
  EXPECT_GT(test::across(*item("changeLogButton")), test::across(*item("latestVersion")));
  EXPECT_TRUE(test::isMirrorImage(test::shownOf(*back), arabicArrow));
}

TEST_F(DevUpgradePageQuickTest, theChangeLogButtonShowsTheReleaseNotes) {
  showPage();
  ASSERT_TRUE(waitUntil([&] { return shown("changeLogButton"); }));
  tap("changeLogButton");
  ASSERT_TRUE(waitUntil([&] { return layer.showing(); }));
  ASSERT_TRUE(waitUntil([&] { return shown("changeLogText"); }));
  EXPECT_EQ(text("changeLogTitle"), "Change Log");
  // The text is the content of the release stored in SetUp().
  EXPECT_EQ(text("changeLogText"), "fixes");
}

// An empty link stands for a release without one, and an empty expected value for a name that is
// refused.
struct NameCase {
  const char* name;
  std::optional<QString> link;
  std::optional<QString> expected;
};

class PackageNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(PackageNameTest, linkGivesTheName) {
  EXPECT_EQ(DevUpgradePageController::packageName(GetParam().link), GetParam().expected);
}

// The name is whatever follows the last slash, or the whole link if it has none; without a link it
// falls back to SLAM.zip. A last segment of ".." would lead out of the target folder, so it gives
// no name at all.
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
