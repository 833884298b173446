/*
 * Checks how SlamFirmwareRepo joins the release cloud, the stored releases, one FirmwareTool for
 * each scanner family and the dialog queue. A release travels from the cloud's answer into the
 * store and into the family's tool, and both the scanners' upgrade check and the prompts are
 * judged against it. The cloud and the file server are local fakes, the clock and timers move only
 * when a test moves them, and the dialog layer records what it is shown. Tests put releases into
 * the store before building the repository, because its tools take their first version from there.
 */
#include "slam/firmware/SlamFirmwareRepo.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include "common/range_download/DownloadFixture.h"
#include "common/range_download/TestFileServer.h"
#include "slam/controllers/ConnectionController.h"
#include "slam/controllers/ControllerFixture.h"
#include "slam/controllers/FakeWifiState.h"
#include "slam/firmware/FakeReleaseCloud.h"
#include "support/ManualTimerSource.h"
#include "utils/Detached.h"
#include "utils/KeepAwake.h"
#include "widgets/dialog/FakeDialogLayer.h"
#include "widgets/dialog/OvDialog.h"
#include "widgets/overlay/ToastService.h"

namespace veyrun {
namespace {

using test::await;
using Kind = test::ReleaseAnswer::Kind;

// Builds the data part of a cloud answer. An undefined md5 or isForce leaves the key out, while a
// null one is sent as JSON null, so a test can choose between a missing and an empty field.
QJsonObject releaseData(const QString& url, qint64 version, const QJsonValue& md5,
                        const QJsonValue& isForce = 0) {
  QJsonObject upgrade{{"version_int", version}, {"content", "fixes"}, {"version", "v9"}};
  if (!md5.isUndefined()) upgrade["md5"] = md5;
  if (!isForce.isUndefined()) upgrade["is_force"] = isForce;
  return {{"file_url", url}, {"upgrade_data", upgrade}};
}

// A complete release that compares equal to itself after a trip through the store. Its link and
// digest match nothing on the test file server, so tests that download replace both.
SoftwareVersion storedRelease(qint64 version) {
  SoftwareVersion release;
  release.version = version;
  release.fileUrl = QStringLiteral("http://127.0.0.1:9/pellar_ota_stored.bin");
  release.content = QStringLiteral("stored");
  release.md5 = QStringLiteral("0123456789abcdef0123456789abcdef");
  return release;
}

// The controllers' fixture with the pieces the firmware repository joins: the real store in a
// temporary folder, the fake cloud, the dialog queue on a recording layer, the toast service,
// a recording keep-awake backend, the update dialog's layer, and a test clock.
class SlamFirmwareRepoTest : public test::ControllerFixture {
 protected:
  // The store has to be initialised before a test writes releases to it, and the dialog queue
  // needs its layer before anything can be shown.
  void SetUp() override {
    test::ControllerFixture::SetUp();
    ASSERT_TRUE(cloud.isListening());
    ASSERT_TRUE(files.isListening());
    ASSERT_TRUE(await(store.init()).has_value());
    dialogs.attachLayer(layer);
  }
  // layer is declared after dialogs and so destroyed first; detaching it here keeps the queue from
  // holding a layer that is gone.
  void TearDown() override { dialogs.detachLayer(); }

  // The callbacks read online, now and the folders at the time of the call, so a test can change
  // them after the repository is built. Pushed routes are recorded instead of opened.
  SlamFirmwareRepoDeps deps() {
    return SlamFirmwareRepoDeps{
        .store = store,
        .cloud = client,
        .isOnline = [this]() -> QCoro::Task<bool> { co_return online; },
        .dialogs = dialogs,
        .toasts = toasts,
        .keepAwake = keepAwake,
        .timers = timers,
        .pushNamed = [this](const QString& route,
                            const QVariant& argument) { pushed.emplace_back(route, argument); },
        .documents = [this] { return folders.get().documents; },
        .dialogLayer = &updateLayer,
        .clock = [this] { return now; },
        .timeouts = {.connect = std::chrono::milliseconds(5000),
                     .inactivity = std::chrono::milliseconds(400)},
    };
  }

