// The firmware list on its real controller, the firmware repository over a fake release cloud
// and a file server on loopback, and the shell's real dialog and toast layers, offscreen: taps
// on Download, on a card and on the refresh button, and screenshots in test-artifacts.
#include <QDir>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>

#include <gtest/gtest.h>

#include "BuildPath.h"
#include "common/range_download/DownloadFixture.h"
#include "common/range_download/TestFileServer.h"
#include "generated/l10n/MessageSeam.h"
#include "route/ControllerRegistry.h"
#include "route/Navigator.h"
#include "slam/controllers/ControllerFixture.h"
#include "slam/firmware/FakeReleaseCloud.h"
#include "slam/firmware/SlamFirmwareRepo.h"
#include "support/ManualTimerSource.h"
#include "support/QuickWaits.h"
#include "support/ReadingDirection.h"
#include "ui/dev_upgrade/SlamFirmwareController.h"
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

// Refuses every link, so a tap in the tests cannot leave the window.
class FirmwareNoBrowser final : public UrlOpener {
 public:
  bool open(const QUrl&) override { return false; }
};

// Each test stores its release first, then builds its own repository with the scanners it needs,
// and then calls showPage(). The registry, the services and the view are shared through the
// fixture.
class SlamFirmwareQuickTest : public test::ControllerFixture {
 protected:
  void SetUp() override {
    test::ControllerFixture::SetUp();
    ASSERT_TRUE(files.isListening());
    ASSERT_TRUE(await(store.init()).has_value());
    // Runs once per process although SetUp() runs for each test.
    static const bool seamInstalled = [] {
      l10n::installMessageSeam({}, {});
      return true;
    }();
    ASSERT_TRUE(seamInstalled);
    dialogs.attachLayer(layer);
  }
  // The view is dropped before the controllers its QML is bound to, and the dialogs let go of the
  // layer last.
  void TearDown() override {
    view.reset();
    controllers.clear();
    dialogs.detachLayer();
  }

  // The online answer reads the flag on each call, as does the controller's, so a test can cut the
  // network in the middle by setting one field.
  SlamFirmwareRepoDeps deps() {
    return SlamFirmwareRepoDeps{
        .store = store,
        .cloud = client,
        .isOnline = [this]() -> QCoro::Task<bool> { co_return online; },
        .dialogs = dialogs,
        .toasts = toasts,
        .keepAwake = keepAwake,
        .timers = timers,
        .pushNamed = {},
        .documents = [this] { return folders.get().documents; },
    };
  }
  // The pellar release on the file server, in the store and in the fake cloud.
  void publishPellar(std::optional<QString> name = QStringLiteral("V2.0.0")) {
    // Fills the store only; a test that needs an answer from the cloud sets cloud.answers itself.
    // Passing nullopt makes a release that has a number, a link and a checksum but no name.
    SoftwareVersion release;
    release.version = 200;
    release.versionStr = std::move(name);
    release.fileUrl = files.url().toString();
    // The tags are there to show that release notes are not rendered as markup.
    release.content = QStringLiteral("<b>not bold</b>\nfixes the motor start");
    release.md5 = test::md5Of(packageBytes);
    store.setSoftwareVersion(SlamFirmwareType::pellar, release);
  }
  // The controller is built by the registry from this factory, with onInit() already called when
  // the page receives it. The factory keeps a reference to the repository, so the repository must
  // live as long as the page is in use.
  void showPage(SlamFirmwareRepo& repo) {
    controllers.registerFactory(
        QString::fromLatin1(SlamFirmwareController::registryName),
        [this, &repo]() -> std::unique_ptr<QObject> {
          auto made = std::make_unique<SlamFirmwareController>(SlamFirmwareControllerDeps{
              .firmware = repo,
              .dialogs = dialogs,
              .toasts = toasts,
              .timers = timers,
              .isOnline = [this]() -> QCoro::Task<bool> { co_return online; },
          });
          made->onInit();
          return made;
        });
    view = std::make_unique<QQuickView>();
    QQmlContext& context = *view->rootContext();
    // Services and the page's address have to be in the context before setSource() loads the
    // window that reads them.
    provideAll(*context.engine(), pages, controls, layer, toasts, dimens);
    context.setContextProperty(
        "firmwarePageUrl",
        QUrl::fromLocalFile(
            QDir(QString::fromUtf8(VEYRUN_DEV_UPGRADE_QML_DIR)).filePath("SlamFirmware.qml")));
    view->setSource(QUrl::fromLocalFile(QDir(QString::fromUtf8(VEYRUN_DEV_UPGRADE_TEST_QML_DIR))
                                            .filePath("SlamFirmwareWindow.qml")));
    ASSERT_EQ(view->status(), QQuickView::Ready)
        << view->errors().value(0).toString().toStdString();
    dimens.setWindowSize(900, 640);
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    // An exposed window does not yet mean that the page inside it has been created, so the helper
    // also waits for its root item.
    ASSERT_TRUE(waitUntil([&] { return item("slamFirmwarePage") != nullptr; }));
  }
  // Null until the controller has been created, so call it after showPage().
  [[nodiscard]] SlamFirmwareController* controller() const {
    return qobject_cast<SlamFirmwareController*>(
        controllers.find(QString::fromLatin1(SlamFirmwareController::registryName)));
  }
  // Makes a new device on each call, reached at the loopback address. Another serial gives a
  // scanner of another family, as SORVIK123456 does below.
  SlamDevicePtr scanner(const QString& sn = QString::fromLatin1(serial)) {
    std::shared_ptr<SlamDevice> made =
        SlamControllerFactory::createController(withSerial(sn), context);
    made->setIp(QStringLiteral("127.0.0.1"));
    return made;
  }

