// The stand-by page's controller against the scanner emulator: the clock sync when the page
// opens, the connection it follows, and a first-generation start with its photo and storage
// checks (the repository's real storage check), each outcome told to the operator.
#include "ui/slam/control/StandByController.h"

#include <QDateTime>

#include "slam/controllers/DeviceConnectChecks.h"
#include "slam/controllers/SlamRepositoryClock.h"
#include "ui/slam/WorkScreenFixture.h"
#include "widgets/dialog/OvDialog.h"
#include "widgets/overlay/ToastService.h"

namespace veyrun {
namespace {

using namespace std::chrono_literals;

// The same constants serve to script a reply and to count requests, so both sides of a test name
// the same endpoint.
const QString remainPath = QStringLiteral("/slam/get_remain_photo_count");
const QString startPath = QStringLiteral("/slam/start_work");
const QString sdPath = QStringLiteral("/slam/get_sd_card_status");
const QString syncPath = QStringLiteral("/slam/sync_time");

// The storage check's passes do not wait.
struct StandByInstantClock : SlamRepositoryClock {
  // Time stands still at zero, so code that measures elapsed time with this clock sees none pass.
  std::chrono::microseconds now() const override { return {}; }
  // Returns a task that is already finished, so awaiting it goes straight on whatever duration was
  // asked for.
  QCoro::Task<> sleep(std::chrono::milliseconds) override { co_return; }
};

class StandByControllerTest : public test::WorkScreenFixture {
 protected:
  void SetUp() override {
    test::WorkScreenFixture::SetUp();
    // Counts only changes from free to busy. The flag holds the previous state, so a signal that
    // arrives while the overlay is already up adds nothing; up, down, up gives 2.
    QObject::connect(&overlay, &ToastService::busyChanged, [this] {
      if (overlay.busy() && !busy) ++busyShown;
      busy = overlay.busy();
    });
  }
  // Builds the device connection and the controller but does not run the page's opening hooks, so
  // a test can watch them itself. A fatal assertion leaves only the function it stands in, hence
  // the check after each step here and again in the callers.
  void open(const test::WorkModel& model = test::pellarModel) {
    useModel(model);
    if (HasFatalFailure()) return;
    connect();
    if (HasFatalFailure()) return;
    // Created before the controller, whose storage callback goes through this object. The device
    // is looked up at call time, so the checks follow whichever device the fixture holds then.
    checks = std::make_unique<DeviceConnectChecks>(DeviceConnectChecksDeps{
        .currentDevice = [this] { return device; },
        .clock = clock,
        .toasts = toasts,
        .dialogs = queue,
    });
    // The storage callback counts the call and then runs the real check, while the job callback
    // only counts, so no work page opens. The tests that advance the timers rely on the 2 s
    // interval given here.
    controller = std::make_unique<StandByController>(
        device,
        StandByDeps{.timers = timers,
                    .toasts = toasts,
                    .dialogs = slamDialogs,
                    .holdBusy = [this](const QObject& owner) { return overlay.holdBusy(owner); },
                    .checkSdCard =
                        [this](std::shared_ptr<SlamDevice> scanner, StandByDeps::OnOk ok,
                               StandByDeps::OnError error) {
                          ++storageChecks;
                          checks->checkSdCard(std::move(scanner), std::move(ok), std::move(error));
                        },
                    .startJob = [this] { ++workPageStarts; },
                    .statusInterval = 2s});
  }
  // Opens the page and waits until the status timer runs, the sign that the clock sync is over,
  // whether it succeeded or not. Replies scripted after this call therefore meet the test's own
  // action and not the opening.
  void openAndSettle(const test::WorkModel& model = test::pellarModel) {
    open(model);
    if (HasFatalFailure()) return;
    controller->onInit();
    controller->onReady();
    ASSERT_TRUE(test::waitUntil([&] { return controller->isTimerRunning(); }, test::longWait));
  }
  void scriptRemain(emulator::ScriptedReply reply) { scriptReply(remainPath, std::move(reply)); }
  // Plays the operator's confirm on the single recorded dialog. The options are copied first, so
  // the callback may change the list while it runs, and a real dialog is built from them because
  // the callback takes one by reference.
  void pressConfirm() {
    ASSERT_EQ(slamDialogs.shown.size(), 1u);
    auto options = slamDialogs.shown.back();
    ASSERT_TRUE(options.onConfirm);
    auto dialog = OvDialog::ovSimpleDialog(options);
    options.onConfirm(*dialog);
  }

