/*
 * Tests the rule that an update runs at most once per 30 seconds unless it is forced or marked as
 * needed. Time comes from a clock the fixture owns, so scripts of steps move it by hand and
 * nothing sleeps. Runs are counted in performUpdate, and skips are counted from the log, so
 * changing the logged wording breaks these tests.
 */
#include "utils/FrequencyControlledUpdater.h"

#include <stdexcept>
#include <vector>

#include <gtest/gtest.h>

#include "LogCapture.h"
#include "support/TestTimeout.h"

namespace veyrun {
namespace {

using namespace std::chrono_literals;

class CountingUpdater : public FrequencyControlledUpdater {
 public:
  explicit CountingUpdater(Clock clock) : FrequencyControlledUpdater(30s, std::move(clock)) {}

  int runs = 0;
  bool failNext = false;
  bool updateAgainInside = false;

 protected:
  // The count goes up first, so a failing run is counted too. Each flag is cleared as it is read
  // and so acts once; otherwise a nested update that was let through would call itself again and
  // again.
  QCoro::Task<> performUpdate() override {
    ++runs;
    if (std::exchange(failNext, false)) throw std::runtime_error("peer unreachable");
    if (std::exchange(updateAgainInside, false)) co_await update();
  }
};

class FrequencyControlledUpdaterTest : public ::testing::Test {
 protected:
  // The clock reads this member on each call, so changing it moves time for the updater at once.
  FrequencyControlledUpdater::TimePoint now{};
  CountingUpdater updater{[this] { return now; }};
};

// The duration matters to Advance alone.
struct Step {
  enum Kind { Update, ForcedUpdate, MarkNeedUpdate, Advance } kind;
  std::chrono::milliseconds by{0};
};

struct ScriptCase {
  const char* name;
  std::vector<Step> steps;
  int expectedRuns;
  int expectedSkips;
};

class FrequencyScriptTest : public FrequencyControlledUpdaterTest,
                            public ::testing::WithParamInterface<ScriptCase> {};

TEST_P(FrequencyScriptTest, runsPerformUpdateOnlyWhenAllowed) {
  test::LogCapture log("veyrun.utils.updater");
  for (const Step& step : GetParam().steps) {
    switch (step.kind) {
      case Step::Update:
        test::await(updater.update());
        break;
      case Step::ForcedUpdate:
        test::await(updater.update(true));
        break;
      case Step::MarkNeedUpdate:
        updater.markNeedUpdate();
        break;
      case Step::Advance:
        now += step.by;
        break;
    }
  }
  EXPECT_EQ(updater.runs, GetParam().expectedRuns);
  EXPECT_EQ(log.lines().count(QStringLiteral("Update skipped due to frequency control.")),
            GetParam().expectedSkips);
}

// The window is closed at 29999 ms and open at exactly 30 s. In forcedUpdateRestartsTheWindow the
// runs are at 0 s and 20 s, so the plain update at 40 s comes only 20 s after the last run and is
// skipped: two runs, one skip.
INSTANTIATE_TEST_SUITE_P(
    Scripts, FrequencyScriptTest,
    ::testing::Values(
        ScriptCase{"firstUpdateRuns", {{Step::Update}}, 1, 0},
        ScriptCase{"secondWithinFrequencySkipped",
                   {{Step::Update}, {Step::Advance, 29999ms}, {Step::Update}},
                   1,
                   1},
        ScriptCase{"runsAgainOnceFrequencyPassed",
                   {{Step::Update}, {Step::Advance, 30s}, {Step::Update}},
                   2,
                   0},
        ScriptCase{
            "forceAlwaysRuns", {{Step::Update}, {Step::ForcedUpdate}, {Step::ForcedUpdate}}, 3, 0},
        ScriptCase{"forcedUpdateRestartsTheWindow",
                   {{Step::Update},
                    {Step::Advance, 20s},
                    {Step::ForcedUpdate},
                    {Step::Advance, 20s},
                    {Step::Update}},
                   2,
                   1},
        ScriptCase{"markNeedUpdateLetsNextRun",
                   {{Step::Update}, {Step::MarkNeedUpdate}, {Step::Update}, {Step::Update}},
                   2,
                   1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FrequencyControlledUpdaterTest, failedUpdateStillCounts) {
  updater.failNext = true;
  bool threw = false;
  // Caught inside a coroutine: QCoro's waitFor does not hand exceptions back.
  test::await([&]() -> QCoro::Task<> {
    try {
      co_await updater.update();
    } catch (const std::runtime_error&) {
      threw = true;
    }
  }());
  EXPECT_TRUE(threw);
  // The clock has not moved, so this call is skipped even though the run before it threw.
  test::await(updater.update());
  EXPECT_EQ(updater.runs, 1);
}

TEST_F(FrequencyControlledUpdaterTest, stampIsTakenBeforeTheUpdateRuns) {
  // An update asked for while one is running falls inside the window of the running one.
  updater.updateAgainInside = true;
  // performUpdate asks for another update at the same clock reading and is refused. Were the stamp
  // taken only after the run, the count would be 2.
  test::await(updater.update());
  EXPECT_EQ(updater.runs, 1);
}

}  // namespace
}  // namespace veyrun