  // List delegates have no object parent, only a visual one: the search walks the item tree.
  [[nodiscard]] QQuickItem* item(const QString& name) const {
    return find(view->rootObject(), name);
  }
  [[nodiscard]] static QQuickItem* find(QQuickItem* from, const QString& name) {
    return test::findNamed(from, name);
  }
  // A missing item counts as hidden, so negative checks hold both for an invisible item and for
  // one that was never created.
  [[nodiscard]] bool shown(const QString& name) const {
    auto* found = item(name);
    return found && found->isVisible();
  }
  [[nodiscard]] QString text(const QString& name) const {
    auto* found = item(name);
    return found ? found->property("text").toString() : QString();
  }
  // Clicks the item's centre in window coordinates, through the same path as a user's tap. An
  // invisible item fails the test, as the click would otherwise land on whatever lies there.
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

  // Declared ahead of the file server that is built from it; in the same way cloud precedes
  // client, and controllers precedes pages.
  const QByteArray packageBytes = test::packageBytes(64 * 1024, 5);
  test::TestFileServer files{packageBytes};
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
  ControllerRegistry controllers;
  SlamFirmwarePages pages{controllers};
  // The back guards share the page's timer source here, so advance() moves them together with the
  // refresh hold.
  BackGuard guard{timers};
  BackGuard slamGuard{timers};
  Navigator navigator;
  FirmwareNoBrowser opener;
  ControlFactory controls{ControlFactory::Services{.pageHeaderGuard = guard,
                                                   .slamSettingGuard = slamGuard,
                                                   .navigator = navigator,
                                                   .toasts = toasts,
                                                   .opener = opener}};
  bool online = true;
  std::unique_ptr<QQuickView> view;
};

// One pellar scanner yields two cards, PELLAR and WDN47P, over the same release. Downloading from
// one card has to mark both as done.
TEST_F(SlamFirmwareQuickTest, downloadProvesThePackageAndMarksBothPellarEntries) {
  publishPellar();
  SlamFirmwareRepo repo(deps(), {scanner()});
  showPage(repo);

  ASSERT_TRUE(waitUntil([&] { return shown("firmwareDownload_PELLAR"); }));
  EXPECT_TRUE(shown("firmwareDownload_WDN47P"));
  // No scanner of this family is known, so its card must not exist at all, which is stricter than
  // being hidden.
  EXPECT_FALSE(item("firmwareCard_QUILLON"));
  EXPECT_EQ(text("firmwareVersion_PELLAR"), "V2.0.0");
  EXPECT_EQ(text("firmwareTitle"), "Firmware");

  tap("firmwareDownload_PELLAR");

  ASSERT_TRUE(waitUntil([&] { return shown("firmwareDone_PELLAR"); }, test::longWait));
  EXPECT_TRUE(shown("firmwareDone_WDN47P"));
  EXPECT_FALSE(shown("firmwareDownload_PELLAR"));
  // The file is checked on disk, since the done mark alone would not prove that the right bytes
  // arrived.
  EXPECT_EQ(test::md5sumOf(QDir(folders.get().documents).filePath("pellar_ota_v2.bin")),
            test::md5Of(packageBytes));
  EXPECT_TRUE(screenshot("firmware_list_downloaded"));
}

