// The firmware prompts on the shell's real dialog and toast layers, offscreen: each prompt's
// texts, real taps on "Confirm" and "Ignore", the route each opens, and a screenshot of each in
// the build tree's test-artifacts folder.
#include <QDir>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>

#include <gtest/gtest.h>

#include "BuildPath.h"
#include "common/range_download/DownloadFixture.h"
#include "slam/controllers/ControllerFixture.h"
#include "slam/firmware/FakeReleaseCloud.h"
#include "slam/firmware/SlamFirmwareRepo.h"
#include "support/ManualTimerSource.h"
#include "utils/KeepAwake.h"
#include "widgets/UiDimens.h"
#include "widgets/dialog/OvDialog.h"
#include "widgets/dialog/QmlDialogLayer.h"
#include "widgets/overlay/ToastService.h"

namespace veyrun {
namespace {

using test::await;

// Puts a firmware repository's prompts on a real QML window. The dialogs and toasts are the
// production classes, while time, the route pushes and the online state are in the test's hands.
// Each test builds its own repository from deps().
class FirmwarePromptsQuickTest : public test::ControllerFixture {
 protected:
  void SetUp() override {
    test::ControllerFixture::SetUp();
    ASSERT_TRUE(await(store.init()).has_value());
    dialogs.attachLayer(layer);
    // The engine gets these objects before the QML is loaded, since the QML looks names up while
    // it loads.
    provideAll(*view.rootContext()->engine(), layer, toasts, dimens);
    view.setSource(QUrl::fromLocalFile(QDir(QString::fromUtf8(VEYRUN_FIRMWARE_TEST_QML_DIR))
                                           .filePath("FirmwarePromptsWindow.qml")));
    ASSERT_EQ(view.status(), QQuickView::Ready) << view.errors().value(0).toString().toStdString();
    dimens.setWindowSize(900, 640);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  }
  // The layer is declared after the dialogs and so is destroyed before them; detaching first keeps
  // them from holding a layer that is gone.
  void TearDown() override { dialogs.detachLayer(); }

  // The callbacks read the fixture when they are called, so a test can set `online` to false after
  // the repository is built. A pushed route is only written down, without its argument.
  SlamFirmwareRepoDeps deps() {
    return SlamFirmwareRepoDeps{
        .store = store,
        .cloud = client,
        .isOnline = [this]() -> QCoro::Task<bool> { co_return online; },
        .dialogs = dialogs,
        .toasts = toasts,
        .keepAwake = keepAwake,
        .timers = timers,
        .pushNamed = [this](const QString& route, const QVariant&) { pushed << route; },
        .documents = [this] { return folders.get().documents; },
    };
  }
  // The digest is that of packageBytes, and the link ends in the file name under which a test
  // later writes those bytes, so that file can pass for the downloaded package.
  void storeRelease(bool force) {
    SoftwareVersion release;
    release.version = 200;
    release.fileUrl = QStringLiteral("http://127.0.0.1:9/pellar_ota_v2.bin");
    release.content = QStringLiteral("fixes");
    release.md5 = test::md5Of(packageBytes);
    release.isForce = force;
    store.setSoftwareVersion(SlamFirmwareType::pellar, release);
  }
  SlamDevicePtr scanner() {
    std::shared_ptr<SlamDevice> made =
        SlamControllerFactory::createController(withSerial(), context);
    made->setIp(QStringLiteral("127.0.0.1"));
    return made;
  }

