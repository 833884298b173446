// The settings screens on their QML and real controllers, offscreen, with the scanner emulators
// behind them and the shell's dialog and toast layers: taps on the entries, the rename dialog,
// both camera pages, the format flow, the point-cloud page and the Wi-Fi and country-code forms
// with their pickers; screenshots in test-artifacts.
#include <QDir>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>

#include <gtest/gtest.h>

#include "BuildPath.h"
#include "SettingsFixture.h"
#include "app/Messages.h"
#include "generated/l10n/MessageSeam.h"
#include "generated/ravlo/CloudEnginManager.h"
#include "generated/ravlo/FakeViewer.h"
#include "support/QuickWaits.h"
#include "support/ReadingDirection.h"
#include "ui/settings/SettingsPage.h"
#include "widgets/AppStyles.h"
#include "widgets/BackGuard.h"
#include "widgets/ControlFactory.h"
#include "widgets/ControlTexts.h"
#include "widgets/UiDimens.h"
#include "widgets/UrlOpener.h"
#include "widgets/dialog/QmlDialogLayer.h"

namespace veyrun {
namespace {

using namespace std::chrono_literals;
using test::waitUntil;

// Refuses each link and reports failure, so a control that opens a URL through its opener never
// starts a browser during a test.
class NoBrowser final : public UrlOpener {
 public:
  bool open(const QUrl&) override { return false; }
};

// Runs the real page in a window over the fixture's objects. A tap goes from QML to the
// controllers, from there to an emulator over loopback, and the answer comes back as item
// properties that the tests read by object name. Network answers take real time and are awaited
// with waitUntil, while controller delays move only when a test advances `timers` or `nowMs`.
// Member order matters: each member is built after the ones its initialiser uses, and `view` comes
// last.
class SettingsQuickTest : public test::SettingsFixture {
 protected:
  void SetUp() override {
    test::SettingsFixture::SetUp();
    // A function-local static is initialised once per process, so the first test to run installs
    // the seam and the later ones reuse it.
    static const bool seamInstalled = [] {
      l10n::installMessageSeam({}, {});
      return true;
    }();
    ASSERT_TRUE(seamInstalled);
    // The queue shows on the QML layer here, not the recording one.
    dialogs.detachLayer();
    dialogs.attachLayer(qmlLayer);
    // The base leaves `viewer` null. The lambda in deps() reads the pointer when it is called, so
    // setting it here, before a page is shown, is early enough.
    viewer = &engine;
  }
  void TearDown() override {
    // The window goes first, so its QML bindings are gone before the base clears the controllers
    // and detaches the dialog layer they refer to.
    view.reset();
    test::SettingsFixture::TearDown();
  }
  void showPage(const SlamDevicePtr& device) {
    // The context property below carries only a raw pointer. This member holds the device for as
    // long as the window may use it.
    shown = device;
    view = std::make_unique<QQuickView>();
    QQmlContext& root = *view->rootContext();
    // All context properties are set before setSource, because the bindings are evaluated while
    // the document loads and names missing then would be reference errors.
    provideAll(*root.engine(), pages, controls, qmlLayer, overlay, dimens, styles, texts);
    root.setContextProperty("scannerDevice", QVariant::fromValue<QObject*>(device.get()));
    root.setContextProperty(
        "settingsPageUrl",
        // As the route names it: the page and the pages over it are all the module's.
        QUrl(QStringLiteral("qrc:/ui/settings/RegularSettings.qml")));
    view->setSource(QUrl::fromLocalFile(
        QDir(QString::fromUtf8(VEYRUN_SETTINGS_TEST_QML_DIR)).filePath("SettingsWindow.qml")));
    // A local file loads synchronously, so the status is final here and the first QML error can be
    // printed at once.
    ASSERT_EQ(view->status(), QQuickView::Ready)
        << view->errors().value(0).toString().toStdString();
    dimens.setWindowSize(900, 640);
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    // An exposed window may not have its rows yet. The name row stands in each expected entry
    // list, connected or not, so its appearance marks the page as ready for every scanner.
    ASSERT_TRUE(waitUntil([&] { return shownItem("entry_name"); }, test::longWait));
  }
  // From the window's content, so the popups on its overlay are found too.
  [[nodiscard]] QQuickItem* item(const QString& name) const {
    return find(view->contentItem(), name);
  }
  // Searches one subtree instead of the whole window. It is needed once a page lies over the
  // general settings, since both have items called "pageHeaderBack" and "settingsTitle".
  [[nodiscard]] static QQuickItem* find(QQuickItem* from, const QString& name) {
    return test::findNamed(from, name);
  }
  // isVisible() is the effective visibility, so an item under a hidden parent counts as not shown.
  // A missing item does too, which lets the tests poll for items that QML has not created yet and
  // check absence in the same way.
  [[nodiscard]] bool shownItem(const QString& name) const {
    auto* found = item(name);
    return found && found->isVisible();
  }
  // A missing item gives an empty string instead of a failure, so a wait on a text may start
  // before its item exists.
  [[nodiscard]] QString text(const QString& name) const {
    auto* found = item(name);
    return found ? found->property("text").toString() : QString();
  }
  // A visible choice of a selector list by its text.
  [[nodiscard]] static QQuickItem* choice(QQuickItem* from, const QString& text) {
    if (!from) return nullptr;
    // Depth-first search that takes the first match. Only items with a `selected` property count,
    // so a plain label with the same words, such as a row's value, is passed over.
    if (from->isVisible() && from->property("selected").isValid() &&
        from->property("text").toString() == text) {
      return from;
    }
    for (QQuickItem* child : from->childItems()) {
      if (QQuickItem* found = choice(child, text)) return found;
    }
    return nullptr;
  }
  // Clicks at a fraction of the width and at half the height, for example 0.98 for the far end of
  // a slider. Unlike tapItem it does not wait for the item to come to rest, so the target must
  // already be laid out.
  void tapAt(QQuickItem* target, double xFraction) {
    ASSERT_NE(target, nullptr);
    const QPointF at =
        target->mapToScene(QPointF(target->width() * xFraction, target->height() / 2));
    QTest::mouseClick(view.get(), Qt::LeftButton, {}, at.toPoint());
  }
  // The entries shown, top to bottom.
  [[nodiscard]] QStringList shownEntries() const {
    QStringList keys;
    auto* column = item("settingsEntries");
    if (!column) return keys;
    // Looks at direct children only, so nested items such as "entry_name_value" do not appear as
    // entries of their own.
    for (QQuickItem* child : column->childItems()) {
      if (child->isVisible() && child->objectName().startsWith("entry_")) {
        // Drops the six characters of "entry_", so "entry_wifi" is listed as "wifi".
        keys << child->objectName().mid(6);
      }
    }
    return keys;
  }
  // A tap once the item has stopped moving: a page that has just opened may still lay out.
  void tap(const QString& name) { tapItem(item(name), name); }
  void tapItem(QQuickItem* target, const QString& name) {
    ASSERT_NE(target, nullptr) << name.toStdString();
    ASSERT_TRUE(target->isVisible()) << name.toStdString();
    // A frame lays out what changed (positioners place their children when a frame is made).
    static_cast<void>(view->grabWindow());
    // No item is expected at this point, so the first poll counts as movement and at least two
    // polls must agree before the wait ends early.
    QPointF last(-1, -1);
    waitUntil(
        [&] {
          // The bottom right corner moves when the item is shifted and also when it is resized, so
          // one point covers both. If it never rests, the wait ends after 2 s and the tap goes
          // ahead with the position of that moment.
          const QPointF now = target->mapToScene(QPointF(target->width(), target->height()));
          const bool still = now == last;
          last = now;
          return still;
        },
        2s);
    const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
    // The click goes to the window at that point, not to the item itself, so whatever lies on top
    // receives it. This is why the tests wait for the overlay to be idle and for closed dialogs to
    // disappear before the next tap.
    QTest::mouseClick(view.get(), Qt::LeftButton, {}, centre.toPoint());
  }
  bool screenshot(const QString& name) {
    const QString folder = QString::fromUtf8(VEYRUN_TEST_ARTIFACTS_DIR);
    // Creates the folder with its parents and succeeds if it already exists. The result of the
    // helper is that of save(), so an image that cannot be written fails the caller's expectation.
    QDir().mkpath(folder);
    return view->grabWindow().save(QDir(folder).filePath("settings-" + name + ".png"));
  }
  // Takes the controller from the page's own `settings` property, so a test drives the same object
  // the screen is bound to. It is null until the page exists, so call it after showPage.
  [[nodiscard]] RegularSettingsController* settings() const {
    auto* page = item("regularSettingsPage");
    return page ? qobject_cast<RegularSettingsController*>(
                      page->property("settings").value<QObject*>())
                : nullptr;
  }