// Arabic mirrors the firmware list: the back at the right pointing right, a card's family and
// version at its right and its Download button at its left, the refresh button at the bottom
// left; the version keeps its Latin letters and digits. English turns it back at once.
TEST_F(SlamFirmwareQuickTest, arabicMirrorsTheListAndEnglishTurnsItBackAtOnce) {
  publishPellar();
  SlamFirmwareRepo repo(deps(), {scanner()});
  test::AppLanguage language;
  ASSERT_TRUE(language.use("ar"));
  showPage(repo);
  ASSERT_TRUE(waitUntil([&] { return shown("firmwareDownload_PELLAR"); }));
  QQuickItem* back = item("pageHeaderBack");
  ASSERT_NE(back, nullptr);
  ASSERT_TRUE(waitUntil([&] { return test::across(*back) > 0.5; }));
  EXPECT_LT(test::across(*item("firmwareDownload_PELLAR")), 0.5);
  EXPECT_GT(test::across(*item("firmwareVersion_PELLAR")), 0.5);
  EXPECT_LT(test::across(*item("firmwareRefresh")), 0.5);
  // The version name is data and stays as it is, while the title, checked next, is translated.
  EXPECT_EQ(text("firmwareVersion_PELLAR"), "V2.0.0");
  EXPECT_NE(text("firmwareTitle"), "Firmware");
  EXPECT_TRUE(screenshot("firmware_list-ar"));
  // Taken while Arabic is active; after the switch the arrow must be its mirror image.
  const QImage arabicArrow = test::shownOf(*back);

  ASSERT_TRUE(language.use("en"));
  EXPECT_TRUE(waitUntil([&] { return test::across(*back) < 0.5; }));
  EXPECT_GT(test::across(*item("firmwareDownload_PELLAR")), 0.5);
  EXPECT_GT(test::across(*item("firmwareRefresh")), 0.5);
  EXPECT_TRUE(test::isMirrorImage(test::shownOf(*back), arabicArrow));
  EXPECT_EQ(text("firmwareTitle"), "Firmware");
}

// The release still has a link and a checksum. The missing name alone turns the version into "--"
// and takes away both the button and the done mark.
TEST_F(SlamFirmwareQuickTest, aReleaseWithoutNameShowsDashesAndNoButton) {
  publishPellar(std::nullopt);
  SlamFirmwareRepo repo(deps(), {scanner()});
  showPage(repo);

  ASSERT_TRUE(waitUntil([&] { return shown("firmwareVersion_PELLAR"); }));
  EXPECT_EQ(text("firmwareVersion_PELLAR"), "--");
  EXPECT_FALSE(shown("firmwareDownload_PELLAR"));
  EXPECT_FALSE(shown("firmwareDone_PELLAR"));
  EXPECT_TRUE(screenshot("firmware_list_download_button_no_name"));
}

TEST_F(SlamFirmwareQuickTest, withoutScannersOnlyTheRefreshButtonShows) {
  SlamFirmwareRepo repo(deps(), {});
  showPage(repo);

  EXPECT_TRUE(controller()->isEmpty());
  EXPECT_TRUE(shown("firmwareRefresh"));
  // The list view is there but has no rows.
  EXPECT_EQ(item("firmwareList")->property("count").toInt(), 0);
}

