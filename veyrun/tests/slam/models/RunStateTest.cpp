/*
 * Checks decoding of run state records and of SlamTakeCareInfo. The helper builds a complete
 * record in which only the CPU load and the mount flag vary, so a test can alter one value; the
 * load rows fix rounding, and the key test fixes that no key may be absent.
 */
#include "slam/models/RunState.h"

#include <gtest/gtest.h>

#include "slam/models/SlamTakeCareInfo.h"

namespace veyrun {
namespace {

// ssdMount is a QJsonValue so that tests can send a boolean or a string in place of the integer.
QJsonObject runState(double cpuUse = 37.26, QJsonValue ssdMount = 1) {
  return {{"name", "rk"},  {"run_time", 3600},  {"run_rote", 120},   {"cpu_use", cpuUse},
          {"mem_use", 50}, {"cpu_temp", 61.05}, {"record_time", 30}, {"ssd_mount", ssdMount}};
}

struct LoadRow {
  double sent;
  double kept;
};

class RunStateLoadTest : public testing::TestWithParam<LoadRow> {};

TEST_P(RunStateLoadTest, loadsKeepOneDecimal) {
  const auto state = RunState::fromMap(runState(GetParam().sent));
  ASSERT_TRUE(state);
  // The comparison is exact, so the rounded load must be the very double its literal gives. Halves
  // go up: 37.25 becomes 37.3 and 0.05 becomes 0.1.
  EXPECT_EQ(state->cpuUse, GetParam().kept) << GetParam().sent;
}

INSTANTIATE_TEST_SUITE_P(Rows, RunStateLoadTest,
                         testing::Values(LoadRow{37.26, 37.3}, LoadRow{37.24, 37.2},
                                         LoadRow{40, 40.0}, LoadRow{37.25, 37.3},
                                         LoadRow{0.05, 0.1}, LoadRow{99.96, 100.0}));

TEST(RunStateTest, readsCountersAndTheMountFlag) {
  const auto state = RunState::fromMap(runState());
  ASSERT_TRUE(state);
  EXPECT_EQ(state->name, "rk");
  EXPECT_EQ(state->runTime, 3600);
  EXPECT_EQ(state->runRote, 120);
  EXPECT_EQ(state->memUse, 50.0);
  EXPECT_EQ(state->cpuTemp, 61.1);
  EXPECT_EQ(state->recordTime, 30);
  EXPECT_TRUE(state->ssdMounted);
  // The mount flag behaves as a comparison with 1, not as a truth test: 2 decodes without error
  // but reads as not mounted.
  EXPECT_FALSE(RunState::fromMap(runState(1, 2))->ssdMounted);
  EXPECT_FALSE(RunState::fromMap(runState(1, 0))->ssdMounted);
}

class RunStateKeyTest : public testing::TestWithParam<const char*> {};

TEST_P(RunStateKeyTest, everyKeyIsRequired) {
  QJsonObject object = runState();
  object.remove(GetParam());
  EXPECT_FALSE(RunState::fromMap(object)) << GetParam();
}

INSTANTIATE_TEST_SUITE_P(Keys, RunStateKeyTest,
                         testing::Values("name", "run_time", "run_rote", "cpu_use", "mem_use",
                                         "cpu_temp", "record_time", "ssd_mount"));

TEST(RunStateTest, countersMustBeWholeAndTheMountFlagAnInteger) {
  QJsonObject fraction = runState();
  fraction.insert("run_time", 1.5);
  EXPECT_FALSE(RunState::fromMap(fraction));
  EXPECT_FALSE(RunState::fromMap(runState(1, true)));
  EXPECT_FALSE(RunState::fromMap(runState(1, "1")));
}

TEST(SlamTakeCareInfoTest, aMissingCurrentWorkTimeIsMinusOne) {
  const auto none = SlamTakeCareInfo::map({});
  ASSERT_TRUE(none);
  // -1 marks a missing value because 0 is a valid time, as the full record below shows; a missing
  // rotateCount is left empty instead.
  EXPECT_EQ(none->currentWorkTime, -1);
  EXPECT_FALSE(none->rotateCount);
  const auto full =
      SlamTakeCareInfo::map({{"rotateCount", 12}, {"workTime", 3.5}, {"currentWorkTime", 0}});
  ASSERT_TRUE(full);
  EXPECT_EQ(full->currentWorkTime, 0);
  EXPECT_EQ(full->workTime, 3.5);
  EXPECT_EQ(full->rotateCount, 12);
  EXPECT_FALSE(SlamTakeCareInfo::map({{"currentWorkTime", "5"}}));
  EXPECT_FALSE(SlamTakeCareInfo::map({{"workTime", "5"}}));
}

}  // namespace
}  // namespace veyrun
