// Leaving a screen while its request is out: the scanner emulator holds the answer, the screen
// goes, and the busy overlay must go with it so that a tap reaches the page below; the answer
// then comes, late, and touches nothing of the screen. The app's root
// QML runs over the navigator and the shell's keys; the settings route is the one the app
// composes, on the run's installed services, and Escape leaves it as it does in the app. The
// work screens' controls are destroyed as their pages destroy them. The settings pages are the
// test's resources, under the names the routes give them.
#include <map>
#include <memory>
#include <optional>

#include <QDir>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>

#include <gtest/gtest.h>

#include "BuildPath.h"
#include "SettingsFixture.h"
#include "app/AppController.h"
#include "app/Global.h"
#include "app/ShellController.h"
#include "channel/ChannelRegistry.h"
#include "generated/l10n/MessageSeam.h"
#include "generated/ravlo/CloudEnginManager.h"
#include "route/Routes.h"
#include "slam/controllers/ServiceToastLayer.h"
#include "slam/firmware/FirmwareUpdateDialog.h"
#include "support/QuickWaits.h"
#include "support/TakenAnswers.h"
#include "support/TestGlobal.h"
#include "ui/settings/SettingsPageComposition.h"
#include "ui/settings/camera/CameraSettingsController.h"
#include "ui/slam/WorkScreenFixture.h"
#include "ui/slam/control/StandByController.h"
#include "ui/slam/control_point/SlamRecordPointControls.h"
#include "utils/AppInstance.h"
#include "utils/location/LocationController.h"
#include "widgets/AppStyles.h"
#include "widgets/BackGuard.h"
#include "widgets/ControlFactory.h"
#include "widgets/ControlTexts.h"
#include "widgets/UiDimens.h"
#include "widgets/UrlOpener.h"
#include "widgets/dialog/QmlDialogLayer.h"
#include "widgets/dialog/QtTimerSource.h"

