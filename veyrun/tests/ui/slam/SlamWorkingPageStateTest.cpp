// The work page's working view against the scanner emulator through the real work page
// controller: starts and stops through the dialog queue's requests, the pellar's waiting
// photos, record-point marks on a recording viewer, and the life cycle's keep-awake holds on
// a recording backend.
#include <gtest/gtest.h>

#include "ui/slam/SlamWorkingPageState.h"
#include "ui/slam/WorkPageViewer.h"
#include "ui/slam/WorkScreenFixture.h"
#include "widgets/dialog/OvDialog.h"

namespace veyrun {
namespace {

using namespace std::chrono_literals;

// Keeps what the view sends so that tests can read it back. It starts with clouds pushed and in
// three dimensions, so both a clear and the switch to two dimensions leave a visible change.
struct RecordingViewer final : WorkPageViewer {
  void clear() override {
    ++clears;
    pushed = false;
  }
  bool hasPushedSinceClear() const override { return pushed; }
  void setMarkPoint(int index) override { marks.push_back(index); }
  void setRoamingMode(RoamingMode mode) override { roaming = mode; }
  std::optional<RoamingMode> roamingMode() override { return roaming; }
  void setViewDimension(ViewDimension next) override { dimension = next; }
  std::optional<ViewDimension> viewDimension() override { return dimension; }

  int clears = 0;
  bool pushed = true;
  std::vector<int> marks;
  RoamingMode roaming = RoamingMode::manual;
  ViewDimension dimension = ViewDimension::threeDimensional;
};

// Logs inhibit and release in one list, which shows their order as well as their number.
struct RecordingAwakeBackend final : KeepAwakeBackend {
  void inhibit(const QString&) override { calls << "inhibit"; }
  void release() override { calls << "release"; }
  QStringList calls;
};

// Blanks around the number are accepted, and other keys in the data are ignored. 2147483648 is one
// more than a 32-bit int can hold, so it gives no index instead of a wrapped one.
TEST(SlamWorkingPageMarkTest, onlyAnIntegerIndexMarks) {
  struct Case {
    QMap<QString, QString> data;
    std::optional<int> index;
  } cases[] = {
      {{{"index", "7"}}, 7},
      {{{"index", " 12 "}, {"name", "A1"}}, 12},
      {{{"index", "x"}}, std::nullopt},
      {{{"index", ""}}, std::nullopt},
      {{{"name", "A1"}}, std::nullopt},
      {{{"index", "2147483648"}}, std::nullopt},
      {{{"index", "7.5"}}, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SlamWorkingPageState::markIndex(c.data), c.index)
        << c.data.value("index").toStdString();
  }
}

// The view works on the real page, while the viewer, the keep-awake backend, the screen
// orientation, the dialogs and the toasts are recorders. open() only builds the view; each test
// decides whether and when initState runs.
class SlamWorkingPageStateTest : public test::WorkScreenFixture {
 protected:
  void open(const test::WorkModel& model) {
    useModel(model);
    ASSERT_FALSE(HasFatalFailure());
    connect();
    ASSERT_FALSE(HasFatalFailure());
    openPage();
    view = std::make_unique<SlamWorkingPageState>(SlamWorkingPageDeps{
        .page = *page,
        .viewer = viewer,
        .keepAwake = awake,
        .orientation = orientation,
        .isPhone = [this] { return phone; },
        .dialogs = slamDialogs,
        .toasts = toasts,
        .timers = timers,
        .setDevice = [this](const QString& serial) { hubDevice = serial; },
        .setRecordPointCallback =
            [this](std::function<void(const QMap<QString, QString>&)> callback) {
              // The callback is stored so that a test can call it in the hub's place.
              hubCallback = std::move(callback);
            },
    });
  }
  void TearDown() override {
    // The view holds references to the page and the recorders, so it has to go before the base
    // fixture's tear-down.
    view.reset();
    WorkScreenFixture::TearDown();
  }
  // Plays the user's confirm on the newest dialog request. The recorder shows no dialog, so the
  // handler has to be called by hand.
  void pressConfirm() {
    ASSERT_FALSE(slamDialogs.shown.empty());
    // Taken by value, so the handler may change the list of requests while it runs.
    auto options = slamDialogs.shown.back();
    ASSERT_TRUE(options.onConfirm);
    // The handler expects a dialog to act on, so a real one is built from the same options.
    auto dialog = OvDialog::ovSimpleDialog(options);
    options.onConfirm(*dialog);
  }