  // Loads the same library path as `engine`, which is how a test can read the calls the engine
  // made to the viewer through callsOf().
  testing::FakeViewer fake{FAKE_RAVLO_UI_PATH};
  CloudEnginManager engine{
      {.libraryPath = FAKE_RAVLO_UI_PATH, .cacheFolder = folders.path("viewer-cache")}, prefs};
  // Both lambdas run only when a page asks for its services, so they pick up the fixture's state
  // at that time, including the `viewer` set in SetUp.
  SettingsPage pages{[this] { return std::optional<RegularSettingsDeps>(deps()); },
                     [this] {
                       // The form shares the fixture's dialog queue and toast service, so its
                       // toasts land in `toastsShown`. The language code stays "en" even in the
                       // tests that load another language.
                       return std::optional<WifiFormServices>(
                           WifiFormServices{.connection = connection,
                                            .dialogs = dialogs,
                                            .toasts = overlay,
                                            .languageCode = QStringLiteral("en")});
                     }};
  // The back guards have a clock of their own, so the advances that tests make on `timers` do not
  // move them.
  test::ManualTimerSource guardTimers;
  BackGuard guard{guardTimers};
  BackGuard slamGuard{guardTimers};
  NoBrowser opener;
  ControlFactory controls{ControlFactory::Services{.pageHeaderGuard = guard,
                                                   .slamSettingGuard = slamGuard,
                                                   .navigator = navigator,
                                                   .toasts = overlay,
                                                   .opener = opener}};
  QmlDialogLayer qmlLayer;
  UiDimens dimens;
  // Built from `dimens`, so it must stay declared after it.
  AppStyles styles{dimens};
  ControlTexts texts;
  SlamDevicePtr shown;
  std::unique_ptr<QQuickView> view;
};

TEST_F(SettingsQuickTest, aPellarOnItsWifiShowsItsRowsAndTheCameraPage) {
  joinWifi("pellar_00089");
  showPage(pellarDevice());
  EXPECT_EQ(text("settingsTitle"), "Settings");
  // A connected pellar has five rows. The same scanner not connected keeps only name, wifi and
  // pointCloud, as the five-tap test shows.
  EXPECT_EQ(shownEntries(),
            (QStringList{"name", "camera_pellar", "wifi", "pointCloud", "firmware"}));
  // The value comes from the scanner, so it arrives after the row itself. The list words the
  // interval as "2 seconds", while the stepper on the camera page shows the same value as "2.0".
  ASSERT_TRUE(
      waitUntil([&] { return text("entry_camera_pellar_value") == "2 seconds"; }, test::longWait));
  EXPECT_EQ(text("entry_camera_pellar_label"), "Camera Params");
  EXPECT_TRUE(screenshot("general-pellar"));

  tap("entry_camera_pellar");
  ASSERT_TRUE(waitUntil([&] { return shownItem("pellarCameraPage"); }, test::longWait));
  // The row alone is not enough: while the overlay is busy it would swallow the next tap.
  ASSERT_TRUE(
      waitUntil([&] { return shownItem("intervalRow") && !overlay.busy(); }, test::longWait));
  EXPECT_EQ(item("intervalStepper")->findChild<QQuickItem*>("stepText")->property("text"), "2.0");
  EXPECT_TRUE(shownItem("exposureRow"));
  EXPECT_EQ(text("exposureRow_value"), "60Hz");
  EXPECT_FALSE(shownItem("cameraNotice"));
  EXPECT_TRUE(screenshot("camera-pellar"));

  // The switch asks first; confirmed, work-without-camera is written before camera-off.
  forget(emulator);
  // The mark was set just before this tap, so the requests that filled the two pages stay out of
  // the list checked below.
  tap("cameraOnOff_switch");
  ASSERT_TRUE(waitUntil([&] { return shownItem("dialogConfirm"); }, test::longWait));
  tap("dialogConfirm");
  // Camera-off is the later of the two writes, so once the emulator's camera is off the earlier
  // one must have arrived as well.
  ASSERT_TRUE(waitUntil([&] { return !emulator.state().cameraOn; }, test::longWait));
  // The filter drops read requests that run alongside. The list comparison that follows is
  // ordered, so it checks the sequence and not just the presence of both writes.
  const QStringList writes = pathsOf(emulator).filter("/slam/set_");
  EXPECT_EQ(writes, (QStringList{"/slam/set_optional_settings", "/slam/set_camera_status"}));

  tap("settingsHeader");
  auto* back = item("pageHeaderBack");
  ASSERT_NE(back, nullptr);
}

TEST_F(SettingsQuickTest, thePellarStepperAndPickerWriteWhatTheOperatorChose) {
  showPage(pellarDevice());
  // Opens the page through the controller instead of its row; the way in by a tap is covered by
  // the test above.
  settings()->pressCamera();
  ASSERT_TRUE(
      waitUntil([&] { return shownItem("intervalRow") && !overlay.busy(); }, test::longWait));
  forget(emulator);
  // The stepper starts at 2.0 and moves by 0.5, so three presses give 2.0 + 3 x 0.5 = 3.5. The
  // text follows each press at once, while the write waits for the timer.
  for (int press = 0; press < 3; ++press) tap("stepPlus");
  EXPECT_EQ(text("stepText"), "3.5");
  // The write hangs on the manual clock, so it cannot slip out here however long the three taps
  // took in real time.
  EXPECT_TRUE(targetsOf(emulator, "/slam/set_take_photo_interval").isEmpty());
  timers.advance(500ms);
  ASSERT_TRUE(
      waitUntil([&] { return !targetsOf(emulator, "/slam/set_take_photo_interval").isEmpty(); },
                test::longWait));
  // The comparison is with a one-element list, so it also shows that three presses were gathered
  // into one request with the last value, with nothing sent for 2.5 or 3.0.
  EXPECT_EQ(targetsOf(emulator, "/slam/set_take_photo_interval"),
            QStringList{"/slam/set_take_photo_interval?interval=3.5"});

  // The overlay takes taps while the write runs.
  ASSERT_TRUE(waitUntil([&] { return !overlay.busy(); }, test::longWait));
  tap("exposureRow");
  ASSERT_TRUE(waitUntil([&] { return shownItem("exposurePicker"); }, test::longWait));
  QQuickItem* fifty = choice(view->rootObject(), "50Hz");
  ASSERT_NE(fifty, nullptr);
  // The tap only marks the choice in the picker; it takes effect with selectorConfirm.
  tapAt(fifty, 0.5);
  tap("selectorConfirm");
  ASSERT_TRUE(waitUntil([&] { return text("exposureRow_value") == "50Hz"; }, test::longWait));
  EXPECT_EQ(targetsOf(emulator, "/slam/set_cam_exposure_param"),
            QStringList{"/slam/set_cam_exposure_param?param=1"});
  EXPECT_FALSE(shownItem("exposurePicker"));
}

TEST_F(SettingsQuickTest, theSliderAtItsRightEndGivesTheViewerAVeryHighLevel) {
  // The scanner is not connected: the render level belongs to the viewer and the preferences, so
  // the page works without one.
  showPage(pellarDevice(false));
  tap("entry_pointCloud");
  ASSERT_TRUE(waitUntil([&] { return shownItem("pointCloudSettingsPage"); }, test::longWait));
  // Brings the slider to rest with a tap at its centre first, because the tapAt that follows does
  // not wait for the layout.
  ASSERT_NO_FATAL_FAILURE(tap("renderLevelSlider"));
  // 0.98 of the width is close enough to the end to select the highest level while still landing
  // inside the item.
  tapAt(item("renderLevelSlider"), 0.98);
  // The right end is level 4, which reaches the viewer as a cache size of 128 and is stored as the
  // text "4".
  ASSERT_TRUE(waitUntil(
      [&] { return fake.callsOf("apiSetRenderCacheSize").contains("apiSetRenderCacheSize 128"); },
      test::longWait))
      << fake.callsOf("apiSetRenderCacheSize").join(",").toStdString();
  EXPECT_EQ(prefs.text(CloudEnginManager::renderLevelKey), "4");
}

TEST_F(SettingsQuickTest, theRenameDialogShowsTheLengthMessageAndStoresAValidName) {
  showPage(pellarDevice());
  tap("entry_name");
  ASSERT_TRUE(waitUntil([&] { return shownItem("renameDialog"); }, test::longWait));
  EXPECT_EQ(text("renameTitle"), "Modify Device Name");
  auto* field = item("inputFieldText");
  ASSERT_NE(field, nullptr);
  field->forceActiveFocus();
  // One character is below the lower limit of 2, and the message must appear from the text change
  // alone, before confirm is pressed.
  field->setProperty("text", QStringLiteral("x"));
  ASSERT_TRUE(waitUntil([&] { return shownItem("renameError"); }, test::longWait));
  EXPECT_EQ(text("renameError"), "Length of the device's alias name should be 2 ~20");
  EXPECT_TRUE(screenshot("rename-length-error"));
  tap("renameConfirm");
  // Confirm must not close the dialog while the name is invalid, so the operator can correct it in
  // place.
  EXPECT_TRUE(shownItem("renameDialog"));

  // Nine characters, so the length is within 2 to 20. The tags are there to show that a name is
  // kept and displayed exactly as typed.
  field->setProperty("text", QStringLiteral("x<i>y</i>"));
  ASSERT_TRUE(waitUntil([&] { return !shownItem("renameError"); }, test::longWait));
  tap("renameConfirm");
  ASSERT_TRUE(waitUntil([&] { return text("entry_name_value") == "x<i>y</i>"; }, test::longWait));
  EXPECT_FALSE(shownItem("renameDialog"));
  // A QML Text detects markup by default and would show this name as a styled "xy". Plain text
  // keeps the tags visible.
  EXPECT_EQ(item("entry_name_value")->property("textFormat").toInt(), Qt::PlainText);
}

TEST_F(SettingsQuickTest, aSorvikSwitchesItsOpticalCameraAndFormatsItsSsd) {
  // Both cameras on and a camera fault: the indicator and the warning show.
  sorvik.state().camera.insert("optCamState", 1);
  // The states are set before the device connects and the page opens, so the first camera
  // information read already has both cameras on.
  sorvik.state().camera.insert("corCamState", 1);
  showPage(sorvikDevice());
  EXPECT_EQ(shownEntries(),
            (QStringList{"name", "camera", "wifi", "format", "pointCloud", "firmware"}));

  tap("entry_camera");
  ASSERT_TRUE(waitUntil([&] { return shownItem("sorvikCameraPage"); }, test::longWait));
  EXPECT_TRUE(shownItem("opticalCamera"));
  EXPECT_TRUE(shownItem("colorCamera"));
  EXPECT_EQ(text("opticalCamera_heading"), "Optical Camera");
  // The switch takes its position from the scanner's answer. Tapping before it shows on could
  // request the opposite change.
  ASSERT_TRUE(
      waitUntil([&] { return item("opticalCamera_onOff_switch")->property("checked").toBool(); },
                test::longWait));
  forget(sorvik);
  tap("opticalCamera_onOff_switch");
  // `toastsShown` keeps every toast, so the wait succeeds even if another toast has replaced this
  // one by the time it polls. On failure the requests and toasts so far are printed.
  ASSERT_TRUE(waitUntil([&] { return toastsShown.contains("Succeed!"); }, test::longWait))
      << pathsOf(sorvik).join(",").toStdString() << " | " << toastsShown.join(",").toStdString();
  // Here camType=4 goes with the optical camera and param=0 with switching it off. The one-element
  // list shows that the color camera was left alone.
  EXPECT_EQ(targetsOf(sorvik, "/sorvik/set_camera_configs"),
            QStringList{"/sorvik/set_camera_configs?camType=4&controlType=1&param=0"});
  ASSERT_TRUE(
      waitUntil([&] { return !item("opticalCamera_onOff_switch")->property("checked").toBool(); },
                test::longWait));
  EXPECT_TRUE(screenshot("camera-sorvik"));

  // Back to the general settings, then the format with used space 12, 12 and 3.
  settings()->back();
  ASSERT_TRUE(waitUntil([&] { return !shownItem("sorvikCameraPage"); }, test::longWait));
  scriptOn(sorvik, "/sorvik/format_storage", ok(1));
  // These answers are not sticky, so each serves one request and they are used in order. The free
  // space goes 976750, 976750, 976759, which makes the disk look unchanged once before the drop in
  // used space shows.
  for (const int used : {12, 12, 3}) {
    scriptOn(sorvik, "/sorvik/get_ssd_info",
             ok(QJsonObject{
                 {"total_space", 976762}, {"free_space", 976762 - used}, {"used_space", used}}),
             false);
  }
  forget(sorvik);
  // The camera switch already left a "Succeed!" in the list, which would end the wait below before
  // the format had run.
  toastsShown.clear();
  tap("entry_format");
  ASSERT_TRUE(waitUntil([&] { return shownItem("dialogConfirm"); }, test::longWait));
  EXPECT_EQ(text("dialogTitle"), "Format SSD");
  tap("dialogConfirm");
  ASSERT_TRUE(waitUntil(
      [&] {
        // The clock is advanced inside the poll because each round needs both: the timer has to
        // fire, and the answer has to arrive in real time before the next round is due. One large
        // advance beforehand could pass before that timer was set.
        timers.advance(3000ms);
        // Both conditions together tie the success to the third reading, the one with used space
        // 3.
        return toastsShown.contains("Succeed!") &&
               pathsOf(sorvik).count("/sorvik/get_ssd_info") == 3;
      },
      test::longWait));
  // Several rounds ask for the disk's state, but the command that erases it must be sent once
  // only.
  EXPECT_EQ(pathsOf(sorvik).count("/sorvik/format_storage"), 1);
  EXPECT_FALSE(overlay.busy());
}

TEST_F(SettingsQuickTest, theSecondGenerationFaultShowsOnTheCameraPage) {
  sorvik.state().camera.insert("optCamState", 1);
  sorvik.state().camera.insert("corCamState", 1);
  // Only the camera code is set, so the fault shown can come from nothing else. The reply is
  // sticky by default, so every later poll reports the same fault.
  scriptOn(sorvik, "/slam/get_error_status",
           ok(QJsonObject{{"code_command", 0},
                          {"code_mcu", 0},
                          {"code_fpga", 0},
                          {"code_i2000", 0},
                          {"code_imu", 0},
                          {"code_raster", 0},
                          {"code_time_sync", 0},
                          {"code_lidar", 0},
                          {"code_camera", 1}}));
  showPage(sorvikDevice());
  tap("entry_camera");
  ASSERT_TRUE(waitUntil([&] { return shownItem("sorvikCameraPage"); }, test::longWait));
  // The indicator polls every 3 s; the camera information may come after its first round.
  ASSERT_TRUE(waitUntil(
      [&] {
        timers.advance(3000ms);
        return shownItem("sorvikCameraWarning") && shownItem("errorStateIcon");
      },
      test::longWait));
  EXPECT_TRUE(screenshot("camera-sorvik-fault"));
  // The anti-flicker picker stays closed; the switches still work.
  tap("colorCamera_exposure");
  EXPECT_FALSE(shownItem("exposurePicker"));
  tap("errorStateIcon");
  ASSERT_TRUE(waitUntil([&] { return shownItem("dialogConfirm"); }, test::longWait));
  EXPECT_EQ(text("dialogTitle"), "Camera Error,");
  // This dialog only informs, so it has a confirm button and nothing to cancel.
  EXPECT_FALSE(shownItem("dialogCancel"));
}

TEST_F(SettingsQuickTest, fiveTapsShowThePublishRowOnThePointCloudPage) {
  showPage(pellarDevice(false));
  EXPECT_EQ(shownEntries(), (QStringList{"name", "wifi", "pointCloud"}));
  tap("entry_pointCloud");
  ASSERT_TRUE(waitUntil([&] { return shownItem("pointCloudSettingsPage"); }, test::longWait));
  // The slider starts at level 2, the default when no level has been stored.
  EXPECT_EQ(item("renderLevelSlider")->property("value").toDouble(), 2.0);
  EXPECT_FALSE(shownItem("cloudPreviewRow"));
  for (int tapCount = 0; tapCount < 5; ++tapCount) {
    // The controller reads the time from `nowMs`, so the five taps lie 100 ms apart, 400 ms from
    // first to last, however long each tap really takes.
    nowMs += 100;
    tap("hiddenTapArea");
  }
  ASSERT_TRUE(waitUntil([&] { return shownItem("cloudPreviewRow"); }, test::longWait));
  EXPECT_TRUE(screenshot("point-cloud-hidden-row"));
  // Closing and reopening the page shows that the revealed row belongs to the controller's state
  // and does not vanish with the page.
  settings()->back();
  ASSERT_TRUE(waitUntil([&] { return !shownItem("pointCloudSettingsPage"); }, test::longWait));
  tap("entry_pointCloud");
  ASSERT_TRUE(waitUntil([&] { return shownItem("cloudPreviewRow"); }, test::longWait));
}

// Arabic mirrors the settings pages: the header's back at the right pointing right, the title
// at the right, a row's label to the right of its value; the page opened over it the same.
// English turns them back at once.
TEST_F(SettingsQuickTest, arabicMirrorsTheSettingsPagesAndEnglishTurnsThemBackAtOnce) {
  test::AppLanguage language;
  ASSERT_TRUE(language.use("ar"));
  joinWifi("pellar_00089");
  showPage(pellarDevice());
  QQuickItem* back = item("pageHeaderBack");
  ASSERT_NE(back, nullptr);
  ASSERT_TRUE(waitUntil([&] { return test::across(*back) > 0.5; }));
  EXPECT_GT(test::across(*item("settingsTitle")), 0.5);
  EXPECT_GT(test::across(*item("entry_wifi_label")), test::across(*item("entry_wifi_value")));
  EXPECT_NE(text("settingsTitle"), "Settings");
  EXPECT_TRUE(screenshot("general-pellar-ar"));

  tap("entry_pointCloud");
  ASSERT_TRUE(waitUntil([&] { return shownItem("pointCloudSettingsPage"); }, test::longWait));
  // Two headers exist now, one on each page, so the lookup starts at the opened page to get its
  // own arrow.
  QQuickItem* overBack = find(item("pointCloudSettingsPage"), "pageHeaderBack");
  ASSERT_NE(overBack, nullptr);
  EXPECT_TRUE(waitUntil([&] { return test::across(*overBack) > 0.5; }));
  EXPECT_TRUE(screenshot("point-cloud-ar"));
  // Captured while the arrow still points right, since the later check needs it as the reference
  // for the mirrored English one.
  const QImage arabicArrow = test::shownOf(*overBack);

  // The language changes with both pages open, so the same items must turn round and take new
  // texts in place; `overBack` is used again without a new lookup.
  ASSERT_TRUE(language.use("en"));
  EXPECT_TRUE(waitUntil([&] { return test::across(*overBack) < 0.5; }));
  EXPECT_TRUE(test::isMirrorImage(test::shownOf(*overBack), arabicArrow));
  EXPECT_LT(test::across(*item("entry_wifi_label")), test::across(*item("entry_wifi_value")));
  EXPECT_EQ(text("settingsTitle"), "Settings");
}

TEST_F(SettingsQuickTest, aQuillonShowsItsRows) {
  emulator::ScannerEmulator quillon{
      {.model = emulator::ScannerModel::quillon, .serial = QStringLiteral("QUILLON220400001")}};
  ASSERT_TRUE(quillon.start());
  // The ports go into the context before storedDevice, because the store's factory builds the
  // controller from that context. sorvikDevice() cannot be used here, as it would set the ports of
  // the sorvik emulator.
  context.api.port = quillon.port();
  context.rpcPort = quillon.port();
  showPage(storedDevice(QStringLiteral("QUILLON220400001"), QStringLiteral("QUILLON_0001")));
  // A quillon has rtk and countryCode rows, and its country code takes the place of the wifi row.
  EXPECT_EQ(shownEntries(), (QStringList{"name", "rtk", "camera", "countryCode", "format",
                                         "pointCloud", "firmware"}));
  EXPECT_TRUE(screenshot("general-quillon"));
  tap("entry_camera");
  // The camera page is the sorvik's, with the optical camera left out.
  ASSERT_TRUE(waitUntil([&] { return shownItem("sorvikCameraPage"); }, test::longWait));
  EXPECT_FALSE(shownItem("opticalCamera"));
  EXPECT_TRUE(shownItem("colorCamera"));
}

// The Wi-Fi and country-code forms on their pages, with the country picker, the band picker,
// the band warning of the dialog queue and the unsaved-changes dialog.
class WifiFormsQuickTest : public SettingsQuickTest {
 protected:
  // The two writes of the pellar's Wi-Fi form, which wifiWrites() looks for. The quillon's country
  // form uses a single request on another path.
  static constexpr const char* countryPath = "/slam/set_wifi_country_code";
  static constexpr const char* modePath = "/slam/set_wifi_mode";