  [[nodiscard]] QQuickItem* item(const char* name) const {
    return view.rootObject()->findChild<QQuickItem*>(QString::fromLatin1(name));
  }
  // An item that is not found gives an empty text, so a comparison fails instead of the test
  // crashing.
  [[nodiscard]] QString text(const char* name) const {
    auto* found = item(name);
    return found ? found->property("text").toString() : QString();
  }
  // showing() is asked first, so the body is looked up only while the layer has something to show.
  [[nodiscard]] bool dialogShown() const {
    return layer.showing() && item("dialogBody")->isVisible();
  }
  // Clicks the middle of the item through the window, so the item must really be reachable there.
  // A failed assertion leaves only this helper; the calling test goes on.
  void tap(const char* name) {
    QQuickItem* button = item(name);
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->isVisible()) << name;
    const QPointF centre = button->mapToScene(QPointF(button->width() / 2, button->height() / 2));
    QTest::mouseClick(&view, Qt::LeftButton, {}, centre.toPoint());
  }
  bool screenshot(const QString& name) {
    const QString folder = QString::fromUtf8(VEYRUN_TEST_ARTIFACTS_DIR);
    QDir().mkpath(folder);
    return view.grabWindow().save(QDir(folder).filePath(name + ".png"));
  }

  // The order of the members matters: the client reads the cloud's address as it is made, and the
  // dialogs and toasts take the timers by reference. The view comes last, so it is destroyed
  // before the objects its QML uses.
  test::FakeReleaseCloud cloud;
  test::LoopbackCloudClient client{cloud.base()};
  SlamFirmwareStore store;
  test::ManualTimerSource timers;
  OvDialog dialogs{timers};
  QmlDialogLayer layer;
  ToastService toasts{timers};
  UiDimens dimens;
  RecordingKeepAwake awakeBackend;
  KeepAwake keepAwake{awakeBackend};
  bool online = true;
  QStringList pushed;
  const QByteArray packageBytes = test::packageBytes(4096, 9);
  QQuickView view;
};

// Confirm does not silence the prompt, so the second check shows it again. Only Ignore does, and
// the third check must stay quiet.
TEST_F(FirmwarePromptsQuickTest, TheDownloadPromptsConfirmOpensTheListAndIgnoreSilencesIt) {
  storeRelease(false);
  SlamFirmwareRepo repo(deps(), {scanner()});
  (void)await(repo.checkFirmwarePrepareState());
  ASSERT_TRUE(test::waitUntil([&] { return dialogShown(); }));
  EXPECT_EQ(text("dialogTitle"), "Firmware");
  EXPECT_EQ(text("dialogContent"),
            "The firmware of this device needs to be upgraded. Please connect to device's wifi to "
            "continue the upgrade");
  EXPECT_EQ(text("dialogConfirm"), "Confirm");
  EXPECT_EQ(text("dialogCancel"), "Ignore");
  EXPECT_TRUE(screenshot("firmware_prompt_download"));
  tap("dialogConfirm");
  ASSERT_TRUE(test::waitUntil([&] { return !layer.showing(); }));
  EXPECT_EQ(pushed, QStringList{"/slamFirmware"});
  (void)await(repo.checkFirmwarePrepareState());
  ASSERT_TRUE(test::waitUntil([&] { return dialogShown(); }));
  tap("dialogCancel");
  ASSERT_TRUE(test::waitUntil([&] { return !layer.showing(); }));
  EXPECT_TRUE(repo.isIgnored());
  (void)await(repo.checkFirmwarePrepareState());
  // The condition is never true, so this lets events run for the full 200 ms, giving a wrongly
  // raised prompt time to appear.
  test::waitUntil([] { return false; }, std::chrono::milliseconds(200));
  EXPECT_FALSE(layer.showing());
  EXPECT_EQ(pushed, QStringList{"/slamFirmware"});
}

// The same check gives two different prompts, depending on whether the package file is in the
// documents folder.
TEST_F(FirmwarePromptsQuickTest, TheUpgradePromptsTellToDownloadOrOpenTheUpgradePage) {
  // The emulator's system module runs release 150, below the stored 200.
  storeRelease(false);
  auto device = scanner();
  SlamFirmwareRepo repo(deps(), {device});
  context.firmware = &repo;
  repo.setCurrentDevice(device);
  // Setting the current device may raise the download prompt by itself. It gets 100 ms to show and
  // is confirmed away, and the route that confirming pushes is cleared so that only later routes
  // count.
  test::waitUntil([] { return false; }, std::chrono::milliseconds(100));
  if (layer.showing()) tap("dialogConfirm");  // the start's download prompt
  pushed.clear();
  ASSERT_TRUE(test::waitUntil([&] { return !layer.showing(); }));

  await(repo.checkDeviceUpgradeStatus());
  ASSERT_TRUE(test::waitUntil([&] { return dialogShown(); }));
  EXPECT_EQ(text("dialogContent"),
            "The firmware of this device needs to be upgraded. Please disconnect the device's wifi "
            "and download the new firmware");
  EXPECT_TRUE(item("dialogCancel")->isVisible());
  EXPECT_TRUE(screenshot("firmware_prompt_upgrade_download_first"));
  tap("dialogConfirm");
  ASSERT_TRUE(test::waitUntil([&] { return !layer.showing(); }));
  // The manual clock is moved before looking, so a route pushed by a timer would be caught too.
  timers.advance(std::chrono::milliseconds(200));
  EXPECT_TRUE(pushed.isEmpty());

  // The file now has the name from the release's link and the bytes its digest was made from, so
  // the next check asks for the device's wifi instead of a download.
  ASSERT_TRUE(
      test::writeFile(QDir(folders.get().documents).filePath("pellar_ota_v2.bin"), packageBytes));
  await(repo.checkDeviceUpgradeStatus());
  ASSERT_TRUE(test::waitUntil([&] { return dialogShown(); }));
  // The text equals that of the download prompt, so the route is what tells them apart: /upgrade
  // here, /slamFirmware there.
  EXPECT_EQ(text("dialogContent"),
            "The firmware of this device needs to be upgraded. Please connect to device's wifi to "
            "continue the upgrade");
  EXPECT_TRUE(screenshot("firmware_prompt_upgrade"));
  tap("dialogConfirm");
  ASSERT_TRUE(test::waitUntil([&] { return !layer.showing(); }));
  timers.advance(std::chrono::milliseconds(100));
  EXPECT_EQ(pushed, QStringList{"/upgrade"});
}

TEST_F(FirmwarePromptsQuickTest, AForcedReleaseLeavesNoIgnoreAndOfflineDownloadsSaySo) {
  storeRelease(true);
  auto device = scanner();
  SlamFirmwareRepo repo(deps(), {device});
  context.firmware = &repo;
  repo.setCurrentDevice(device);
  test::waitUntil([] { return false; }, std::chrono::milliseconds(100));
  // Unlike in the test before, the routes are not cleared, because nothing here reads them.
  if (layer.showing()) tap("dialogConfirm");
  ASSERT_TRUE(test::waitUntil([&] { return !layer.showing(); }));
  await(repo.checkDeviceUpgradeStatus());
  ASSERT_TRUE(test::waitUntil([&] { return dialogShown(); }));
  // The button must be hidden, not missing: isVisible() is called on the item that was found.
  EXPECT_FALSE(item("dialogCancel")->isVisible());
  EXPECT_TRUE(screenshot("firmware_prompt_upgrade_forced"));
  tap("dialogConfirm");
  ASSERT_TRUE(test::waitUntil([&] { return !layer.showing(); }));

  // The repository asks the callback from deps(), which reads this flag anew, so no new repository
  // is needed.
  online = false;
  await(repo.startDownload(repo.tool(SlamFirmwareType::pellar)));
  ASSERT_TRUE(test::waitUntil([&] { return toasts.toastVisible(); }));
  EXPECT_EQ(toasts.toastText(), "No network. Please check your network status.");
  test::waitUntil([] { return false; }, std::chrono::milliseconds(100));
  EXPECT_TRUE(screenshot("firmware_toast_no_network"));
}

}  // namespace
}  // namespace veyrun