TEST_F(SlamFirmwareQuickTest, aCardShowsTheChangeLogAsPlainTextOrTheOfflineToast) {
  publishPellar();
  SlamFirmwareRepo repo(deps(), {scanner()});
  showPage(repo);
  ASSERT_TRUE(waitUntil([&] { return shown("firmwareCard_PELLAR"); }));
  EXPECT_TRUE(screenshot("firmware_list_download_button"));

  tap("firmwareCard_PELLAR");
  ASSERT_TRUE(waitUntil([&] { return layer.showing(); }));
  ASSERT_TRUE(waitUntil([&] { return shown("changeLogText"); }));
  EXPECT_EQ(text("changeLogTitle"), "Change Log");
  // The tags come out literally, and the format check confirms that the item does not detect rich
  // text by itself.
  EXPECT_EQ(text("changeLogText"), "<b>not bold</b>\nfixes the motor start");
  EXPECT_EQ(item("changeLogText")->property("textFormat").toInt(), Qt::PlainText);
  EXPECT_FALSE(shown("dialogCancel"));
  EXPECT_TRUE(screenshot("firmware_change_log"));
  tap("dialogConfirm");
  ASSERT_TRUE(waitUntil([&] { return !layer.showing(); }));

  // A family without a download link, offline: the toast instead of the dialog.
  SoftwareVersion linkless;
  // Neither a link nor notes are set, only a name, so the card appears but has nothing to
  // download.
  linkless.versionStr = QStringLiteral("S1");
  store.setSoftwareVersion(SlamFirmwareType::sorvik, linkless);
  // The known devices are handed over as a whole list, so the pellar scanner is passed again
  // beside the new one.
  repo.setKnownDevices({scanner(), scanner(QStringLiteral("SORVIK123456"))});
  ASSERT_TRUE(waitUntil([&] { return shown("firmwareCard_SORVIK"); }));
  // The new family's download prompt comes first; it is not what this test looks at.
  waitUntil([&] { return layer.showing(); }, 300ms);
  if (layer.showing()) tap("dialogCancel");
  ASSERT_TRUE(waitUntil([&] { return !layer.showing(); }));
  online = false;
  tap("firmwareCard_SORVIK");
  ASSERT_TRUE(waitUntil([&] { return toasts.toastVisible(); }));
  EXPECT_EQ(toasts.toastText(), "No network. Please check your network status.");
  EXPECT_FALSE(layer.showing());
}

TEST_F(SlamFirmwareQuickTest, aSecondRefreshWithinTheHoldDoesNothing) {
  publishPellar();
  // Release 201 is one above the stored 200, so the refresh has something newer to find.
  cloud.answers["pellar_firmware"] = {
      .kind = test::ReleaseAnswer::Kind::release,
      .data = QJsonObject{{"file_url", files.url().toString()},
                          {"upgrade_data", QJsonObject{{"version_int", 201},
                                                       {"version", "V2.0.1"},
                                                       {"md5", test::md5Of(packageBytes)},
                                                       {"content", "newer"}}}}};
  SlamFirmwareRepo repo(deps(), {scanner()});
  showPage(repo);
  ASSERT_TRUE(waitUntil([&] { return shown("firmwareCard_PELLAR"); }));

  tap("firmwareRefresh");
  ASSERT_TRUE(waitUntil([&] { return toasts.toastText() == "Succeed!"; }, test::longWait));
  // The success toast does not end the refresh: the button stays held until the manual timers have
  // moved on by 2000 ms.
  EXPECT_TRUE(controller()->isRefreshing());
  EXPECT_TRUE(shown("firmwareRefreshing"));
  const auto asked = cloud.bodies.size();
  EXPECT_GE(asked, 1u);
  // Clears the first toast so that the check after the second tap can tell that no new one
  // appeared.
  toasts.hideToast();

  tap("firmwareRefresh");
  // The condition is never true, so the event loop simply runs for 100 ms. A request set off by
  // the tap would have that long to reach the cloud and raise the count.
  waitUntil([] { return false; }, 100ms);
  EXPECT_EQ(cloud.bodies.size(), asked);
  EXPECT_FALSE(toasts.toastVisible());

  // Ends the hold, and the same tap that did nothing before now sends a new request.
  timers.advance(2000ms);
  EXPECT_FALSE(controller()->isRefreshing());
  tap("firmwareRefresh");
  ASSERT_TRUE(waitUntil([&] { return cloud.bodies.size() > asked; }, test::longWait));

  // The second refresh has already asked the cloud, so it may still finish with success. Its hold
  // is then run out, otherwise the third tap would be swallowed and the offline toast would never
  // come.
  online = false;
  ASSERT_TRUE(waitUntil([&] { return toasts.toastText() == "Succeed!"; }, test::longWait));
  timers.advance(2000ms);
  tap("firmwareRefresh");
  ASSERT_TRUE(waitUntil(
      [&] { return toasts.toastText() == "No network. Please check your network status."; }));
}

}  // namespace
}  // namespace veyrun
