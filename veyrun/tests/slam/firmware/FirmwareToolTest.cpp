/*
 * Drives a FirmwareTool through its check, download and proof steps and looks at what is left on
 * disk, in the toasts, in the hooks and in the server's request list. A package counts as present
 * only when its digest matches the release, and files in the documents folder that carry the
 * family's mark but belong to no current release are cleared by the check. Tests call showUpdate()
 * first and then either tap through the dialog, waiting for a hook, or await onUpdate() directly.
 * On both success and failure the outcome hook comes before the dismissal.
 */
#include "slam/firmware/FirmwareTool.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <optional>

#include <gtest/gtest.h>

#include "slam/firmware/FirmwarePackageName.h"
#include "slam/firmware/FirmwareToolFixture.h"
#include "support/FileBytes.h"
#include "utils/FakeScreenSaver.h"
#include "utils/PrivateSessionBus.h"
#include "utils/ScreenSaverKeepAwake.h"

namespace veyrun {
namespace {

using test::await;
using test::md5Of;
using test::writeFile;

// Two functions are held against the same links. packageFileName gives the decoded last path
// segment or nothing, and isUsablePackageLink also looks at the scheme. That is why the file, ftp
// and scheme-less links have a name and are still not usable. Decoding comes before the judgement:
// a%2F..%2Fescape.bin holds no plain slash in its last segment, but its decoded form does and is
// refused, as are an encoded backslash, NUL and line feed.
TEST(FirmwarePackageName, TakesTheLastDecodedSegmentAndRefusesNamesThatLeaveTheFolder) {
  struct NameCase {
    const char* link;
    std::optional<QString> name;
    bool usable;
  };
  const std::vector<NameCase> cases{
      {"http://h/ota/pellar_ota_v2.bin", QStringLiteral("pellar_ota_v2.bin"), true},
      {"https://h/ota/pellar%20ota.bin?sig=1&x=/etc/passwd#frag", QStringLiteral("pellar ota.bin"),
       true},
      {"http://h/ota/a%2F..%2Fescape.bin", std::nullopt, false},
      {"http://h/ota/%2E%2E", std::nullopt, false},
      {"http://h/ota/..", std::nullopt, false},
      {"http://h/ota/", std::nullopt, false},
      {"http://h/ota/a%5Cb.bin", std::nullopt, false},
      {"http://h/ota/a%00b.bin", std::nullopt, false},
      {"http://h/ota/a%0Ab.bin", std::nullopt, false},
      {"file:///home/user/http/pellar_ota.bin", QStringLiteral("pellar_ota.bin"), false},
      {"ftp://h/pellar_ota.bin", QStringLiteral("pellar_ota.bin"), false},
      {"pellar_ota.bin", QStringLiteral("pellar_ota.bin"), false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(packageFileName(QString::fromLatin1(c.link)), c.name) << c.link;
    EXPECT_EQ(isUsablePackageLink(QString::fromLatin1(c.link)), c.usable) << c.link;
  }
  // The length limit lies between these two lines: 255 characters still make a name, 256 do not.
  EXPECT_FALSE(packageFileName("http://h/" + QString(256, u'a')).has_value());
  EXPECT_TRUE(packageFileName("http://h/" + QString(255, u'a')).has_value());
}

class FirmwareToolTest : public test::FirmwareToolFixture {};

// Both files are in the folder before the check, but only pellar_ota_v1.bin carries the family's
// mark. It is not the name the release asks for, so it goes, while the unmarked notes.txt must
// survive.
TEST_F(FirmwareToolTest, APackageOfAnotherReleaseIsDeletedAndADownloadIsNeeded) {
  auto tool = makeTool(SlamFirmwareType::pellar, release());
  ASSERT_TRUE(writeFile(inDocuments("pellar_ota_v1.bin"), "old"));
  ASSERT_TRUE(writeFile(inDocuments("notes.txt"), "mine"));
  EXPECT_TRUE(await(tool->isUpgradeNeeded()));
  EXPECT_FALSE(QFile::exists(inDocuments("pellar_ota_v1.bin")));
  EXPECT_TRUE(QFile::exists(inDocuments("notes.txt")));
}

TEST_F(FirmwareToolTest, ThePresentPackageMeansNoDownload) {
  auto tool = makeTool(SlamFirmwareType::pellar, release());
  ASSERT_TRUE(writeFile(inDocuments("pellar_ota_v2.bin"), server.content));
  // The answer is false because the file's bytes are the served content, whose digest release()
  // put into the version.
  EXPECT_FALSE(await(tool->isUpgradeNeeded()));
  EXPECT_TRUE(tool->isDownloaded());
  // Present counts only once proven: the first check compared the digest.
  EXPECT_EQ(tool->fileMd5(), md5Of(server.content));
  EXPECT_TRUE(await(tool->getDownloadState()));
  EXPECT_EQ(tool->filePath(), inDocuments("pellar_ota_v2.bin"));
}

// The piece is named after the current package with temp1 appended. Meeting it ends the walk over
// the folder with a download needed, so pellar_ota_v3.bin, which would otherwise be deleted as
// another release's package, is never reached. This depends on the entries being walked in name
// order, v2 before v3.
TEST_F(FirmwareToolTest, APieceFileStopsTheWalkBeforeLaterEntries) {
  auto tool = makeTool(SlamFirmwareType::pellar, release());
  ASSERT_TRUE(writeFile(inDocuments("pellar_ota_v2.bintemp1"), "piece"));
  ASSERT_TRUE(writeFile(inDocuments("pellar_ota_v3.bin"), "listed after the piece"));
  EXPECT_TRUE(await(tool->isUpgradeNeeded()));
  EXPECT_TRUE(QFile::exists(inDocuments("pellar_ota_v3.bin")));
}

// An empty version gives neither a name nor a digest to compare with, so the mark alone decides.
// The file is spelled Pellar_OTA to show that the mark is matched without regard to case.
TEST_F(FirmwareToolTest, WithoutALinkAnyMarkedFileCountsAsThePackage) {
  auto tool = makeTool(SlamFirmwareType::pellar, SoftwareVersion::empty());
  EXPECT_TRUE(await(tool->isUpgradeNeeded()));
  ASSERT_TRUE(writeFile(inDocuments("Pellar_OTA_any.bin"), "x"));
  EXPECT_FALSE(await(tool->isUpgradeNeeded()));
  EXPECT_TRUE(QFile::exists(inDocuments("Pellar_OTA_any.bin")));
}

// Both entries carry the mark in their names, so only their kind protects them. The link's target
// lies in a second temporary folder, which shows that neither the link nor the file behind it is
// removed.
TEST_F(FirmwareToolTest, FoldersAndLinksAreNeverDeletedOrFollowed) {
  auto tool = makeTool(SlamFirmwareType::pellar, release());
  ASSERT_TRUE(QDir(documents()).mkpath("pellar_ota_folder"));
  ASSERT_TRUE(writeFile(inDocuments("pellar_ota_folder/inside.bin"), "kept"));
  QTemporaryDir elsewhere;
  const QString outside = QDir(elsewhere.path()).filePath("victim.bin");
  ASSERT_TRUE(writeFile(outside, "outside"));
  ASSERT_TRUE(QFile::link(outside, inDocuments("pellar_ota_link.bin")));
  EXPECT_TRUE(await(tool->isUpgradeNeeded()));
  EXPECT_TRUE(QFile::exists(inDocuments("pellar_ota_folder/inside.bin")));
  EXPECT_TRUE(QFileInfo(inDocuments("pellar_ota_link.bin")).isSymLink());
  EXPECT_TRUE(QFile::exists(outside));
}

// The documents folder's own path contains pellar_ota here. Were the mark looked for in the full
// path, report.txt would match and be deleted.
TEST_F(FirmwareToolTest, OnlyTheFileNameCarriesTheMarkNotTheFoldersAbove) {
  test::TempFolders odd;
  AppFolders folders = odd.get();
  folders.documents = odd.path("tempo_pellar_ota_user/documents");
  ASSERT_TRUE(QDir().mkpath(folders.documents));
  auto deps = toolDeps();
  // The path is captured by value, so the tool's folder stays the odd one whatever the fixture's
  // folders are.
  deps.documents = [folders] { return folders.documents; };
  FirmwareTool tool(SlamFirmwareType::pellar, release(), deps);
  const QString other = QDir(folders.documents).filePath("report.txt");
  ASSERT_TRUE(writeFile(other, "mine"));
  ASSERT_TRUE(writeFile(QDir(folders.documents).filePath("pellar_ota_v2.bin"), server.content));
  EXPECT_FALSE(await(tool.isUpgradeNeeded()));
  EXPECT_TRUE(QFile::exists(other));
}

// The quillon tool's mark also matches the sorvik package, since both names begin with trn01k_ap.
// The list of held names is what tells them apart: the sorvik file is listed and stays,
// trn01k_ap_old.bin is in nobody's list and goes.
TEST_F(FirmwareToolTest, AnotherFamilysCurrentPackageIsNeverDeleted) {
  auto quillon = makeTool(SlamFirmwareType::quillon, release("trn01k_ap_quillon_v5.bin"));
  // Set after the tool was made, which works because the tool asks for the held names through a
  // callback.
  held = {"trn01k_ap_sorvik_v9.bin", "trn01k_ap_quillon_v5.bin"};
  ASSERT_TRUE(writeFile(inDocuments("trn01k_ap_sorvik_v9.bin"), "sorvik's package"));
  ASSERT_TRUE(writeFile(inDocuments("trn01k_ap_old.bin"), "nobody's"));
  EXPECT_TRUE(await(quillon->isUpgradeNeeded()));
  EXPECT_TRUE(QFile::exists(inDocuments("trn01k_ap_sorvik_v9.bin")));
  EXPECT_FALSE(QFile::exists(inDocuments("trn01k_ap_old.bin")));
}

// A short or altered file under the package's name (a kill or a power cut during an older
// download) is never reported downloaded, not even by the first check after a start.
TEST_F(FirmwareToolTest, APackageThatFailsItsDigestIsNeverDownloadedAndIsDeletedAtTheFirstCheck) {
  auto tool = makeTool(SlamFirmwareType::pellar, release());
  // The first 1000 of 300000 bytes: the right name with the wrong digest.
  ASSERT_TRUE(writeFile(inDocuments("pellar_ota_v2.bin"), server.content.left(1000)));
  EXPECT_FALSE(await(tool->getDownloadState()));
  EXPECT_FALSE(tool->isDownloaded());
  EXPECT_FALSE(await(tool->getDownloadState()));
  EXPECT_FALSE(QFile::exists(inDocuments("pellar_ota_v2.bin")));
  EXPECT_FALSE(tool->isDownloaded());
  const auto lines = test::logLines(folders.get().appSupport).filter("getDownloadState");
  // Two checks ran but only one line was logged, so the failure was handled once and the other
  // check had nothing left to remove.
  ASSERT_EQ(lines.size(), 1);
  EXPECT_TRUE(lines[0].contains("SlamFirmwareType.pellar Firmware MD5 FAILED.Going to Remove"));
}

TEST_F(FirmwareToolTest, ANewerReleaseDeletesTheProvenPackageOfTheOldOne) {
  auto tool = makeTool(SlamFirmwareType::pellar, release());
  ASSERT_TRUE(writeFile(inDocuments("pellar_ota_v2.bin"), server.content));
  ASSERT_TRUE(await(tool->getDownloadState()));
  ASSERT_TRUE(await(tool->getDownloadState()));
  ASSERT_TRUE(tool->fileMd5().has_value());
  // The file must be gone as soon as setVersion returns, with no further check awaited. The new
  // digest matches nothing the server holds, which does not matter because nothing is downloaded
  // here.
  tool->setVersion(
      release("pellar_ota_v3.bin", QStringLiteral("0123456789abcdef0123456789abcdef")));
  EXPECT_FALSE(QFile::exists(inDocuments("pellar_ota_v2.bin")));
  EXPECT_FALSE(tool->filePath().has_value());
  EXPECT_EQ(tool->downloadFileName(), "pellar_ota_v3.bin");
}

// Follows one download from the tap to the closed dialog. The dialog's texts and colours are
// checked first because the dialog is gone once the update ends.
TEST_F(FirmwareToolTest, TheUpdateButtonDownloadsProvesAndClosesTheDialog) {
  auto tool = makeTool(SlamFirmwareType::pellar, release());
  tool->showUpdate();
  ASSERT_NE(dialogLayer.dialog(), nullptr);
  EXPECT_EQ(dialogLayer.dialog()->title(), "Firmware");
  EXPECT_EQ(dialogLayer.dialog()->text(),
            "Downloading firmware. Please do not run the application in the background.");
  EXPECT_EQ(dialogLayer.dialog()->buttonText(), "Update");
  EXPECT_EQ(dialogLayer.dialog()->primaryColor().rgba(), 0xFF3F67FFu);
  EXPECT_EQ(dialogLayer.dialog()->accentColor().rgba(), 0x5AFFAC5Du);
  std::vector<double> shown;
  QObject::connect(dialogLayer.dialog(), &FirmwareUpdateDialog::progressChanged,
                   [&] { shown.push_back(dialogLayer.dialog()->progress()); });
  // The display hold exists only while the download runs, so it is sampled from the tool's changed
  // signal. Looking after the wait would find it already released.
  bool awakeWhileDownloading = false;
  QObject::connect(tool.get(), &FirmwareTool::changed, [&] {
    if (tool->isDownloading() && awakeBackend.isInhibited()) awakeWhileDownloading = true;
  });
  dialogLayer.dialog()->update();
  // The tap returns before the download is done, so the test runs the event loop until the success
  // hook arrives.
  ASSERT_TRUE(test::waitUntil([&] { return hooks.contains("success"); }, test::longWait));
  EXPECT_EQ(hooks, (QStringList{"success", "dismiss"}));
  EXPECT_EQ(dialogLayer.dialog(), nullptr);
  EXPECT_TRUE(awakeWhileDownloading);
  EXPECT_FALSE(awakeBackend.isInhibited());
  EXPECT_FALSE(tool->isDownloading());
  EXPECT_FALSE(tool->isLoading());
  EXPECT_FALSE(toasts.busy());
  EXPECT_EQ(test::md5sumOf(inDocuments("pellar_ota_v2.bin")), md5Of(server.content));
  ASSERT_FALSE(shown.empty());
  // Progress has to end at exactly full, not merely close to it.
  EXPECT_DOUBLE_EQ(shown.back(), 1.0);
  EXPECT_TRUE(await(tool->getDownloadState()));
}

// Replaces the recording backend with one that talks to a fake screen saver over a private session
// bus, and is skipped where such a bus cannot be started.
TEST_F(FirmwareToolTest, TheSessionsScreenSaverIsInhibitedWhileThePackageComesIn) {
  test::PrivateSessionBus bus;
  if (!bus.whyNot().isEmpty()) GTEST_SKIP() << bus.whyNot().toStdString();
  test::FakeScreenSaver saver(bus.connect("saver"));
  ASSERT_TRUE(saver.isRegistered());
  ScreenSaverKeepAwake backend(bus.connect("app"));
  KeepAwake layer(backend);
  auto deps = toolDeps();
  // The same dependencies as the fixture's, with only keepAwake exchanged for the layer on the
  // bus.
  FirmwareToolDeps onBus{.toasts = deps.toasts,
                         .keepAwake = layer,
                         .dialogs = deps.dialogs,
                         .documents = deps.documents,
                         .heldPackageNames = deps.heldPackageNames,
                         .timeouts = deps.timeouts};
  // The small request for bytes 0 to 101 is answered normally and the others stall after 100
  // bytes. The download therefore stays open long enough for the hold to be seen, until the 400 ms
  // inactivity limit ends it.
  server.faultFor = [](const test::SeenRequest& request) {
    return request.range == "bytes=0-101" ? test::ServeFault{}
                                          : test::ServeFault{.stallAfter = 100};
  };
  FirmwareTool tool(SlamFirmwareType::pellar, release(), onBus);
  bool done = false;
  // Dismissal is watched rather than success, since the stalled download cannot succeed.
  tool.onDismiss = [&done] { done = true; };
  tool.showUpdate();
  dialogLayer.dialog()->update();
  ASSERT_TRUE(test::waitUntil([&] { return saver.held.size() == 1; }));
  EXPECT_TRUE(tool.isDownloading());
  ASSERT_TRUE(test::waitUntil([&] { return done; }, test::longWait));
  // The release travels over the bus and may arrive after the dismissal, so it is waited for.
  // Exactly one Inhibit and one UnInhibit must have been made.
  ASSERT_TRUE(test::waitUntil([&] { return saver.held.isEmpty(); }));
  EXPECT_EQ(saver.calls, (QStringList{"Inhibit", "UnInhibit 41"}));
}

// The second tap comes before the event loop has run again, while the first tap's check is still
// pending.
TEST_F(FirmwareToolTest, ARepeatedTapWhileTheCheckRunsIsIgnored) {
  auto tool = makeTool(SlamFirmwareType::pellar, release());
  tool->showUpdate();
  dialogLayer.dialog()->update();
  dialogLayer.dialog()->update();
  ASSERT_TRUE(test::waitUntil([&] { return hooks.contains("success"); }, test::longWait));
  // The condition never holds, so this simply runs the event loop for 200 ms and gives a second
  // download the time to show itself in the counts below.
  test::waitUntil([] { return false; }, std::chrono::milliseconds(200));
  EXPECT_EQ(server.ranges().count("bytes=0-101"), 1);
  EXPECT_EQ(hooks.count("success"), 1);
}

// The loading flag has two writers, the repository's refresh of the release and the check of a
// tap: one ending leaves the other's hold in place, and a tap meanwhile starts nothing.
TEST_F(FirmwareToolTest, TheToolLoadsUntilEveryHoldHasGoneAndATapMeanwhileStartsNothing) {
  auto tool = makeTool(SlamFirmwareType::pellar, release());
  tool->showUpdate();
  // Each hold lasts as long as its object; the optionals let the test end them one at a time, the
  // older one first.
  std::optional<FirmwareTool::LoadingHold> refresh(tool->holdLoading());
  std::optional<FirmwareTool::LoadingHold> check(tool->holdLoading());
  refresh.reset();
  EXPECT_TRUE(tool->isLoading()) << "one writer's end cleared the other's";
  // The ignored tap gives back a task that is already finished, without a single request to the
  // server.
  auto tap = tool->onUpdate();
  EXPECT_TRUE(tap.isReady()) << "a tap during a check started another";
  EXPECT_TRUE(server.requests.empty());
  check.reset();
  EXPECT_FALSE(tool->isLoading());
}

// A server that ignores ranges has the package written straight into its place. Another tap on
// "Update", or another prompt, while it comes in neither checks nor removes the half-written
// file: the download ends proven.
TEST_F(FirmwareToolTest, ATapDuringTheDownloadLeavesThePackageBeingWrittenAlone) {
  server.honourRange = false;
  // With ranges ignored, the plain request without a range carries the package. It stalls after
  // 100000 of the 300000 bytes, which leaves a half-written file to tap on.
  server.faultFor = [](const test::SeenRequest& request) {
    return request.range.isEmpty() ? test::ServeFault{.stallAfter = 100000} : test::ServeFault{};
  };
  FirmwareToolDeps deps = toolDeps();
  // With the fixture's 400 ms the stall would fail the download before the taps and waits below
  // are through.
  deps.timeouts.inactivity = std::chrono::seconds(30);
  FirmwareTool tool(SlamFirmwareType::pellar, release(), deps);
  tool.onSuccess = [this] { hooks << "success"; };
  tool.onFail = [this] { hooks << "fail"; };
  tool.onDismiss = [this] { hooks << "dismiss"; };
  tool.showUpdate();
  dialogLayer.dialog()->update();
  const QString target = inDocuments("pellar_ota_v2.bin");
  // The package is written beside its name, which it takes only once proven.
  const QString writing = target + "temp0";
  // Half of the stall point is enough to know that writing is under way, and it is always reached
  // before the server stops sending.
  ASSERT_TRUE(test::waitUntil([&] { return QFileInfo(writing).size() >= 50000; }, test::longWait));
  ASSERT_TRUE(tool.isDownloading());
  EXPECT_FALSE(QFileInfo::exists(target));
  // A second tap, a second prompt and two direct checks all come while the file is incomplete.
  // Each must answer from the running download, as not downloaded and still needed, without
  // showing a loading state or touching the file.
  dialogLayer.dialog()->update();
  EXPECT_FALSE(tool.isLoading());
  EXPECT_FALSE(toasts.busy());
  tool.showUpdate();
  EXPECT_FALSE(await(tool.getDownloadState()));
  EXPECT_TRUE(await(tool.isUpgradeNeeded()));
  // Long enough for a digest of the file and its removal, had either started.
  test::waitUntil([] { return false; }, std::chrono::milliseconds(300));
  EXPECT_TRUE(QFileInfo::exists(writing));
  EXPECT_TRUE(hooks.isEmpty()) << hooks.join(',').toStdString();
  // The server sends the rest, and the first download must finish as if nothing had happened.
  server.releaseStalled();
  // Waiting for either outcome lets a failed download show up in the hooks comparison at once, not
  // as a timeout.
  ASSERT_TRUE(test::waitUntil([&] { return hooks.contains("success") || hooks.contains("fail"); },
                              test::longWait));
  EXPECT_EQ(hooks, (QStringList{"success", "dismiss"}));
  EXPECT_EQ(test::readAll(target), server.content);
  EXPECT_EQ(server.ranges().count(QByteArray()), 1) << "one plain download";
}

// A release refresh while the check runs may take the package name away: the update ends
// as without a link, and nothing is fetched.
TEST_F(FirmwareToolTest, AReleaseRefreshDuringTheCheckThatLeavesNoNameEndsTheUpdate) {
  auto tool = makeTool(SlamFirmwareType::pellar, release());
  ASSERT_TRUE(writeFile(inDocuments("pellar_ota_v2.bin"), "not yet proven"));
  tool->showUpdate();
  // Written again so that an unproven file is in place when onUpdate() starts, whatever
  // showUpdate() did with the first one.
  ASSERT_TRUE(writeFile(inDocuments("pellar_ota_v2.bin"), "not yet proven"));
  // The task is kept, not awaited, so that the release can change while its check is still
  // pending. The new link ends in a folder, so no package name can be taken from it, and the
  // update has to notice that after the check.
  auto update = tool->onUpdate();
  SoftwareVersion folderOnly = release();
  folderOnly.fileUrl = server.url("").toString();
  tool->setVersion(folderOnly);
  await(std::move(update));
  EXPECT_EQ(toasts.toastText(),
            "No need to upgrade or did not get the firmware link. Please connect the network "
            "and try again later");
  // Only the dismissal fires: having nothing to download counts neither as a success nor as a
  // failure.
  EXPECT_EQ(hooks, QStringList{"dismiss"});
  EXPECT_FALSE(toasts.busy());
  EXPECT_FALSE(tool->isLoading());
  EXPECT_TRUE(server.requests.empty());
}

// Without a digest nothing could be proven after the download, so the update fails before the
// first request and before the display is kept awake.
TEST_F(FirmwareToolTest, AReleaseWithoutDigestFailsAtOnceWithoutARequest) {
  auto version = release();
  version.md5.reset();
  auto tool = makeTool(SlamFirmwareType::pellar, version);
  tool->showUpdate();
  await(tool->onUpdate());
  EXPECT_EQ(toasts.toastText(), "Failed to download firmware: Md5 validation error.");
  EXPECT_EQ(hooks, (QStringList{"fail", "dismiss"}));
  EXPECT_TRUE(server.requests.empty());
  EXPECT_FALSE(awakeBackend.isInhibited());
  EXPECT_EQ(dialogLayer.dialog(), nullptr);
}

// The links fail in different ways: two by their scheme, one by encoded slashes in its last
// segment, one by being the parent folder and one by having no last segment at all.
TEST_F(FirmwareToolTest, ALinkThatIsNotUsableDownloadsNothingAndClosesTheDialog) {
  for (const QString& link :
       {QStringLiteral("file:///tmp/http/pellar_ota.bin"), QStringLiteral("ftp://h/pellar_ota.bin"),
        server.url("a%2F..%2F..%2Fpellar_ota.bin").toString(), server.url("..").toString(),
        server.url("").toString()}) {
    // The hooks belong to the fixture and would otherwise carry over from the link before.
    hooks.clear();
    auto version = release();
    version.fileUrl = link;
    auto tool = makeTool(SlamFirmwareType::pellar, version);
    tool->showUpdate();
    await(tool->onUpdate());
    EXPECT_EQ(toasts.toastText(),
              "No need to upgrade or did not get the firmware link. Please connect the network "
              "and try again later")
        << link.toStdString();
    EXPECT_EQ(hooks, QStringList{"dismiss"}) << link.toStdString();
    EXPECT_EQ(dialogLayer.dialog(), nullptr);
    EXPECT_FALSE(toasts.busy());
  }
  EXPECT_TRUE(server.requests.empty());
  // An empty folder shows that no piece or partial file was created either.
  EXPECT_TRUE(QDir(documents()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
}

// The package is proven before the dialog opens. The update then ends with the dismissal alone,
// since success is reported for a download and none took place.
TEST_F(FirmwareToolTest, APresentPackageEndsTheCheckWithoutADownload) {
  auto tool = makeTool(SlamFirmwareType::pellar, release());
  ASSERT_TRUE(writeFile(inDocuments("pellar_ota_v2.bin"), server.content));
  ASSERT_TRUE(await(tool->getDownloadState()));
  ASSERT_TRUE(await(tool->getDownloadState()));
  tool->showUpdate();
  await(tool->onUpdate());
  EXPECT_EQ(hooks, QStringList{"dismiss"});
  EXPECT_EQ(dialogLayer.dialog(), nullptr);
  EXPECT_TRUE(server.requests.empty());
}

TEST_F(FirmwareToolTest, APackageThatJustFailedItsDigestIsFetchedAgainToItsPlace) {
  auto tool = makeTool(SlamFirmwareType::pellar, release());
  // Nothing is in the folder yet, so this check says no without having removed anything.
  ASSERT_TRUE(await(tool->getDownloadState()) == false);
  ASSERT_TRUE(writeFile(inDocuments("pellar_ota_v2.bin"), "altered"));
  tool->showUpdate();
  // The altered file is put back after showUpdate(), so the tap itself meets a package that fails
  // its digest. The same update has to replace it with the served bytes instead of stopping at the
  // failed check.
  ASSERT_TRUE(writeFile(inDocuments("pellar_ota_v2.bin"), "altered again"));
  dialogLayer.dialog()->update();
  ASSERT_TRUE(test::waitUntil([&] { return hooks.contains("success") || hooks.contains("fail"); },
                              test::longWait));
  EXPECT_EQ(hooks, (QStringList{"success", "dismiss"}));
  EXPECT_EQ(test::readAll(inDocuments("pellar_ota_v2.bin")), server.content);
}

TEST_F(FirmwareToolTest, AStalledDownloadFailsAndLetsTheDisplaySleep) {
  // The small request succeeds, so the download really begins; the others then stop after 10 bytes
  // and the inactivity limit turns the silence into a failure.
  server.faultFor = [](const test::SeenRequest& request) {
    return request.range == "bytes=0-101" ? test::ServeFault{} : test::ServeFault{.stallAfter = 10};
  };
  auto tool = makeTool(SlamFirmwareType::pellar, release());
  tool->showUpdate();
  dialogLayer.dialog()->update();
  ASSERT_TRUE(test::waitUntil([&] { return hooks.contains("fail"); }, test::longWait));
  EXPECT_EQ(hooks, (QStringList{"fail", "dismiss"}));
  EXPECT_EQ(toasts.toastText(), "Failed to download firmware, please try again later");
  // The failure path must give up the display hold too, or the screen would stay on after the
  // dialog is gone.
  EXPECT_FALSE(awakeBackend.isInhibited());
  EXPECT_FALSE(tool->isDownloading());
  const auto lines = test::logLines(folders.get().appSupport).filter("startDownload");
  ASSERT_FALSE(lines.isEmpty());
  EXPECT_TRUE(lines.last().contains("Download Failed, "));
}

}  // namespace
}  // namespace veyrun