  // The pellar reporting CN on 2.4 GHz, the computer on its access point, its Wi-Fi page open.
  void openPellarWifi() {
    // Scripted before the page opens, so the first read already reports CN. Mode 0 is shown as
    // "2.4G" and mode 1 as "5G".
    scriptOn(emulator, "/slam/get_wifi_status",
             ok(QJsonObject{{"countryCode", "CN"}, {"wifiMode", 0}}));
    // The same name as the ssid pellarDevice() stores, which puts the computer on the scanner's
    // own network. With another name the form stays empty, as the "Office" test shows.
    joinWifi(QStringLiteral("PELLAR_0089"));
    showPage(pellarDevice());
    tap("entry_wifi");
    ASSERT_TRUE(waitUntil([&] { return shownItem("wifiConfigForm"); }, test::longWait));
    // Waits for the loaded country and an idle overlay, so that the requests that fill the form
    // fall before the mark set below.
    ASSERT_TRUE(waitUntil([&] { return text("wifiCountry_text") == "CN" && !overlay.busy(); },
                          test::longWait));
    forget(emulator);
  }
  // Opens the picker, searches and taps the country of `code`.
  void pickCountry(const QString& row, const QString& search, const QString& code,
                   const QString& shot = {}) {
    tap(row);
    ASSERT_TRUE(waitUntil([&] { return shownItem("intl_search_input_key"); }, test::longWait));
    item("intl_search_input_key")->setProperty("text", search);
    // Rows are named by country code, so "JP" gives "intl_country_JP_key" whatever text was
    // searched for.
    const QString key = "intl_country_" + code + "_key";
    ASSERT_TRUE(waitUntil([&] { return shownItem(key); }, test::longWait)) << code.toStdString();
    if (!shot.isEmpty()) {
      EXPECT_EQ(item("intl_search_input_key")->property("placeholderText").toString(),
                "Search by region name or dial code");
      EXPECT_TRUE(screenshot(shot));
    }
    tap(key);
    // The picker covers the form, so the helper returns only when it is gone and the caller's next
    // tap can reach a row.
    ASSERT_TRUE(waitUntil([&] { return !shownItem("countryPickerDialog"); }, test::longWait));
  }
  // The back arrow of the page opened over the general settings.
  void back(const QString& page) { tapItem(find(item(page), "pageHeaderBack"), page); }
  // The title of the page opened over the general settings.
  [[nodiscard]] QString pageTitle(const QString& page) const {
    QQuickItem* title = find(item(page), "settingsTitle");
    return title ? title->property("text").toString() : QString();
  }
  // Collects both kinds of write in one list in order of arrival, so a test can check that the
  // country goes before the band. targetsOf() takes one path at a time and would lose that order.
  [[nodiscard]] QStringList wifiWrites() const {
    QStringList writes;
    for (const auto& request : requestsOf(emulator)) {
      if (request.path() == countryPath || request.path() == modePath) {
        writes << QString::fromUtf8(request.target);
      }
    }
    return writes;
  }
};

TEST_F(WifiFormsQuickTest, japanLocksTheBandAndSavesCountryThenBand) {
  // An ASSERT inside a helper returns only from the helper. This wrapper stops the test as well,
  // so it does not go on with a form that never opened.
  ASSERT_NO_FATAL_FAILURE(openPellarWifi());
  EXPECT_EQ(pageTitle("wifiSettingsPage"), "Wi-Fi Settings");
  EXPECT_EQ(text("wifiBand_text"), "2.4G");
  EXPECT_EQ(text("wifiHint"),
            "Please select the country code and Wi-Fi frequency band of your current SLAM device.");
  ASSERT_NO_FATAL_FAILURE(pickCountry("wifiCountryRow", "Japan", "JP", "country-picker-search"));
  EXPECT_EQ(text("wifiCountry_text"), "JP");
  EXPECT_EQ(text("wifiBand_text"), "2.4G");
  EXPECT_FALSE(shownItem("wifiBand_arrow"));
  // A fixed band takes no tap; no recommendation for a 2.4 GHz-only country.
  tap("wifiBandRow");
  EXPECT_FALSE(shownItem("bandPicker"));
  EXPECT_EQ(text("wifiHint"),
            "Please select the country code and Wi-Fi frequency band of your current SLAM device.");
  EXPECT_TRUE(screenshot("wifi-locked-band"));

  tap("wifiSave");
  ASSERT_TRUE(waitUntil([&] { return toastsShown.contains("Succeed!"); }, test::longWait))
      << toastsShown.join(",").toStdString();
  // The band is written even though it is locked and unchanged, after the country.
  EXPECT_EQ(wifiWrites(), (QStringList{"/slam/set_wifi_country_code?countryCode=JP",
                                       "/slam/set_wifi_mode?mode=0"}));
  // No warning here, because the saved band is the one the scanner reported. The next test changes
  // it and is asked first.
  EXPECT_FALSE(shownItem("dialogConfirm"));
}

TEST_F(WifiFormsQuickTest, anotherBandWarnsFirstAndConfirmWritesIt) {
  ASSERT_NO_FATAL_FAILURE(openPellarWifi());
  ASSERT_NO_FATAL_FAILURE(pickCountry("wifiCountryRow", "united states", "US"));
  EXPECT_TRUE(shownItem("wifiBand_arrow"));
  tap("wifiBandRow");
  ASSERT_TRUE(waitUntil([&] { return shownItem("bandPicker"); }, test::longWait));
  // The recommendation is part of the choice's text in the picker only; the row shows plain "5G"
  // afterwards.
  QQuickItem* fiveG = choice(view->rootObject(), "5G(Recommended)");
  ASSERT_NE(fiveG, nullptr);
  EXPECT_TRUE(choice(view->rootObject(), "2.4G")->property("selected").toBool());
  tapAt(fiveG, 0.5);
  tap("selectorConfirm");
  ASSERT_TRUE(waitUntil([&] { return text("wifiBand_text") == "5G"; }, test::longWait));
  EXPECT_FALSE(shownItem("bandPicker"));
  // The recommendation is appended to the usual hint with no space between them, hence
  // "device.5G".
  EXPECT_TRUE(text("wifiHint").endsWith("device.5G Wi-Fi frequency band is recommended."));

  tap("wifiSave");
  ASSERT_TRUE(waitUntil([&] { return shownItem("dialogConfirm"); }, test::longWait));
  EXPECT_EQ(text("dialogTitle"), "Wi-Fi Settings");
  EXPECT_TRUE(text("dialogContent").startsWith("After changing the frequency band"));
  EXPECT_FALSE(shownItem("dialogCancel"));
  // Saving has only raised the warning so far. Neither the country nor the band may reach the
  // scanner before it is confirmed.
  EXPECT_TRUE(wifiWrites().isEmpty());
  EXPECT_TRUE(screenshot("wifi-band-warning"));
  tap("dialogConfirm");
  ASSERT_TRUE(waitUntil([&] { return toastsShown.contains("Succeed!"); }, test::longWait));
  EXPECT_EQ(wifiWrites(), (QStringList{"/slam/set_wifi_country_code?countryCode=US",
                                       "/slam/set_wifi_mode?mode=1"}));
}

TEST_F(WifiFormsQuickTest, aTapOutsideThePickerKeepsTheCountryAndBackAsksAboutChanges) {
  ASSERT_NO_FATAL_FAILURE(openPellarWifi());
  ASSERT_NO_FATAL_FAILURE(pickCountry("wifiCountryRow", "DE", "DE"));
  tap("wifiCountryRow");
  ASSERT_TRUE(waitUntil([&] { return shownItem("intl_country_list"); }, test::longWait));
  // A point in the window's corner, outside the picker, which closes it without a choice.
  QTest::mouseClick(view.get(), Qt::LeftButton, {}, QPoint(5, 5));
  ASSERT_TRUE(waitUntil([&] { return !shownItem("countryPickerDialog"); }, test::longWait));
  EXPECT_EQ(text("wifiCountry_text"), "DE");

  // Back with a change on the scanner's network asks; Ignore closes the page unsaved.
  back("wifiSettingsPage");
  ASSERT_TRUE(waitUntil([&] { return shownItem("unsavedDialog"); }, test::longWait));
  EXPECT_EQ(text("unsavedTitle"), "Unsaved Changes");
  EXPECT_EQ(text("unsavedContent"), "Some changes have not been processed. Save now?");
  EXPECT_TRUE(shownItem("unsavedIgnore"));
  tap("unsavedIgnore");
  // Waits until the page no longer exists, not merely until it is hidden, so opening it again
  // starts with a fresh form.
  ASSERT_TRUE(waitUntil([&] { return !item("wifiSettingsPage"); }, test::longWait));
  EXPECT_TRUE(shownItem("entry_wifi"));
  EXPECT_TRUE(wifiWrites().isEmpty());

  // Again, and Save writes and closes the page.
  tap("entry_wifi");
  // CN again shows that the ignored DE was dropped and the form was filled from the scanner anew.
  ASSERT_TRUE(waitUntil([&] { return text("wifiCountry_text") == "CN" && !overlay.busy(); },
                        test::longWait));
  ASSERT_NO_FATAL_FAILURE(pickCountry("wifiCountryRow", "FR", "FR"));
  back("wifiSettingsPage");
  ASSERT_TRUE(waitUntil([&] { return shownItem("unsavedSave"); }, test::longWait));
  tap("unsavedSave");
  ASSERT_TRUE(waitUntil([&] { return !item("wifiSettingsPage"); }, test::longWait));
  // The mark has not moved since the form first opened, so this list covers both visits and also
  // proves that DE was never written.
  EXPECT_EQ(wifiWrites(), (QStringList{"/slam/set_wifi_country_code?countryCode=FR",
                                       "/slam/set_wifi_mode?mode=0"}));
}

TEST_F(WifiFormsQuickTest, offTheScannersNetworkTheFormIsEmptyAndBackCloses) {
  joinWifi(QStringLiteral("Office"));
  showPage(pellarDevice());
  forget(emulator);
  tap("entry_wifi");
  ASSERT_TRUE(waitUntil([&] { return shownItem("wifiConfigForm"); }, test::longWait));
  // Absence cannot be waited for, so a stray request gets 200 ms to arrive before the check that
  // there was none.
  settle();
  EXPECT_EQ(text("wifiCountry_text"), "Select the country code");
  EXPECT_EQ(text("wifiBand_text"), "Select the frequency band");
  EXPECT_TRUE(pathsOf(emulator).filter("wifi").isEmpty());
  tap("wifiSave");
  ASSERT_TRUE(waitUntil([&] { return toastsShown.contains("Please connect to SLAM's Wi-Fi"); },
                        test::longWait));
  ASSERT_NO_FATAL_FAILURE(pickCountry("wifiCountryRow", "DE", "DE"));
  back("wifiSettingsPage");
  ASSERT_TRUE(waitUntil([&] { return !item("wifiSettingsPage"); }, test::longWait));
  // A country was picked, yet back does not ask: away from the scanner's network the change could
  // not be saved.
  EXPECT_FALSE(shownItem("unsavedDialog"));
}

TEST_F(WifiFormsQuickTest, theCountryCodeFormSavesOnlyAChangeWithTheReportedBand) {
  emulator::ScannerEmulator quillon{
      {.model = emulator::ScannerModel::quillon, .serial = QStringLiteral("QUILLON220400001")}};
  ASSERT_TRUE(quillon.start());
  context.api.port = quillon.port();
  context.rpcPort = quillon.port();
  showPage(storedDevice(QStringLiteral("QUILLON220400001"), QStringLiteral("QUILLON_0001")));
  tap("entry_countryCode");
  ASSERT_TRUE(waitUntil([&] { return shownItem("areaCodeForm"); }, test::longWait));
  ASSERT_TRUE(waitUntil([&] { return text("areaCountry_text") == "CN" && !overlay.busy(); },
                        test::longWait));
  EXPECT_EQ(pageTitle("areaSettingsPage"), "Country code");
  EXPECT_EQ(text("areaHint"), "Please select the country or region where your device is located.");
  // Saving is possible only when the chosen country differs from the one the scanner reported.
  EXPECT_FALSE(item("areaSave")->isEnabled());
  forget(quillon);
  // The country already saved changes nothing.
  ASSERT_NO_FATAL_FAILURE(pickCountry("areaCountryRow", "china", "CN"));
  EXPECT_FALSE(item("areaSave")->isEnabled());
  ASSERT_NO_FATAL_FAILURE(pickCountry("areaCountryRow", "Germany", "DE"));
  EXPECT_EQ(text("areaCountry_text"), "DE");
  ASSERT_TRUE(item("areaSave")->isEnabled());
  EXPECT_TRUE(screenshot("country-code"));
  tap("areaSave");
  ASSERT_TRUE(waitUntil([&] { return toastsShown.contains("Succeed!"); }, test::longWait));
  // Country and band travel in one request here. The form has no band row, so freq=0 is the band
  // the scanner reported, sent back unchanged.
  EXPECT_EQ(targetsOf(quillon, "/sorvik/set_wifi_country_mode"),
            QStringList{"/sorvik/set_wifi_country_mode?countryCode=DE&freq=0"});
  // Once the write succeeds DE is the saved country, so there is no change left and the button is
  // disabled again.
  ASSERT_TRUE(waitUntil([&] { return !item("areaSave")->isEnabled(); }, test::longWait));
  // Nothing unsaved: back closes the page without asking.
  back("areaSettingsPage");
  ASSERT_TRUE(waitUntil([&] { return !item("areaSettingsPage"); }, test::longWait));
}

// The form in Chinese: its formatted texts take the word from the catalogue's own form.
TEST_F(WifiFormsQuickTest, theFormReadsInTheAppsLanguage) {
  // Loads English again when the test ends, also when an ASSERT returns early. Otherwise later
  // tests in the same process would compare their English texts with Chinese ones.
  struct English {
    ~English() { test::await(Messages::load(SupportedLocale{QStringLiteral("en"), {}})); }
  } restore;
  test::await(Messages::load(SupportedLocale{QStringLiteral("zh"), QStringLiteral("CN")}));
  joinWifi(QStringLiteral("Office"));
  showPage(pellarDevice());
  tap("entry_wifi");
  ASSERT_TRUE(waitUntil([&] { return shownItem("wifiConfigForm"); }, test::longWait));
  EXPECT_EQ(pageTitle("wifiSettingsPage"), QString::fromUtf8("Wi-Fi设置"));
  EXPECT_EQ(text("wifiCountry_text"), QString::fromUtf8("选择国家地区码"));
  EXPECT_EQ(text("wifiBand_text"), QString::fromUtf8("选择频段"));
  EXPECT_EQ(text("wifiHint"), QString::fromUtf8("请选择您当前SLAM设备的国家地区码及Wi-Fi频段。"));
  EXPECT_TRUE(screenshot("wifi-zh"));
  tap("wifiSave");
  ASSERT_TRUE(waitUntil([&] { return toastsShown.contains(QString::fromUtf8("请连接设备Wi-Fi")); },
                        test::longWait))
      << toastsShown.join(",").toStdString();
}

}  // namespace
}  // namespace veyrun
