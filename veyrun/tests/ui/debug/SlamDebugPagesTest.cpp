// The time, point-cloud transfer and calibration pages' controllers on the pellar emulator,
// the foundation's network time over the SNTP test responder, and the test's clock.
#include <cstdlib>
#include <map>

#include <QTimeZone>

#include "DiagnosticsFixture.h"
#include "app/Global.h"
#include "support/SntpResponder.h"
#include "support/TestGlobal.h"
#include "ui/debug/slam_debug/CloudPointController.h"
#include "ui/debug/slam_debug/SlamCalibController.h"
#include "ui/debug/slam_debug/TimeSettingsController.h"

namespace veyrun {
namespace {

using test::SntpReply;
using test::SntpResponder;
using namespace std::chrono_literals;
using test::await;
using test::waitUntil;

// The -1800 case guards the sign: its whole hours are 0, so the minus must come from the full
// offset. 5 * 3600 + 1800 is 19800 seconds, 5 hours and 30 minutes, hence "+5:30".
TEST(TimeSettingsGmtTest, wholeHoursStayBareAndOtherOffsetsGetTheirMinutes) {
  const std::vector<std::pair<qint64, QString>> cases{
      {8 * 3600, "GMT+8"},
      {-5 * 3600, "GMT-5"},
      {0, "GMT+0"},
      {5 * 3600 + 1800, "GMT+5:30"},
      {-(3 * 3600 + 1800), "GMT-3:30"},
      {5 * 3600 + 45 * 60, "GMT+5:45"},
      {-1800, "GMT-0:30"},
      {14 * 3600, "GMT+14"},
  };
  for (const auto& [offset, text] : cases) {
    // The offset is printed on failure, because all cases share this one line.
    EXPECT_EQ(TimeSettingsController::gmtText(offset), text) << offset;
  }
}

TEST(TimeSettingsGmtTest, theComputerTimeIsDateTTimeWithMilliseconds) {
  // Single-digit fields and 89 ms show the zero padding: 5 becomes "05" and 89 becomes ".089".
  const QDateTime at(QDate(2026, 3, 4), QTime(5, 6, 7, 89));
  EXPECT_EQ(TimeSettingsController::phoneTimeFormat(at), "2026-03-04T05:06:07.089");
}

// Runs the pages on two kinds of time. Their timers are manual and move only through advance,
// while network answers arrive in real time and need the event loop to run. The network time
// callback counts its calls, which lets tests prove that queries do not overlap.
class SlamDebugPagesTest : public test::DiagnosticsFixture {
 protected:
  // Must run before the page's first query, because the callback in timePage dereferences global.
  void useNetwork(QStringList servers) {
    GlobalDeps deps = test::globalDeps(folders, secrets);
    deps.settings.ntpList = std::move(servers);
    global = std::make_unique<Global>(std::move(deps));
  }
  // Wraps the real network time query in counters: queries counts starts, inFlight counts those
  // not yet answered, and maxInFlight keeps the peak. A second query started during a wait would
  // raise the peak to 2.
  std::unique_ptr<TimeSettingsController> timePage() {
    return std::make_unique<TimeSettingsController>(TimeSettingsDeps{
        .repository = *repository,
        .toasts = toastService,
        .timers = pageTimers,
        .networkTime =
            [this](std::chrono::milliseconds limit) -> QCoro::Task<std::optional<QDateTime>> {
          ++queries;
          ++inFlight;
          maxInFlight = std::max(maxInFlight, inFlight);
          // The coroutine is suspended here until an answer or the limit, so inFlight stays raised
          // for the whole query.
          const std::optional<QDateTime> time = co_await global->getNetworkTime(limit);
          --inFlight;
          co_return time;
        },
    });
  }
  // One tick of the page's second and the answers it started.
  void tick(std::chrono::milliseconds settle = 100ms) {
    pageTimers.advance(TimeSettingsController::tick);
    // Runs the event loop in real time so that answers can arrive; the manual timers do not move
    // meanwhile.
    QTest::qWait(static_cast<int>(settle.count()));
  }