  RecordingViewer viewer;
  RecordingAwakeBackend backend;
  // Built on the backend above, which therefore has to be declared first.
  KeepAwake awake{backend};
  RecordingScreenOrientation orientation;
  // Read through a function at the time of use, so a test can change it after open().
  bool phone = true;
  std::unique_ptr<SlamWorkingPageState> view;
  QString hubDevice;
  std::function<void(const QMap<QString, QString>&)> hubCallback;
};

TEST_F(SlamWorkingPageStateTest, openingTakesTheHubAndSettlesTheViewerInTwoDimensions) {
  open(test::quillonModel);
  ASSERT_FALSE(HasFatalFailure());
  // The viewer is already following when the view opens. The view has to take this mode over and
  // not reset it, which the isFollowMode check below relies on.
  viewer.roaming = RoamingMode::follow;
  view->initState();
  EXPECT_EQ(hubDevice, QString::fromLatin1(test::quillonModel.serial));
  EXPECT_TRUE(view->isKeepingAwake());
  EXPECT_EQ(backend.calls, QStringList{"inhibit"});
  // initState alone leaves the dimension as it was; the switch comes only when settleDelay has
  // passed on the test's timers.
  EXPECT_EQ(viewer.dimension, ViewDimension::threeDimensional);
  timers.advance(SlamWorkingPageState::settleDelay);
  EXPECT_EQ(viewer.dimension, ViewDimension::twoDimensional);
  EXPECT_FALSE(view->isThreeDimensional());
  EXPECT_TRUE(view->isFollowMode());
  view->switchFollowMode();
  EXPECT_EQ(viewer.roaming, RoamingMode::manual);
  EXPECT_FALSE(view->isFollowMode());
  view->setThreeDimensional(true);
  EXPECT_EQ(viewer.dimension, ViewDimension::threeDimensional);

  // The hub's callback marks the viewer only with an index the scanner gave.
  ASSERT_TRUE(hubCallback);
  hubCallback({{"index", "7"}});
  hubCallback({{"index", "x"}});
  hubCallback({{"name", "A1"}});
  // Of the three calls only the one with index 7 leaves a mark; an unreadable or absent index is
  // dropped without one.
  EXPECT_EQ(viewer.marks, std::vector<int>{7});
  // Without this the hub would keep a function that could call into a destroyed view.
  view.reset();
  EXPECT_FALSE(hubCallback) << "the callback goes with the view";
}

TEST_F(SlamWorkingPageStateTest, pausedAndResumedTenTimesHoldAndReleaseInStep) {
  open(test::quillonModel);
  ASSERT_FALSE(HasFatalFailure());
  view->initState();
  for (int round = 0; round < 10; ++round) {
    view->onApplicationStateChanged(Qt::ApplicationHidden);
    EXPECT_FALSE(view->areaVisible());
    EXPECT_FALSE(view->isKeepingAwake());
    // On the way back the application passes through inactive, which must not yet show the area
    // again or take a new hold. Only active does both.
    view->onApplicationStateChanged(Qt::ApplicationInactive);
    EXPECT_FALSE(view->areaVisible());
    view->onApplicationStateChanged(Qt::ApplicationActive);
    EXPECT_TRUE(view->areaVisible());
    EXPECT_TRUE(view->isKeepingAwake());
  }
  // One inhibit from initState, then a release and an inhibit in each of ten rounds: 1 + 20 = 21
  // calls, of which 1 + 10 = 11 are inhibits. A doubled hold or release would change these
  // numbers.
  EXPECT_EQ(backend.calls.size(), 21);
  EXPECT_EQ(backend.calls.count("inhibit"), 11);
  // The eleventh hold is still open here, and leaving gives it back.
  view->leave();
  EXPECT_EQ(awake.holders(), 0);
  EXPECT_EQ(backend.calls.last(), "release");
}

// A working scanner's clouds stay in the viewer so that they are there on return. An unknown state
// counts as not working and clears them.
TEST_F(SlamWorkingPageStateTest, leavingClearsTheCloudsOnlyWhenTheScannerDoesNotWork) {
  struct Case {
    std::optional<DeviceState> state;
    int clears;
  } cases[] = {{DeviceState::Working, 0}, {DeviceState::StandBy, 1}, {std::nullopt, 1}};
  open(test::quillonModel);
  ASSERT_FALSE(HasFatalFailure());
  for (const Case& c : cases) {
    viewer.clears = 0;
    device->state = c.state;
    // The same view is opened and left once per row, so initState also has to work after a leave.
    view->initState();
    int cleared = 0;
    auto watch =
        QObject::connect(view.get(), &SlamWorkingPageState::viewerCleared, [&] { ++cleared; });
    view->leave();
    // The handler writes to a variable of this row. If it stayed connected, the next row's signal
    // would write to one that no longer exists.
    QObject::disconnect(watch);
    EXPECT_FALSE(view->areaVisible());
    EXPECT_EQ(viewer.clears, c.clears);
    EXPECT_EQ(cleared, c.clears);
  }
}

TEST_F(SlamWorkingPageStateTest, endWorkAsksThroughTheQueueAndConfirmStops) {
  open(test::quillonModel);
  ASSERT_FALSE(HasFatalFailure());
  view->endWork();
  ASSERT_EQ(slamDialogs.types.size(), 1u);
  EXPECT_EQ(slamDialogs.types.front(), DialogType::setCameraParam);
  EXPECT_EQ(slamDialogs.shown.front().title, "Stop Work");
  EXPECT_EQ(slamDialogs.shown.front().content, "Confirm to stop the device?");
  EXPECT_TRUE(slamDialogs.shown.front().showCancel);
  // Asking must not stop anything yet: the request goes out only after the confirm.
  EXPECT_EQ(requestsTo("/slam/end_work"), 0);
  pressConfirm();
  EXPECT_TRUE(test::waitUntil([&] { return requestsTo("/slam/end_work") == 1; }, test::longWait));
}

TEST_F(SlamWorkingPageStateTest, aQuillonStartOpensTheJobConfiguration) {
  open(test::quillonModel);
  ASSERT_FALSE(HasFatalFailure());
  view->startWork();
  // This model's start goes through the job configuration dialogs and puts nothing in the simple
  // dialog queue, unlike the pellar's question about waiting photos.
  EXPECT_TRUE(test::waitUntil([&] { return workDialogs.asked == 1; }));
  EXPECT_TRUE(slamDialogs.shown.empty());
}

TEST_F(SlamWorkingPageStateTest, aPellarWithWaitingPhotosAsksFirstAndAFailedReadSaysSo) {
  open(test::pellarModel);
  ASSERT_FALSE(HasFatalFailure());
  const QString remainPath = QStringLiteral("/slam/get_remain_photo_count");
  // The data field is the number of waiting photos; a count above zero brings up the question.
  scriptEnvelope(remainPath, {{"status", 0}, {"message", "success"}, {"data", 3}});
  view->startWork();
  ASSERT_TRUE(test::waitUntil([&] { return !slamDialogs.shown.empty(); }));
  EXPECT_EQ(slamDialogs.types.front(), DialogType::remainPhotoError);
  EXPECT_EQ(slamDialogs.shown.front().title, "Start work");
  EXPECT_EQ(slamDialogs.shown.front().content, "There are photos to save, continue to start work?");
  // The start is held back while the question is open, and the confirm sends it exactly once.
  EXPECT_EQ(requestsTo("/slam/start_work"), 0);
  pressConfirm();
  EXPECT_TRUE(test::waitUntil([&] { return requestsTo("/slam/start_work") == 1; }, test::longWait));
  ASSERT_TRUE(test::waitUntil([&] { return toasts.shown.contains("Succeed!"); }, test::longWait));

  // An unreadable count used to leave the button silently doing nothing.
  slamDialogs.shown.clear();
  slamDialogs.types.clear();
  toasts.shown.clear();
  scriptReply(remainPath, emulator::ScriptedReply::withStatus(500));
  view->startWork();
  // The toast marks the end of the failed read, so the checks after it do not run too early.
  ASSERT_TRUE(test::waitUntil([&] { return !toasts.shown.isEmpty(); }, test::longWait));
  EXPECT_EQ(toasts.shown, QStringList{"Operation failed!"});
  EXPECT_TRUE(slamDialogs.shown.empty());
  // The one request is the confirmed start from the first half; the failed read has added none.
  EXPECT_EQ(requestsTo("/slam/start_work"), 1);
}

TEST_F(SlamWorkingPageStateTest, theRotationButtonTurnsAPhoneAndLeavingGivesTheScreenBack) {
  using Call = RecordingScreenOrientation::Call;
  // The recorder logs bar changes and orientation changes in one list, told apart by isOverlays.
  // Here the empty overlays mean that all bars are hidden.
  const Call noBars{.orientations = {}, .overlays = {}, .isOverlays = true};
  const Call landscape{
      .orientations = {DeviceOrientation::landscapeLeft, DeviceOrientation::landscapeRight},
      .overlays = {},
      .isOverlays = false};
  const Call bothBars{.orientations = {},
                      .overlays = {SystemUiOverlay::top, SystemUiOverlay::bottom},
                      .isOverlays = true};
  const Call portrait{
      .orientations = {DeviceOrientation::portraitUp, DeviceOrientation::portraitDown},
      .overlays = {},
      .isOverlays = false};
  struct Case {
    const char* name;
    bool phone;
    std::vector<bool> presses;  // the window is portrait at each press
    std::vector<Call> expected;
  } cases[] = {
      {"phone, portrait", true, {true}, {noBars, landscape, bothBars, portrait}},
      {"phone, landscape", true, {false}, {bothBars, portrait, bothBars, portrait}},
      {"phone, there and back",
       true,
       {true, false},
       {noBars, landscape, bothBars, portrait, bothBars, portrait}},
      // A tablet follows the device: nothing there turns the screen or gives it back.
      {"tablet, landscape", false, {false}, {}},
  };
  // The fixture's own view is built too but never initialised; the calls come from the separate
  // view made for each row.
  open(test::quillonModel);
  ASSERT_FALSE(HasFatalFailure());
  for (const Case& c : cases) {
    phone = c.phone;
    // The recorder is shared by all rows, so the calls of the row before have to go first.
    orientation.calls.clear();
    // The two hub functions are left empty, so the view also has to open and close without a hub.
    auto state = std::make_unique<SlamWorkingPageState>(SlamWorkingPageDeps{
        .page = *page,
        .viewer = viewer,
        .keepAwake = awake,
        .orientation = orientation,
        .isPhone = [this] { return phone; },
        .dialogs = slamDialogs,
        .toasts = toasts,
        .timers = timers,
        .setDevice = {},
        .setRecordPointCallback = {},
    });
    state->initState();
    int rebuilt = 0;
    QObject::connect(state.get(), &SlamWorkingPageState::stateChanged, [&] { ++rebuilt; });
    // A press in portrait hides the bars and then turns to landscape; a press in landscape brings
    // both bars back and then turns to portrait. The window's current shape decides, not a count
    // of presses.
    for (bool portraitNow : c.presses) state->rotate(portraitNow);
    // Each press is announced once, on a tablet too, although nothing is turned there.
    EXPECT_EQ(rebuilt, static_cast<int>(c.presses.size())) << c.name;
    state->leave();
    // Leaving a phone's page restores the bars and portrait without asking whether they are
    // already set, so the pair appears twice in a row after a press in landscape.
    EXPECT_EQ(orientation.calls, c.expected) << c.name;
  }
}

}  // namespace
}  // namespace veyrun