  StandByInstantClock clock;
  OvDialog queue{timers};
  ToastService overlay{timers};
  // Members are destroyed in reverse order, so the controller goes before the checks, the overlay,
  // the queue and the clock declared above it.
  std::unique_ptr<DeviceConnectChecks> checks;
  std::unique_ptr<StandByController> controller;
  bool busy = false;
  int busyShown = 0;
  int storageChecks = 0;
  int workPageStarts = 0;
};

TEST_F(StandByControllerTest, openingSyncsTheClockBehindTheOverlayAndStartsTheStatusTimer) {
  open();
  ASSERT_FALSE(HasFatalFailure());
  controller->onInit();
  // Nothing has run the event loop since the call, so the overlay must go up within onInit itself.
  EXPECT_TRUE(busy) << "the overlay blocks the page while the clock is set";
  ASSERT_TRUE(test::waitUntil([&] { return requestsTo(syncPath) == 1; }, test::longWait));
  const auto sync = scanner->requestsTo(syncPath).front();
  // Only the presence of the two values is checked, since what they hold depends on when and where
  // the test runs.
  EXPECT_TRUE(sync.queryValue("timestamp").has_value());
  EXPECT_TRUE(sync.queryValue("timezone").has_value());
  ASSERT_TRUE(test::waitUntil([&] { return controller->isTimerRunning(); }));
  EXPECT_FALSE(busy);
  EXPECT_EQ(busyShown, 1);
  EXPECT_TRUE(slamDialogs.types.empty());
}

TEST_F(StandByControllerTest, aWorkingScannerKeepsItsClockAndStopsTheTimer) {
  open();
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(test::await(device->startWork()).value_or(false));
  ASSERT_TRUE(test::await(device->getWorkStatus()));
  // Makes sure the device object itself knows the scanner is working before the connect handling
  // looks at it.
  ASSERT_EQ(device->state, DeviceState::Working);
  // Awaited to its end, so the zero sync count below is taken after the handling and not before
  // it.
  test::await(controller->onDeviceConnected());
  EXPECT_EQ(requestsTo(syncPath), 0);
  EXPECT_FALSE(busy);
  EXPECT_FALSE(controller->isTimerRunning());
}

TEST_F(StandByControllerTest, clockFailuresQueueTheSyncDialogAndLeaveThePageUsable) {
  struct Case {
    const char* name;
    bool localClockBefore2020;
  };
  for (const Case row : {Case{"time before 2020", true}, Case{"scanner clock not read", false}}) {
    SCOPED_TRACE(row.name);
    slamDialogs = {};
    if (row.localClockBefore2020) {
      context.networkTime = [](std::chrono::milliseconds) -> QCoro::Task<std::optional<QDateTime>> {
        co_return QDateTime(QDate(2019, 6, 1), QTime(12, 0), Qt::LocalTime);
      };
    } else {
      // Drops the 2019 time source of the first row, so this row's opening does not run into it.
      context.networkTime = {};
    }
    openAndSettle();
    ASSERT_FALSE(HasFatalFailure());
    if (!row.localClockBefore2020) {
      // Opened once more, now with a scanner that cannot tell its time.
      scriptEnvelope("/slam/get_sys_time", refused("no clock"));
      // Discards whatever the opening recorded, so the single dialog expected below comes from the
      // second sync alone.
      slamDialogs = {};
      test::await(controller->onDeviceConnected());
    }
    ASSERT_EQ(slamDialogs.types.size(), 1u);
    EXPECT_EQ(slamDialogs.types.front(), DialogType::slamSyncException);
    EXPECT_FALSE(busy);
    // Released before the next row opens: assigning a new controller would construct it while the
    // old one was still alive.
    controller.reset();
  }
}

TEST_F(StandByControllerTest, followsTheConnectionAndTheTimerStaysStoppedOnceItDropped) {
  openAndSettle();
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_TRUE(controller->isConnected());
  timers.advance(2s);
  EXPECT_TRUE(controller->isTimerRunning()) << "the 2 s timer keeps going while connected";

  device->setConnectState(SlamConnectErrorState::disconnected);
  EXPECT_FALSE(controller->isConnected());
  // The stop is looked for only after one more interval, not at the moment the connection drops.
  timers.advance(2s);
  EXPECT_FALSE(controller->isTimerRunning());

  device->setConnectState(SlamConnectErrorState::connected);
  EXPECT_TRUE(controller->isConnected());
  // Two full intervals, so a restart that came one tick late would show as well.
  timers.advance(4s);
  EXPECT_FALSE(controller->isTimerRunning()) << "the timer is not restarted";
}

TEST_F(StandByControllerTest, thePageStartOfOtherModelsGoesToTheWorkPage) {
  for (const auto& model : {test::quillonModel, test::sorvikModel}) {
    SCOPED_TRACE(model.name);
    workPageStarts = 0;
    open(model);
    ASSERT_FALSE(HasFatalFailure());
    // The count is compared with its value before the press, so earlier requests do not matter.
    const int before = requestsTo(startPath);
    controller->startFromPage();
    EXPECT_EQ(workPageStarts, 1);
    EXPECT_EQ(requestsTo(startPath), before);
    controller.reset();
  }
}

TEST_F(StandByControllerTest, waitingPhotosAskFirstAndConfirmStartsWithoutTheStorageCheck) {
  openAndSettle();
  ASSERT_FALSE(HasFatalFailure());
  scriptRemain(emulator::ScriptedReply::withEnvelope(ok(3)));
  controller->startFromPage();
  ASSERT_TRUE(test::waitUntil([&] { return !slamDialogs.shown.empty(); }));
  EXPECT_EQ(slamDialogs.types.front(), DialogType::remainPhotoError);
  EXPECT_EQ(slamDialogs.shown.front().title, "Start work");
  EXPECT_EQ(slamDialogs.shown.front().content, "There are photos to save, continue to start work?");
  EXPECT_TRUE(slamDialogs.shown.front().showCancel);
  EXPECT_FALSE(slamDialogs.shown.front().onCancel) << "cancel only closes the dialog";
  EXPECT_EQ(requestsTo(startPath), 0);

  // Taken as a baseline because the scanner's storage status may have been read before the
  // confirm.
  const int sdReads = requestsTo(sdPath);
  pressConfirm();
  ASSERT_TRUE(test::waitUntil([&] { return toasts.shown.contains("Succeed!"); }));
  EXPECT_EQ(requestsTo(startPath), 1);
  EXPECT_EQ(requestsTo(sdPath), sdReads);
  EXPECT_EQ(storageChecks, 0);
  EXPECT_FALSE(busy);
}

TEST_F(StandByControllerTest, noWaitingPhotosRunTheStorageCheckFirst) {
  struct Case {
    const char* name;
    emulator::ScriptedReply remain;
  };
  // Zero, a null count and a 404 all mean that no photos wait. A 500 does not; that case has its
  // own test below.
  const Case cases[] = {
      {"count 0", emulator::ScriptedReply::withEnvelope(ok(0))},
      {"no count in the answer", emulator::ScriptedReply::withEnvelope(ok(QJsonValue()))},
      {"HTTP 404", emulator::ScriptedReply::withStatus(404)},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    toasts.shown.clear();
    storageChecks = 0;
    openAndSettle();
    ASSERT_FALSE(HasFatalFailure());
    scriptRemain(row.remain);
    controller->startWork();
    ASSERT_TRUE(test::waitUntil([&] { return !toasts.shown.isEmpty(); }, test::longWait));
    EXPECT_EQ(toasts.shown, QStringList{"Succeed!"});
    EXPECT_EQ(storageChecks, 1);
    EXPECT_TRUE(slamDialogs.shown.empty());
    const QStringList paths = scannerPaths();
    // The last request of each kind is compared, so reads from the opening do not disturb the
    // order.
    EXPECT_LT(paths.lastIndexOf(sdPath), paths.lastIndexOf(startPath));
    EXPECT_FALSE(busy);
    controller.reset();
  }
}

TEST_F(StandByControllerTest, noStorageSendsNoStartAndTakesTheOverlayDown) {
  openAndSettle();
  ASSERT_FALSE(HasFatalFailure());
  scriptRemain(emulator::ScriptedReply::withEnvelope(ok(0)));
  // The card reports a total size but no free space and status 0, and this still has to end in the
  // text for missing storage.
  scriptEnvelope(sdPath, ok(QJsonObject{{"totalSpace", 61035}, {"freeSpace", 0}, {"status", 0}}));
  controller->startWork();
  ASSERT_TRUE(test::waitUntil([&] { return !toasts.shown.isEmpty(); }, test::longWait));
  EXPECT_EQ(toasts.shown, QStringList{"No storage is detected, please check if the device has "
                                      "inserted the storage device."});
  EXPECT_EQ(busyShown, 2) << "once for the clock, once for the storage check";
  EXPECT_FALSE(busy);
  EXPECT_EQ(requestsTo(startPath), 0);
}

TEST_F(StandByControllerTest, anUnreadablePhotoCountStartsNothingAndSaysSo) {
  openAndSettle();
  ASSERT_FALSE(HasFatalFailure());
  scriptRemain(emulator::ScriptedReply::withStatus(500));
  controller->startWork();
  ASSERT_TRUE(test::waitUntil([&] { return !toasts.shown.isEmpty(); }, test::longWait));
  EXPECT_EQ(toasts.shown, QStringList{"Operation failed!"});
  EXPECT_FALSE(busy);
  EXPECT_EQ(storageChecks, 0);
  EXPECT_TRUE(slamDialogs.shown.empty());
  EXPECT_EQ(requestsTo(startPath), 0);
}

TEST_F(StandByControllerTest, aRefusedStartIsToldAfterTheStorageTextForNoStorage) {
  struct Case {
    const char* name;
    QJsonObject answer;
    QStringList toasts;
  };
  // The scanner stays in stand-by whatever the start's answer says.
  const Case cases[] = {
      {"refused", refused("busy"), {"Operation failed!"}},
      {"no storage",
       ok(QJsonObject{{"message", "NO_SD_CARD"}}),
       {"Error reading the storage. Please insert the storage device or format it and try again.",
        "Operation failed!"}},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    // Cleared before the opening, so a stray toast from the opening would also break the exact
    // comparison below.
    toasts.shown.clear();
    openAndSettle();
    ASSERT_FALSE(HasFatalFailure());
    scriptRemain(emulator::ScriptedReply::withEnvelope(ok(0)));
    scriptEnvelope(startPath, row.answer);
    // Keeps the reported status at 1, so the accepted envelope of the second row cannot be
    // followed by a scanner seen working.
    scriptEnvelope("/slam/get_work_status", ok(QJsonObject{{"status", 1}}));
    controller->startWork();
    // Waits for the full number of toasts, 1 for the refusal and 2 for the storage case; stopping
    // at the first would compare an incomplete list.
    ASSERT_TRUE(
        test::waitUntil([&] { return toasts.shown.size() == row.toasts.size(); }, test::longWait));
    EXPECT_EQ(toasts.shown, row.toasts) << scannerPaths().join(' ').toStdString();
    EXPECT_FALSE(busy);
    controller.reset();
  }
}

}  // namespace
}  // namespace veyrun