  std::map<QString, QString> secrets;
  std::unique_ptr<Global> global;
  test::ManualTimerSource pageTimers;
  SntpResponder silent{SntpReply::Silent, 0};
  int queries = 0;
  int inFlight = 0;
  int maxInFlight = 0;
};

TEST_F(SlamDebugPagesTest, theNetworkRowShowsTheRespondersTimeFromOneQueryAtATime) {
  // Two hours ahead: the row shows the responder's clock, not the computer's.
  SntpResponder sntp(SntpReply::Good, 2 * 3600 * 1000);
  useNetwork({sntp.address()});
  auto page = timePage();
  page->onInit();
  tick();
  // The answer may take longer than the tick's 100 ms, so the row is polled.
  ASSERT_TRUE(waitUntil([&] { return !page->networkTimeText().isEmpty(); }));
  // Parsing with the exact pattern also checks the format, since another layout gives an invalid
  // date.
  const QDateTime shown =
      QDateTime::fromString(page->networkTimeText(), QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
  ASSERT_TRUE(shown.isValid()) << page->networkTimeText().toStdString();
  // Two hours are 7200 seconds; the 5 either way absorb the time between the answer and this
  // comparison.
  EXPECT_NEAR(static_cast<double>(QDateTime::currentDateTime().secsTo(shown)), 7200.0, 5.0);
  // Exactly 1 says that a query ran and that no two overlapped.
  EXPECT_EQ(maxInFlight, 1);
}

TEST_F(SlamDebugPagesTest, silentServersGiveAFailureTextAndTheTicksMeanwhileStartNoQuery) {
  useNetwork({silent.address()});
  auto page = timePage();
  page->onInit();
  tick(10ms);
  // Starting the page and its first tick together make one query.
  EXPECT_EQ(queries, 1);
  // The query waits up to 3 s; the ticks meanwhile update the computer's clock alone.
  const QString before = page->phoneTimeText();
  // Two waits of 1.1 s stay within the query's 3 s, yet each passes a full second, so the
  // computer's time text has to change.
  tick(1100ms);
  tick(1100ms);
  EXPECT_EQ(queries, 1);
  EXPECT_NE(page->phoneTimeText(), before);
  // The query's limit runs in real time, so advancing the manual timers would not bring the
  // failure text sooner.
  ASSERT_TRUE(waitUntil([&] { return page->networkTimeText() == "获取失败"; }, test::longWait));
  EXPECT_FALSE(page->isQuerying());
  // The next tick tries again.
  tick(10ms);
  EXPECT_EQ(queries, 2);
  EXPECT_EQ(maxInFlight, 1);
  page->onClose();
  // Closing has to cancel the repeating tick, or it would call into a page that is gone.
  EXPECT_EQ(pageTimers.pendingCount(), 0U);
}

TEST_F(SlamDebugPagesTest, theComputerRowsFollowTheLocalZone) {
  useNetwork({silent.address()});
  auto page = timePage();
  page->onInit();
  tick(10ms);
  EXPECT_EQ(page->phoneZoneText(), QString::fromUtf8(QTimeZone::systemTimeZoneId()));
  // Both sides use gmtText, so this checks which offset the page takes; the formatting is covered
  // by the table of cases above.
  EXPECT_EQ(page->phoneGmtText(),
            TimeSettingsController::gmtText(QDateTime::currentDateTime().offsetFromUtc()));
  // The zone the test runs under, as its registration names it.
  if (const char* expected = std::getenv("VEYRUN_EXPECTED_GMT")) {
    EXPECT_EQ(page->phoneGmtText(), QString::fromUtf8(expected));
  }
}

TEST_F(SlamDebugPagesTest, theScannerRowsComeFromItsClockAndSyncingReadsItAgain) {
  useNetwork({silent.address()});
  const auto pellar = storedPellar();
  repository->setCurrentDevice(pellar);
  auto page = timePage();
  // Remembers the length of the emulator's request log, so that only requests made from here on
  // are counted.
  const auto from = emulator.requests().size();
  await(page->getSystemTime());
  EXPECT_FALSE(page->slamTimeText().isEmpty());
  EXPECT_FALSE(page->slamZoneText().isEmpty());
  EXPECT_EQ(page->slamGmtText(), "GMT+8");
  await(page->syncTime());
  // One sync request, and two clock reads below: the explicit getSystemTime and the one that
  // follows the sync.
  EXPECT_EQ(targetsOf(emulator, "/slam/sync_time", from).size(), 1U);
  // Read again after the sync took.
  EXPECT_EQ(targetsOf(emulator, "/slam/get_sys_time", from).size(), 2U);
  EXPECT_FALSE(toastsShown.contains("时间同步失败"));

  script("/slam/sync_time", refused("busy"));
  await(page->syncTime());
  // A sync within the last 3 s counts as done; past that the refusal shows.
  if (!toastsShown.contains("时间同步失败")) {
    // The 3 s window passes in real time, so the test really waits, with 100 ms to spare.
    QTest::qWait(3100);
    await(page->syncTime());
  }
  EXPECT_TRUE(toastsShown.contains("时间同步失败"));
}

TEST_F(SlamDebugPagesTest, aScannerThatDoesNotAnswerLeavesTheScannerRowsAsTheyWere) {
  useNetwork({silent.address()});
  const auto pellar = storedPellar();
  repository->setCurrentDevice(pellar);
  auto page = timePage();
  await(page->getSystemTime());
  const QString shown = page->slamTimeText();
  // An empty text here would make the later comparison pass without proving anything.
  ASSERT_FALSE(shown.isEmpty());
  // Another loopback address keeps the failing request on this machine.
  pellar->setIp(QStringLiteral("127.0.0.3"));
  await(page->getSystemTime());
  EXPECT_EQ(page->slamTimeText(), shown);
  EXPECT_EQ(page->slamGmtText(), "GMT+8");
}

TEST_F(SlamDebugPagesTest, theTransferFlagAndItsToastFollowOnlyAnAcceptedRequest) {
  const auto pellar = storedPellar();
  CloudPointController page(pellar, toastService);
  EXPECT_EQ(page.statusText(), "传输状态:false");
  const auto from = emulator.requests().size();
  await(page.setCloudPointState(true));
  EXPECT_EQ(targetsOf(emulator, "/slam/start_cloud_point", from).size(), 1U);
  EXPECT_EQ(page.statusText(), "传输状态:true");
  EXPECT_EQ(toastsShown, QStringList{"打开点云"});
  await(page.setCloudPointState(false));
  EXPECT_EQ(page.statusText(), "传输状态:false");
  // The extra parentheses keep the macro from splitting the list at its comma.
  EXPECT_EQ(toastsShown, (QStringList{"打开点云", "停止点云"}));

  // The flag is off at this point, so a refused start that still switched it on would show in the
  // text.
  script("/slam/start_cloud_point", refused("no"));
  await(page.setCloudPointState(true));
  EXPECT_EQ(page.statusText(), "传输状态:false");
  // Still the two toasts from before: the refusal adds none.
  EXPECT_EQ(toastsShown.size(), 2);
}

TEST_F(SlamDebugPagesTest, withoutAScannerTheTransferSendsNothing) {
  CloudPointController page(nullptr, toastService);
  const auto from = emulator.requests().size();
  await(page.setCloudPointState(true));
  // Compares the whole log, so a request to some other path would fail the test too.
  EXPECT_EQ(emulator.requests().size(), from);
  EXPECT_FALSE(page.transferOn());
  EXPECT_TRUE(toastsShown.isEmpty());
}

// The serial number is checked before the helper is asked for, so the callback may return null
// without harm. Starting runs two operations and gives two toasts; the download and the write add
// one each, which makes four.
TEST_F(SlamDebugPagesTest, theCalibrationPageWithoutASerialNumberToastsOncePerStartOperation) {
  int helperAsked = 0;
  SlamCalibController page(
      SlamCalibDeps{.repository = *repository,
                    .toasts = toastService,
                    .timers = pageTimers,
                    .helper = [&helperAsked]() -> QCoro::Task<CalibrationHelper*> {
                      ++helperAsked;
                      co_return nullptr;
                    }});
  page.onInit();
  // Nothing is awaited before this check, so both toasts must appear within onInit itself.
  EXPECT_EQ(toastsShown, (QStringList{"未获取设备SN", "未获取设备SN"}));
  EXPECT_EQ(page.serialText(), "设备SN: ");
  EXPECT_EQ(page.cloudVersionText(), "云端标定版本: 无");
  await(page.downloadFromServer());
  await(page.updateCalibState());
  EXPECT_EQ(toastsShown.size(), 4);
  EXPECT_EQ(helperAsked, 0);
}

}  // namespace
}  // namespace veyrun