  // The factory may return null for a serial it has no controller for, hence the check before the
  // address is set. The address points at this machine, where the scanner is emulated.
  SlamDevicePtr device(const QString& sn) {
    BaseSlamDevice record = withSerial(sn);
    std::shared_ptr<SlamDevice> made = SlamControllerFactory::createController(record, context);
    if (made) made->setIp(QStringLiteral("127.0.0.1"));
    return made;
  }
  SlamDevicePtr pellar() { return device(QString::fromLatin1(serial)); }
  SlamDevicePtr sorvik() { return device(QStringLiteral("SORVIK123456")); }

  // The types in the order the dialogs were shown, for comparing a whole sequence at once.
  std::vector<DialogType> shownTypes() const {
    std::vector<DialogType> types;
    for (const auto& request : layer.shown) types.push_back(request.type);
    return types;
  }
  // Runs the event loop for the full 100 ms, because the condition never holds. Tests use it to
  // let queued dialogs come up, or to show that none does.
  void settle() {
    test::waitUntil([] { return false; }, std::chrono::milliseconds(100));
  }

  test::FakeReleaseCloud cloud;
  test::LoopbackCloudClient client{cloud.base()};
  test::TestFileServer files{test::packageBytes(200000, 5)};
  SlamFirmwareStore store;
  test::ManualTimerSource timers;
  // Built on timers, so delays inside the queue pass only through timers.advance().
  OvDialog dialogs{timers};
  test::FakeDialogLayer layer;
  ToastService toasts{timers};
  RecordingKeepAwake awakeBackend;
  KeepAwake keepAwake{awakeBackend};
  FirmwareDialogLayer updateLayer;
  bool online = true;
  std::vector<std::pair<QString, QVariant>> pushed;
  // Starts at one hour and stands still until a test adds to it, which makes the interval between
  // periodic updates exact.
  FrequencyControlledUpdater::TimePoint now{std::chrono::hours(1)};
};

TEST_F(SlamFirmwareRepoTest, AsksTheCloudForEveryKnownFamilyAndStoresTheReleases) {
  cloud.answers["pellar_firmware"] = {.kind = Kind::release,
                                      .data = releaseData(files.url().toString(), 200, "abc", 1)};
  cloud.answers["sorvik_firmware"] = {
      .kind = Kind::release, .data = releaseData(files.url("trn01k_ap_s.bin").toString(), 7, "d")};
  // Three scanners but two families: the second pellar adds neither a tool nor a cloud request,
  // and the families keep the order in which they first appeared.
  SlamFirmwareRepo repo(deps(), {pellar(), sorvik(), pellar()});
  EXPECT_EQ(repo.deviceTypes(),
            (std::vector<SlamFirmwareType>{SlamFirmwareType::pellar, SlamFirmwareType::sorvik}));
  await(repo.updateLatest());
  EXPECT_EQ(cloud.categories(), (QStringList{"pellar_firmware", "sorvik_firmware"}));
  // Each request carries a category and a version_int of 1, and no other keys that could identify
  // a scanner.
  for (const auto& body : cloud.bodies) {
    EXPECT_EQ(body.value("version_int"), 1);
    EXPECT_EQ(body.keys(), (QStringList{"category", "version_int"}));
  }
  EXPECT_EQ(cloud.paths.value(0), "/api/system/upgrade/update");
  ASSERT_NE(repo.tool(SlamFirmwareType::pellar), nullptr);
  // The new release has to reach both places: the tool, checked here for pellar, and the store,
  // checked below for sorvik.
  EXPECT_EQ(repo.tool(SlamFirmwareType::pellar)->softwareVersion().version, 200);
  EXPECT_TRUE(repo.tool(SlamFirmwareType::pellar)->softwareVersion().isForce);
  EXPECT_EQ(store.getSoftwareVersion(SlamFirmwareType::sorvik)->version, 7);
  const auto lines = appLog();
  EXPECT_FALSE(lines.filter("pellar_firmware 获取最新固件成功, ").isEmpty());
  EXPECT_FALSE(lines.filter("固件准备状态：prepareNeeded").isEmpty());
}

// Two separate reasons for silence: a repository without scanners has no family to ask about, and
// one with a scanner must not ask while offline. With no tools there is nothing to prepare, so the
// state is ready.
TEST_F(SlamFirmwareRepoTest, NothingIsAskedOfflineOrWithoutAScanner) {
  SlamFirmwareRepo none(deps());
  await(none.updateLatest());
  EXPECT_EQ(await(none.checkFirmwarePrepareState()), FirmwarePrepareState::isReady);
  online = false;
  SlamFirmwareRepo offline(deps(), {pellar()});
  await(offline.updateLatest());
  EXPECT_TRUE(cloud.bodies.empty());
  EXPECT_TRUE(none.firmwareTools().empty());
}

// Separates an answer that says there is no release from one that cannot be used. A server error,
// a refusal, silence and a version_int sent as text all leave release 150 in the store and the
// tool; only a valid answer with null data removes the stored one.
TEST_F(SlamFirmwareRepoTest, AFailingCloudKeepsTheStoredReleaseAndOnlyNullDataRemovesIt) {
  const std::vector<std::pair<const char*, test::ReleaseAnswer>> failures{
      {"server error", {.kind = Kind::serverError}},
      {"refused", {.kind = Kind::refused, .msg = "category unknown"}},
      {"no answer", {.kind = Kind::silent}},
      {"version as text",
       {.kind = Kind::release,
        .data = QJsonObject{{"file_url", "http://h/p.bin"},
                            {"upgrade_data", QJsonObject{{"version_int", "3"}, {"content", ""}}}}}},
  };
  for (const auto& [name, answer] : failures) {
    // Stored afresh for each case, so a release lost in one failure cannot hide behind the next.
    store.setSoftwareVersion(SlamFirmwareType::pellar, storedRelease(150));
    cloud.answers["pellar_firmware"] = answer;
    SlamFirmwareRepo repo(deps(), {pellar()});
    await(repo.updateLatest());
    EXPECT_EQ(store.getSoftwareVersion(SlamFirmwareType::pellar), storedRelease(150)) << name;
    EXPECT_EQ(repo.tool(SlamFirmwareType::pellar)->softwareVersion(), storedRelease(150)) << name;
  }
  cloud.answers["pellar_firmware"] = {.kind = Kind::nullData};
  // This repository still starts from release 150, which the last round left in the store. The
  // null answer then removes the stored copy.
  SlamFirmwareRepo repo(deps(), {pellar()});
  await(repo.updateLatest());
  EXPECT_FALSE(store.getSoftwareVersion(SlamFirmwareType::pellar).has_value());
  // The tool keeps what it holds.
  EXPECT_EQ(repo.tool(SlamFirmwareType::pellar)->softwareVersion(), storedRelease(150));
}

TEST_F(SlamFirmwareRepoTest, AReleaseWithoutDigestSurvivesARestart) {
  // QJsonValue() is JSON null, so the md5 key is present in the answer but holds no digest.
  cloud.answers["pellar_firmware"] = {
      .kind = Kind::release, .data = releaseData(files.url().toString(), 200, QJsonValue())};
  {
    SlamFirmwareRepo repo(deps(), {pellar()});
    await(repo.updateLatest());
  }
  // A second store reads what the first one wrote to the temporary folder, as a new start of the
  // program would. The missing digest must come back as missing, not as an empty string.
  SlamFirmwareStore restarted;
  ASSERT_TRUE(await(restarted.init()).has_value());
  const auto release = restarted.getSoftwareVersion(SlamFirmwareType::pellar);
  ASSERT_TRUE(release.has_value());
  EXPECT_EQ(release->version, 200);
  EXPECT_FALSE(release->md5.has_value());
}

// The request count tells the story. The first update asks for pellar, making 1, and 10 seconds
// later nothing is asked. Once sorvik is known the interval is set aside and both families are
// asked, making 3. After 31 more seconds both are asked again, making 5.
TEST_F(SlamFirmwareRepoTest, APeriodicUpdateWithinThirtySecondsDoesNothingUnlessANewFamilyCame) {
  SlamFirmwareRepo repo(deps(), {pellar()});
  await(repo.update());
  EXPECT_EQ(cloud.bodies.size(), 1u);
  now += std::chrono::seconds(10);
  await(repo.update());
  EXPECT_EQ(cloud.bodies.size(), 1u);
  repo.setKnownDevices({pellar(), sorvik()});
  ASSERT_NE(repo.tool(SlamFirmwareType::sorvik), nullptr);
  // Nothing is stored for sorvik and the cloud has not been asked yet, so its tool starts with the
  // empty version.
  EXPECT_EQ(repo.tool(SlamFirmwareType::sorvik)->softwareVersion(), SoftwareVersion::empty());
  await(repo.update());
  EXPECT_EQ(cloud.bodies.size(), 3u);
  now += std::chrono::seconds(31);
  await(repo.update());
  EXPECT_EQ(cloud.bodies.size(), 5u);
}

// The counterpart of the empty start: a family that joins later takes its stored release at once,
// before any cloud request.
TEST_F(SlamFirmwareRepoTest, ANewFamilysToolStartsFromTheStore) {
  store.setSoftwareVersion(SlamFirmwareType::sorvik, storedRelease(30));
  SlamFirmwareRepo repo(deps(), {pellar()});
  repo.setKnownDevices({pellar(), sorvik()});
  EXPECT_EQ(repo.tool(SlamFirmwareType::sorvik)->softwareVersion(), storedRelease(30));
}

// The scanner reports release 150. Against a stored 200 it needs an upgrade, against a stored 150
// it does not, so only a newer release counts and an equal one is left alone.
TEST_F(SlamFirmwareRepoTest, TheControllersJudgeTheirFirmwareAgainstTheRepositorysRelease) {
  // The emulator's system module runs release 150.
  store.setSoftwareVersion(SlamFirmwareType::pellar, storedRelease(200));
  auto scanner = pellar();
  SlamFirmwareRepo repo(deps(), {scanner});
  // The controller reaches the repository through the shared context, so pointing the context at
  // another repository changes what the same scanner is judged against.
  context.firmware = &repo;
  const auto needed = await(scanner->isUpgradeNeeded());
  ASSERT_TRUE(needed.has_value());
  EXPECT_TRUE(*needed);
  // The first repository already took release 200 from the store, so a second one is built to
  // start from 150.
  store.setSoftwareVersion(SlamFirmwareType::pellar, storedRelease(150));
  SlamFirmwareRepo same(deps(), {scanner});
  context.firmware = &same;
  const auto equal = await(scanner->isUpgradeNeeded());
  ASSERT_TRUE(equal.has_value());
  EXPECT_FALSE(*equal);
  // A scanner of unknown type is answered with the pellar release, whereas sorvik, a known type
  // with no tool here, gets no version at all.
  EXPECT_EQ(same.latestVersion(SlamDeviceType::unknown), 150);
  EXPECT_FALSE(same.latestVersion(SlamDeviceType::sorvik).has_value());
}

// Confirm only opens the list, so the next check prompts again. Ignore is remembered by the
// repository and silences this prompt and the device's upgrade prompt alike.
TEST_F(SlamFirmwareRepoTest, TheDownloadPromptOpensTheListAndIgnoreSilencesBothPrompts) {
  store.setSoftwareVersion(SlamFirmwareType::pellar, storedRelease(200));
  SlamFirmwareRepo repo(deps(), {pellar()});
  EXPECT_EQ(await(repo.checkFirmwarePrepareState()), FirmwarePrepareState::prepareNeeded);
  ASSERT_EQ(shownTypes(), std::vector<DialogType>{DialogType::firmwareUpdateDownloadNeed});
  BaseDialog& prompt = layer.top();
  EXPECT_EQ(prompt.title(), "Firmware");
  EXPECT_EQ(prompt.content(),
            "The firmware of this device needs to be upgraded. Please connect to device's wifi to "
            "continue the upgrade");
  EXPECT_EQ(prompt.confirmText(), "Confirm");
  EXPECT_EQ(prompt.cancelText(), "Ignore");
  prompt.confirm();
  ASSERT_EQ(pushed.size(), 1u);
  EXPECT_EQ(pushed[0].first, "/slamFirmware");
  // Lets the confirmed dialog leave the queue before the next check asks for one.
  settle();
  EXPECT_EQ(await(repo.checkFirmwarePrepareState()), FirmwarePrepareState::prepareNeeded);
  ASSERT_EQ(layer.shown.size(), 2u);
  layer.top().cancel();
  EXPECT_TRUE(repo.isIgnored());
  settle();
  (void)await(repo.checkFirmwarePrepareState());
  repo.setCurrentDevice(pellar());
  await(repo.checkDeviceUpgradeStatus());
  settle();
  // Still the two dialogs from before the ignore, although both checks have run since. The log
  // line below shows that the device check stopped because of the ignore and not for some other
  // reason.
  EXPECT_EQ(layer.shown.size(), 2u);
  EXPECT_FALSE(appLog().filter("已忽略设备固件升级").isEmpty());
}

TEST_F(SlamFirmwareRepoTest, AnOlderScannerWithoutThePackageIsToldToDownloadIt) {
  // The emulator's system module runs release 150.
  for (const bool force : {false, true}) {
    auto release = storedRelease(200);
    release.isForce = force;
    store.setSoftwareVersion(SlamFirmwareType::pellar, release);
    auto scanner = pellar();
    SlamFirmwareRepo repo(deps(), {scanner});
    context.firmware = &repo;
    repo.setCurrentDevice(scanner);
    settle();
    // Drops what came up while the repository was built and the device was set, so the dialog
    // below belongs to the explicit check.
    layer.shown.clear();
    await(repo.checkDeviceUpgradeStatus());
    settle();
    ASSERT_FALSE(layer.shown.empty()) << force;
    EXPECT_EQ(layer.shown.back().type, DialogType::firmwareUpdateDevice);
    EXPECT_EQ(layer.top().content(),
              "The firmware of this device needs to be upgraded. Please disconnect the device's "
              "wifi and download the new firmware");
    EXPECT_EQ(layer.top().showCancel(), !force);
    layer.top().confirm();
    // The upgrade page would open 100 ms after the confirm if the package were there. Going 200 ms
    // past it without a pushed route shows that this confirm leads nowhere.
    timers.advance(std::chrono::milliseconds(200));
    EXPECT_TRUE(pushed.empty());
    settle();
    // Detaching and attaching the layer gives the second round a fresh start with the queue.
    dialogs.detachLayer();
    dialogs.attachLayer(layer);
  }
}

// The same older scanner, but the package is already in the folder, so the dialog asks to join the
// device's wifi and its confirm leads to the upgrade page.
TEST_F(SlamFirmwareRepoTest, AnOlderScannerWithThePackageOpensTheUpgradePageAfterTheConfirm) {
  // The emulator's system module runs release 150.
  auto release = storedRelease(200);
  release.fileUrl = files.url().toString();
  // The package counts as present only when its digest proves it.
  release.md5 = test::md5Of("pkg");
  store.setSoftwareVersion(SlamFirmwareType::pellar, release);
  // The file's content is only "pkg", and the release's digest was set to match it. The name has
  // to be the one the release's link ends in.
  ASSERT_TRUE(test::writeFile(QDir(folders.get().documents).filePath("pellar_ota_v2.bin"), "pkg"));
  auto scanner = pellar();
  SlamFirmwareRepo repo(deps(), {scanner});
  context.firmware = &repo;
  repo.setCurrentDevice(scanner);
  settle();
  layer.shown.clear();
  await(repo.checkDeviceUpgradeStatus());
  settle();
  ASSERT_FALSE(layer.shown.empty());
  EXPECT_EQ(layer.shown.back().type, DialogType::firmwareUpdateDevice);
  EXPECT_EQ(layer.top().content(),
            "The firmware of this device needs to be upgraded. Please connect to device's wifi to "
            "continue the upgrade");
  layer.top().confirm();
  // Pins the delay between the confirm and the page: nothing at 99 ms, the route at 100 ms.
  timers.advance(std::chrono::milliseconds(99));
  EXPECT_TRUE(pushed.empty());
  timers.advance(std::chrono::milliseconds(1));
  ASSERT_EQ(pushed.size(), 1u);
  EXPECT_EQ(pushed[0].first, "/upgrade");
  // The route's argument is the very controller that was set as the current device, passed as a
  // QObject pointer.
  EXPECT_EQ(pushed[0].second.value<QObject*>(), scanner.get());
}

// While a download runs, other dialogs are held back so that nothing covers the update dialog. The
// hold must end with the download, after which the waiting prompts come up one at a time.
TEST_F(SlamFirmwareRepoTest, ADownloadFromTheListHoldsTheQueueUntilThePackageIsProven) {
  auto release = storedRelease(200);
  release.fileUrl = files.url().toString();
  release.md5 = test::md5Of(files.content);
  store.setSoftwareVersion(SlamFirmwareType::pellar, release);
  SlamFirmwareRepo repo(deps(), {pellar()});
  settle();
  // Prompts from building the repository are cleared, so the indexes below count only what follows
  // the download.
  layer.shown.clear();
  FirmwareTool* tool = repo.tool(SlamFirmwareType::pellar);
  // Runs detached because the test has to look at the dialog and the hold while the download is
  // still going on.
  detach(repo.startDownload(tool));
  ASSERT_TRUE(test::waitUntil([&] { return updateLayer.dialog() != nullptr; }));
  // The state and the hold are already in place when the dialog appears, before the package has
  // come in.
  EXPECT_EQ(repo.prepareState(), FirmwarePrepareState::downloading);
  EXPECT_TRUE(repo.isFirmwareDownloading());
  EXPECT_TRUE(dialogs.isHeld());
  EXPECT_EQ(updateLayer.dialog()->text(),
            "Downloading firmware. Please do not run the application in the background.");
  bool awakeDuring = false;
  QObject::connect(tool, &FirmwareTool::changed, [&] {
    if (tool->isDownloading() && awakeBackend.isInhibited()) awakeDuring = true;
  });
  updateLayer.dialog()->update();
  // Both conditions are needed: the tool can stop downloading before the repository has released
  // the queue.
  ASSERT_TRUE(
      test::waitUntil([&] { return !tool->isDownloading() && !dialogs.isHeld(); }, test::longWait));
  EXPECT_TRUE(awakeDuring);
  EXPECT_FALSE(awakeBackend.isInhibited());
  EXPECT_EQ(updateLayer.dialog(), nullptr);
  // The file on disk is compared with the release's digest independently of the tool's own check.
  EXPECT_EQ(test::md5sumOf(QDir(folders.get().documents).filePath("pellar_ota_v2.bin")),
            *release.md5);
  // The dismissal's prompt comes up first; the downloaded dialog waits behind it.
  ASSERT_TRUE(test::waitUntil([&] { return layer.shown.size() == 1; }));
  EXPECT_EQ(layer.shown[0].type, DialogType::firmwareUpdateDownloadNeed);
  // The queue shows one dialog at a time, so the second appears only once the first is answered.
  layer.top().confirm();
  ASSERT_TRUE(test::waitUntil([&] { return layer.shown.size() == 2; }));
  EXPECT_EQ(layer.shown[1].type, DialogType::firmwareUpdateDownloaded);
  EXPECT_EQ(layer.top().content(),
            "The firmware is downloaded successfully. Please connect to device's wifi to continue "
            "the upgrade process.");
}

// The stall after 10 bytes keeps the first attempt open while the second call is made. The
// server's count of the small request shows that no second download began.
TEST_F(SlamFirmwareRepoTest, ASecondDownloadTapWhileOneRunsIsIgnored) {
  files.faultFor = [](const test::SeenRequest& request) {
    return request.range == "bytes=0-101" ? test::ServeFault{} : test::ServeFault{.stallAfter = 10};
  };
  auto release = storedRelease(200);
  release.fileUrl = files.url().toString();
  release.md5 = test::md5Of(files.content);
  store.setSoftwareVersion(SlamFirmwareType::pellar, release);
  SlamFirmwareRepo repo(deps(), {pellar()});
  settle();
  FirmwareTool* tool = repo.tool(SlamFirmwareType::pellar);
  detach(repo.startDownload(tool));
  // No tap on the dialog's button is made here: startDownload() itself goes on to the download.
  ASSERT_TRUE(test::waitUntil([&] { return tool->isDownloading(); }));
  FirmwareUpdateDialog* opened = updateLayer.dialog();
  ASSERT_NE(opened, nullptr);
  detach(repo.startDownload(tool));
  settle();
  // The same dialog object must still be there; a second call that opened its own would have
  // replaced it.
  EXPECT_EQ(updateLayer.dialog(), opened);
  EXPECT_EQ(files.ranges().count("bytes=0-101"), 1);
  // The stall ends the attempt, which releases the queue.
  ASSERT_TRUE(test::waitUntil([&] { return !dialogs.isHeld(); }, test::longWait));
  // A failed attempt falls back to the state before it, so the download can be asked for again.
  EXPECT_EQ(repo.prepareState(), FirmwarePrepareState::prepareNeeded);
  EXPECT_EQ(toasts.toastText(), "Failed to download firmware, please try again later");
}

// The attempt ends without a single request, and yet everything a longer download takes, the hold
// on the queue and the update dialog, has to be given back.
TEST_F(SlamFirmwareRepoTest, AReleaseWithoutDigestFailsAtOnceAndReleasesTheHold) {
  auto release = storedRelease(200);
  release.fileUrl = files.url().toString();
  release.md5.reset();
  store.setSoftwareVersion(SlamFirmwareType::pellar, release);
  SlamFirmwareRepo repo(deps(), {pellar()});
  settle();
  FirmwareTool* tool = repo.tool(SlamFirmwareType::pellar);
  detach(repo.startDownload(tool));
  // The toast marks the end of the attempt, since there is no download to wait for.
  ASSERT_TRUE(test::waitUntil([&] { return !toasts.toastText().isEmpty(); }));
  EXPECT_FALSE(dialogs.isHeld());
  EXPECT_EQ(updateLayer.dialog(), nullptr);
  EXPECT_EQ(toasts.toastText(), "Failed to download firmware: Md5 validation error.");
  EXPECT_EQ(repo.prepareState(), FirmwarePrepareState::prepareNeeded);
  EXPECT_TRUE(files.requests.empty());
}

// The online check comes before the dialog and before the hold, so a toast is all that happens.
TEST_F(SlamFirmwareRepoTest, ADownloadWhileOfflineOnlySaysSo) {
  online = false;
  SlamFirmwareRepo repo(deps(), {pellar()});
  await(repo.startDownload(repo.tool(SlamFirmwareType::pellar)));
  settle();
  EXPECT_EQ(toasts.toastText(), "No network. Please check your network status.");
  EXPECT_EQ(updateLayer.dialog(), nullptr);
  EXPECT_FALSE(dialogs.isHeld());
}

// Puts the real ConnectionController in place of the fixture's flag, over a faked wifi state.
// While that state says offline, neither the cloud nor a download is tried; after it changes, the
// same repository asks the cloud.
TEST_F(SlamFirmwareRepoTest, TheConnectionControllersOnlineCheckDecidesWhetherTheCloudIsAsked) {
  test::FakeWifiState wifiState;
  wifiState.onlineAnswer = false;
  ConnectionController connection(wifiState, [](Receiver&) {});
  auto viaConnection = deps();
  // Captured by reference: connection is declared before repo and therefore outlives it.
  viaConnection.isOnline = [&connection] { return connection.getOnline(); };
  SlamFirmwareRepo repo(viaConnection, {pellar()});
  await(repo.updateLatest());
  EXPECT_TRUE(cloud.bodies.empty());
  await(repo.startDownload(repo.tool(SlamFirmwareType::pellar)));
  EXPECT_EQ(toasts.toastText(), "No network. Please check your network status.");
  wifiState.onlineAnswer = true;
  await(repo.updateLatest());
  EXPECT_EQ(cloud.categories(), QStringList{"pellar_firmware"});
}

}  // namespace
}  // namespace veyrun