namespace veyrun {
namespace {

using namespace std::chrono_literals;
using test::waitUntil;

// Refuses every URL, so a control that tries to open a link starts no browser on the machine that
// runs the test.
class NoUrlOpener final : public UrlOpener {
 public:
  bool open(const QUrl&) override { return false; }
};

// Where a request is out when its screen goes.
enum class Site {
  // The seven sites from here to wifiFormLoad are driven through the real settings route and left
  // with Escape. The six after them are controllers without a page of their own, left by
  // destroying them. onSettingsRoute holds the same split and must be kept in step when a site is
  // added.
  formatSsd,
  sorvikCameraWrite,
  pellarCameraLoad,
  pellarPhotoInterval,
  pellarExposure,
  pellarCameraOff,
  wifiFormLoad,
  gcpModeSwitch,
  gcpAddSorvik,
  gcpAddPellar,
  gcpAfterAnswer,
  standByClockSync,
  standByStart,
};

// One case of the test. The name becomes the last part of the test's name, so it must be unique
// among the rows and hold only letters, digits and underscores, as GoogleTest demands.
struct LeaveRow {
  const char* name;
  Site site;
};

// Each row runs the same test over a real window: a root page that counts taps, a request held at
// the emulator, and the overlay between them. The start functions bring a site to the point where
// its request is out, and the test body then takes the screen away and checks the overlay and the
// taps.
class LeaveMidRequestTest : public test::SettingsFixture,
                            public ::testing::WithParamInterface<LeaveRow> {
 protected:
  // The base fixture comes first because the store and the connection controller are built on its
  // table, uploader and Wi-Fi state. The routes come last, after the services that their pages
  // look up are installed.
  void SetUp() override {
    test::SettingsFixture::SetUp();
    // A function-local static is initialised once per process, so the message seam is installed a
    // single time however many rows run in it.
    static const bool seamInstalled = [] {
      l10n::installMessageSeam({}, {});
      return true;
    }();
    ASSERT_TRUE(seamInstalled);
    // The store makes its controllers through this lambda, which captures the fixture. TearDown
    // therefore takes the store out again before the fixture's members go.
    SlamDeviceStore::install(std::make_unique<SlamDeviceStore>(
        table,
        [this](const BaseSlamDevice& record) {
          return SlamControllerFactory::createController(record, context);
        },
        uploader));
    ConnectionController::install(
        std::make_unique<ConnectionController>(wifiState, [](Receiver&) {}));
    // The base fixture's layer is swapped for the QML one, so a dialog becomes a real item in the
    // window. The sites that tap dialogConfirm depend on it, since they look the button up by
    // name.
    dialogs.detachLayer();
    dialogs.attachLayer(qmlLayer);
    // Registrations are static and outlast a test, so what an earlier test left is cleared before
    // the root route is given its page. The settings route is added later, by showRoot.
    Routes::clearRegistrations();
    Routes::registerPage(
        QStringLiteral("/"),
        PageSpec{
            QUrl::fromLocalFile(
                QDir(QString::fromUtf8(VEYRUN_SETTINGS_TEST_QML_DIR)).filePath("BelowPage.qml")),
            {}});
  }
  // What uses the services goes before the services: the two work controllers, then the window
  // with its pages, then the routes, the connection controller and the store. Left to the member
  // destructors, the controllers and pages would outlive the installed store and connection.
  void TearDown() override {
    controls.reset();
    standBy.reset();
    view.reset();
    Routes::clearRegistrations();
    ConnectionController::install(nullptr);
    SlamDeviceStore::install(nullptr);
    test::SettingsFixture::TearDown();
  }

  // The app's root over the navigator, its first route the page below.
  void showRoot() {
    view = std::make_unique<QQuickView>();
    QQmlContext& root = *view->rootContext();
    // The objects are provided to the engine, and the settings shell is composed, before
    // setSource. The root QML is evaluated while it loads and would otherwise find none of them.
    provideAll(*root.engine(), navigator, shell, qmlLayer, firmwareDialogs, overlay, dimens, styles,
               texts, controlFactory);
    composeSettingsShell(navigator, root, pageTimers, rtk, [this]() -> CloudEnginManager& {
      // The viewer is made at the first call and the same one is returned from then on, so a row
      // that never asks for it never loads the viewer library.
      if (!appViewer) {
        appViewer.emplace(ViewerSettings{.libraryPath = FAKE_RAVLO_UI_PATH,
                                         .cacheFolder = folders.path("viewer-cache")},
                          prefs);
      }
      return *appViewer;
    });
    view->setResizeMode(QQuickView::SizeRootObjectToView);
    view->resize(900, 640);
    view->setSource(QUrl::fromLocalFile(
        QDir(QString::fromUtf8(VEYRUN_SOURCE_DIR)).filePath("app/qml/AppRoot.qml")));
    // A fatal assertion leaves only this function, not the test that called it. That is why the
    // test checks HasFatalFailure right after showRoot, and after the other void helpers.
    ASSERT_EQ(view->status(), QQuickView::Ready)
        << view->errors().value(0).toString().toStdString();
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    // The shell's keys are the window's shortcuts: they need the focus.
    view->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    ASSERT_TRUE(waitUntil([&] { return shown("pageBelow"); }, 10s));
  }
  [[nodiscard]] QQuickItem* item(const QString& name) const {
    return find(view->contentItem(), name);
  }
  [[nodiscard]] static QQuickItem* find(QQuickItem* from, const QString& name) {
    return test::findNamed(from, name);
  }
  // An item that does not exist counts as not shown. isVisible reports the effective state, so an
  // item inside a hidden parent is not shown either.
  [[nodiscard]] bool shown(const QString& name) const {
    auto* found = item(name);
    return found && found->isVisible();
  }
  // A tap in the middle of the item once it is at rest.
  void tap(const QString& name) {
    // The helper gets a lookup and not a pointer, because the item may not exist yet, or may be
    // replaced, while the helper waits for it to rest.
    ASSERT_TRUE(test::tapAtRest(*view, [&] { return item(name); })) << name.toStdString();
  }
  // Taps the middle of the window once the page below is at rest (a page still leaving takes
  // no taps); the count of taps the page below took.
  int tapTheWindow() {
    QQuickItem* below = item("pageBelow");
    // Without the page below there is no counter to read. The answer -1 can never equal an
    // expected count, so the comparison in the test fails instead of passing by chance.
    if (below == nullptr) return -1;
    EXPECT_TRUE(waitUntil([&] {
      return test::nextFrame(*view) && !test::inTransition(*below) && !test::popupEntering(*view);
    }));
    // The click goes to a point of the window, the centre of 900 by 640, and not to an item, so
    // whatever lies on top there takes it. The returned number is the page's running total, not
    // the result of this click alone.
    QTest::mouseClick(view.get(), Qt::LeftButton, {}, QPoint(450, 320));
    return below->property("taps").toInt();
  }
  // Null while the page is not there or its settings property holds no controller yet.
  // openSettings polls it for that reason.
  [[nodiscard]] RegularSettingsController* settings() const {
    auto* page = item("regularSettingsPage");
    return page ? qobject_cast<RegularSettingsController*>(
                      page->property("settings").value<QObject*>())
                : nullptr;
  }
  // The scanner reads the request and answers once the test lets it.
  static void holdAnswers(emulator::ScannerEmulator& on, const QString& path) {
    emulator::ScriptedReply reply;
    reply.action = emulator::ScriptedReply::Action::held;
    reply.sticky = true;
    // The path is cleared first, so that no answer scripted earlier is given ahead of the held
    // one. The reply is sticky so that a repeated request is held as well and not answered by the
    // emulator's normal state.
    on.script().clear(path);
    on.script().add(path, reply);
  }
  // Waits, because a request can start some time after the tap that causes it, for instance behind
  // a debounce.
  [[nodiscard]] bool busyShows() {
    return waitUntil([&] { return overlay.busy(); }, 10s);
  }

  // The general settings of the scanner as the app opens them.
  void openSettings(const SlamDevicePtr& device) {
    ASSERT_NE(device, nullptr);
    Routes::toSettingsPage(navigator, QVariant::fromValue<QObject*>(device.get()));
    // Both conditions are needed: the name row shows that the page is drawn, and the controller is
    // what the sites call next.
    ASSERT_TRUE(waitUntil([&] { return shown("entry_name") && settings() != nullptr; }, 10s));
  }
  void openPellarSettings(const QString& wifi = QStringLiteral("pellar_00089")) {
    // The network name is set and read before the page opens. The pellar's camera entry is listed
    // only while the computer is on a pellar network, so with another name the camera sites would
    // have nothing to open.
    wifiState.name = wifi;
    static_cast<void>(test::await(ConnectionController::installedController()->getCurrentWifi()));
    openSettings(pellarDevice());
  }
  // The pellar's camera page, loaded.
  CameraSettingsController* openPellarCamera() {
    openPellarSettings();
    // This function returns a value, so it can't use fatal assertions itself. It passes a failure
    // on as null, which each caller checks with ASSERT_NE.
    if (HasFatalFailure()) return nullptr;
    settings()->pressCamera();
    // Loading the camera page shows the overlay too. Waiting until it is no longer busy makes sure
    // that the overlay seen later belongs to the request under test and not to the load.
    EXPECT_TRUE(waitUntil(
        [&] { return shown("pellarCameraPage") && shown("intervalRow") && !overlay.busy(); }, 10s));
    return qobject_cast<CameraSettingsController*>(settings()->cameraPage());
  }

  // Each case ends with one request out. The hold is placed as late as possible, after the page
  // has loaded, so that the page's own reads are still answered. The two load sites are the
  // exception, because there the read itself is the request.
  void startSettingsRequest(Site site) {
    switch (site) {
      case Site::formatSsd:
        openSettings(sorvikDevice());
        ASSERT_FALSE(HasFatalFailure());
        holdAnswers(sorvik, "/sorvik/format_storage");
        tap("entry_format");
        ASSERT_TRUE(waitUntil([&] { return shown("dialogConfirm"); }, 10s));
        tap("dialogConfirm");
        break;
      case Site::sorvikCameraWrite:
        // The emulator's state is set before the page opens, since the page reads the cameras
        // while it loads.
        sorvik.state().camera.insert("optCamState", 1);
        sorvik.state().camera.insert("corCamState", 1);
        openSettings(sorvikDevice());
        ASSERT_FALSE(HasFatalFailure());
        tap("entry_camera");
        // The tap toggles the switch, so the test waits until the page shows the camera as on. A
        // tap before that would act on a state that has not been read yet.
        ASSERT_TRUE(waitUntil(
            [&] {
              auto* onOff = item("opticalCamera_onOff_switch");
              return shown("sorvikCameraPage") && onOff && onOff->property("checked").toBool();
            },
            10s));
        holdAnswers(sorvik, "/sorvik/set_camera_configs");
        tap("opticalCamera_onOff_switch");
        break;
      case Site::pellarCameraLoad:
        openPellarSettings();
        ASSERT_FALSE(HasFatalFailure());
        holdAnswers(emulator, "/slam/get_camera_status");
        settings()->pressCamera();
        break;
      case Site::pellarPhotoInterval: {
        ASSERT_NE(openPellarCamera(), nullptr);
        holdAnswers(emulator, "/slam/set_take_photo_interval");
        // The step is debounced, so the write leaves only after a pause. The composed pages run on
        // the real pageTimers, and busyShows waits long enough to cover that pause.
        tap("stepPlus");
        break;
      }
      case Site::pellarExposure: {
        auto* camera = openPellarCamera();
        ASSERT_NE(camera, nullptr);
        holdAnswers(emulator, "/slam/set_cam_exposure_param");
        camera->pickExposure("50Hz");
        break;
      }
      case Site::pellarCameraOff: {
        auto* camera = openPellarCamera();
        ASSERT_NE(camera, nullptr);
        // Turning the camera off takes two writes, and the optional settings are the first.
        // Holding that one stops the sequence before the camera status is written.
        holdAnswers(emulator, "/slam/set_optional_settings");
        camera->setCameraOn(false);
        ASSERT_TRUE(waitUntil([&] { return shown("dialogConfirm"); }, 10s));
        tap("dialogConfirm");
        break;
      }
      case Site::wifiFormLoad:
        // The form reads the scanner's Wi-Fi only while the computer is on the scanner's own
        // (the SSID the fixture stores for it).
        openPellarSettings(QStringLiteral("PELLAR_0089"));
        ASSERT_FALSE(HasFatalFailure());
        // Held before the tap because the form reads the status as it opens. The form must appear
        // all the same, with its answer still outstanding.
        holdAnswers(emulator, "/slam/get_wifi_status");
        tap("entry_wifi");
        ASSERT_TRUE(waitUntil([&] { return shown("wifiConfigForm"); }, 10s));
        break;
      default:
        FAIL() << "not a settings site";
    }
  }

  // The work page's control-point controls of a running job.
  SlamRecordPointControls& openControls(const SlamDevicePtr& device) {
    // The controls are kept in a member and not in a local variable, because destroying them is
    // how the test leaves the work screen.
    controls = std::make_unique<SlamRecordPointControls>(
        RecordPointControlsDeps{.device = *device,
                                .timers = timers,
                                .toasts = overlay,
                                .dialogs = dialogs,
                                .viewer = nullptr,
                                .onStaticCountDown = {},
                                .webDav = {},
                                .timings = {},
                                .cacheFolder = folders.path("cache")});
    controls->initState();
    return *controls;
  }
  void runJob(emulator::ScannerEmulator& on, const SlamDevicePtr& device) {
    // The number that stands for a running job depends on the generation: 2 for the first, 1 for
    // the second. Setting it changes only the emulator, and the device learns of it through the
    // two awaited reads that follow.
    on.state().workStatus = on.state().isFirstGeneration() ? 2 : 1;
    static_cast<void>(test::await(device->getWorkStatus()));
    static_cast<void>(test::await(device->getVersion(true)));
  }
  StandByController& openStandBy(const SlamDevicePtr& device) {
    // The hold on the overlay is taken in the name of an owner object, and both it and the toasts
    // end in the same overlay that the test watches. The status interval runs on the fixture's
    // timers, which this test never advances, so no periodic status read adds to the held
    // requests.
    standBy = std::make_unique<StandByController>(
        device,
        StandByDeps{.timers = timers,
                    .toasts = standByToasts,
                    .dialogs = slamDialogs,
                    .holdBusy = [this](const QObject& owner) { return overlay.holdBusy(owner); },
                    // The storage is fine: the start goes on to the scanner.
                    .checkSdCard = [](std::shared_ptr<SlamDevice>, StandByDeps::OnOk ok,
                                      StandByDeps::OnError) { ok(); },
                    .startJob = {},
                    .statusInterval = 2s});
    return *standBy;
  }

  // The work sites open no route. The controller works while the page below stays on top of the
  // navigator, so only the overlay can keep the taps from it.
  void startWorkRequest(Site site) {
    switch (site) {
      case Site::gcpModeSwitch: {
        auto device = pellarDevice();
        ASSERT_NE(device, nullptr);
        runJob(emulator, device);
        holdAnswers(emulator, "/slam/open_record_point");
        openControls(device).switchMode();
        break;
      }
      case Site::gcpAddSorvik: {
        auto device = sorvikDevice();
        ASSERT_NE(device, nullptr);
        runJob(sorvik, device);
        holdAnswers(sorvik, "/sorvik/record_point");
        openControls(device).frameSelect();
        break;
      }
      case Site::gcpAddPellar: {
        auto device = pellarDevice();
        ASSERT_NE(device, nullptr);
        // Set before the controls are made, so that they find the record-point mode already open.
        // The wait for recordPointMode then makes sure they know it before frameSelect is called.
        emulator.state().recordPointOpen = true;
        runJob(emulator, device);
        auto& opened = openControls(device);
        ASSERT_TRUE(waitUntil([&] { return opened.recordPointMode(); }, 10s));
        // Both paths are held, so the row does not depend on which of the two requests frameSelect
        // sends.
        holdAnswers(emulator, "/slam/record_point");
        holdAnswers(emulator, "/slam/record_point_with_name");
        opened.frameSelect();
        break;
      }
      case Site::gcpAfterAnswer: {
        // Answered; the overlay waits for the moment after the answer, which never comes here.
        auto device = sorvikDevice();
        ASSERT_NE(device, nullptr);
        runJob(sorvik, device);
        // Cleared so that the wait below can be met only by a toast from this frameSelect.
        toastsShown.clear();
        openControls(device).frameSelect();
        ASSERT_TRUE(waitUntil([&] { return !toastsShown.isEmpty(); }, 10s));
        // The toast proves that the answer has come, yet the controls still count as requesting,
        // because the fixture's timers stand still. The overlay is therefore up with no request
        // held at the emulator.
        EXPECT_TRUE(controls->isRequesting());
        break;
      }
      case Site::standByClockSync: {
        auto device = pellarDevice();
        ASSERT_NE(device, nullptr);
        // Both requests of the clock check are held, so whichever goes out first keeps the overlay
        // up.
        holdAnswers(emulator, "/slam/get_sys_time");
        holdAnswers(emulator, "/slam/sync_time");
        openStandBy(device).onInit();
        break;
      }
      case Site::standByStart: {
        auto device = pellarDevice();
        ASSERT_NE(device, nullptr);
        // This read is answered at once, so that the request left hanging is start_work itself.
        scriptOn(emulator, "/slam/get_remain_photo_count", ok(0));
        holdAnswers(emulator, "/slam/start_work");
        openStandBy(device).startWork();
        break;
      }
      default:
        FAIL() << "not a work site";
    }
  }

  // Decides both how a site is started and how it is left. A settings site missing from this list
  // would go to startWorkRequest and fail there with "not a work site".
  [[nodiscard]] static bool onSettingsRoute(Site site) {
    return site == Site::formatSsd || site == Site::sorvikCameraWrite ||
           site == Site::pellarCameraLoad || site == Site::pellarPhotoInterval ||
           site == Site::pellarExposure || site == Site::pellarCameraOff ||
           site == Site::wifiFormLoad;
  }

  // The run's global state, installed for as long as the shell that stands on it.
  struct InstalledGlobal {
    explicit InstalledGlobal(const test::TempFolders& folders) {
      Global::install(std::make_unique<Global>(test::globalDeps(folders, secrets)));
    }
    // The destructor's body runs before the members are destroyed, so the global state is gone
    // before the secrets map that its dependencies were built on. Copying is deleted because each
    // copy would uninstall the state once more.
    ~InstalledGlobal() { Global::install(nullptr); }
    InstalledGlobal(const InstalledGlobal&) = delete;
    InstalledGlobal& operator=(const InstalledGlobal&) = delete;
    std::map<QString, QString> secrets;
  };

  // Declared before the members that call Global::instance() in their initialisers, such as app,
  // location and shell. Members are built in order of declaration and destroyed in reverse, so the
  // global state also outlasts them.
  InstalledGlobal installedGlobal{folders};
  AppInstance<OvDialog>::Scope dialogScope{dialogs};
  AppInstance<ToastService>::Scope toastScope{overlay};
  QmlDialogLayer qmlLayer;
  FirmwareDialogLayer firmwareDialogs;
  AppController app{Global::instance()};
  ChannelRegistry channels;
  // No source: the location service is off and nothing is fetched.
  QtLocationPlatform locationPlatform{[] { return std::unique_ptr<QGeoPositionInfoSource>(); }};
  LocationController location{locationPlatform, Global::instance().prefs(), {}};
  // The shell is given the navigator, the dialogs, the timers and the members above it, so it must
  // stay below them in the class. It supplies the Escape key that leaves the settings route.
  ShellController shell{ShellDeps{.global = Global::instance(),
                                  .navigator = navigator,
                                  .app = app,
                                  .dialogs = dialogs,
                                  .dialogLayer = qmlLayer,
                                  .timers = timers,
                                  .channels = channels,
                                  .location = location,
                                  .controllers = controllers,
                                  .pages = {},
                                  .hooks = {},
                                  .exitApp = {}}};
  test::ManualTimerSource guardTimers;
  // The run's timers that the composed settings pages run on.
  QtTimerSource pageTimers;
  BackGuard guard{guardTimers};
  BackGuard slamGuard{guardTimers};
  NoUrlOpener opener;
  ControlFactory controlFactory{ControlFactory::Services{.pageHeaderGuard = guard,
                                                         .slamSettingGuard = slamGuard,
                                                         .navigator = navigator,
                                                         .toasts = overlay,
                                                         .opener = opener}};
  UiDimens dimens;
  AppStyles styles{dimens};
  ControlTexts texts;
  std::optional<CloudEnginManager> appViewer;
  ServiceToastLayer standByToasts{overlay};
  test::RecordingSlamDialogs slamDialogs;
  // The objects that the test itself destroys come last, so they would also be the first to go if
  // TearDown did not reset them.
  std::unique_ptr<SlamRecordPointControls> controls;
  std::unique_ptr<StandByController> standBy;
  std::unique_ptr<QQuickView> view;
};

// The tap count carries the proof: 1 after the first tap, still 1 while the overlay is up, and 2
// once the screen has gone and the late answers have come.
TEST_P(LeaveMidRequestTest, theOverlayGoesWithTheScreenAndTapsReachThePageBelow) {
  const Site site = GetParam().site;
  showRoot();
  ASSERT_FALSE(HasFatalFailure());
  const int tapsBefore = tapTheWindow();
  ASSERT_EQ(tapsBefore, 1) << "the page below takes taps";

  if (onSettingsRoute(site)) {
    startSettingsRequest(site);
  } else {
    startWorkRequest(site);
  }
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(busyShows());
  // Equality with the earlier total shows that the overlay swallowed this tap. Without the check,
  // the last tap would prove nothing, since an overlay that lets taps through would also end in a
  // page that takes them.
  EXPECT_EQ(tapTheWindow(), tapsBefore) << "the overlay takes the taps while the request is out";

  if (onSettingsRoute(site)) {
    // The Wi-Fi form is a part of the settings page: it goes with it.
    const auto routes = navigator.routes().size();
    QTest::keyClick(view.get(), Qt::Key_Escape);
    // The route leaves the navigator first, and the page's items may live on through the
    // transition. The second wait is for the items themselves, because only their destruction
    // shows that the screen has gone.
    ASSERT_TRUE(waitUntil([&] { return navigator.routes().size() == routes - 1; }, 10s));
    ASSERT_TRUE(waitUntil(
        [&] {
          return item("regularSettingsPage") == nullptr && item("wifiSettingsPage") == nullptr;
        },
        10s))
        << "the settings page is gone";
  } else {
    // Only one of the two exists in a given row, and resetting the empty one does nothing.
    controls.reset();
    standBy.reset();
  }
  // Checked before any answer is released. Otherwise the overlay could have been cleared by the
  // answer and not by the screen's end.
  EXPECT_TRUE(waitUntil([&] { return !overlay.busy(); }, 10s))
      << "the overlay outlived the screen that showed it";

  // The answers come once the screen has gone.
  test::TakenAnswers taken(context.http);
  // The watcher is set up before the release, so that no answer can arrive unseen.
  ASSERT_TRUE(taken.watching());
  // Counted before the release, which empties the held replies. In the gcpAfterAnswer row the
  // answer was given long ago, so the count is 0 and there is nothing to wait for.
  const auto late = static_cast<int>(emulator.script().heldCount() + sorvik.script().heldCount());
  emulator.script().releaseHeld();
  sorvik.script().releaseHeld();
  EXPECT_TRUE(taken.waitFor(late)) << "the late answers were not taken";
  // Checked again after the answers, since a late handler could have raised the overlay anew for a
  // screen that no longer exists.
  EXPECT_FALSE(overlay.busy());
  EXPECT_FALSE(shown("busyOverlay"));
  EXPECT_EQ(tapTheWindow(), tapsBefore + 1) << "the tap reached the page below";
}

// One row for each value of Site. The generator at the end uses the row's name, so a failing test
// names the site and not an index.
INSTANTIATE_TEST_SUITE_P(Rows, LeaveMidRequestTest,
                         ::testing::Values(LeaveRow{"formatSsdThenEscape", Site::formatSsd},
                                           LeaveRow{"sorvikCameraWrite", Site::sorvikCameraWrite},
                                           LeaveRow{"pellarCameraLoad", Site::pellarCameraLoad},
                                           LeaveRow{"pellarPhotoInterval",
                                                    Site::pellarPhotoInterval},
                                           LeaveRow{"pellarExposure", Site::pellarExposure},
                                           LeaveRow{"pellarCameraOff", Site::pellarCameraOff},
                                           LeaveRow{"wifiFormLoad", Site::wifiFormLoad},
                                           LeaveRow{"gcpModeSwitch", Site::gcpModeSwitch},
                                           LeaveRow{"gcpAddSorvik", Site::gcpAddSorvik},
                                           LeaveRow{"gcpAddPellar", Site::gcpAddPellar},
                                           LeaveRow{"gcpAfterAnswer", Site::gcpAfterAnswer},
                                           LeaveRow{"standByClockSync", Site::standByClockSync},
                                           LeaveRow{"standByStart", Site::standByStart}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace veyrun
