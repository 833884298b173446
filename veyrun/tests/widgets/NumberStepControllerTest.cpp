/*
 * One press of plus or minus moves a number held as text by 0.5 between 0.5 and 5.0, and these
 * tests check the outcome. Each row gives a start text and one press, then compares the shown text
 * and the three signals. A disabled stepper is tested apart: it answers presses with its tip.
 */
#include "widgets/NumberStepController.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace veyrun {
namespace {

struct StepCase {
  const char* start;
  bool plus;
  const char* shown;                // after the press
  std::optional<double> changedTo;  // none: no change reported
  const char* bound;                // "min", "max" or ""
};

class NumberStepTest : public ::testing::TestWithParam<StepCase> {};

TEST_P(NumberStepTest, stepsWithinTheBounds) {
  const StepCase& row = GetParam();
  NumberStepController stepper(row.start, true, "tip");
  QSignalSpy changed(&stepper, &NumberStepController::changed);
  QSignalSpy min(&stepper, &NumberStepController::reachedMin);
  QSignalSpy max(&stepper, &NumberStepController::reachedMax);
  row.plus ? stepper.plus() : stepper.minus();
  EXPECT_EQ(stepper.text(), row.shown);
  if (row.changedTo) {
    ASSERT_EQ(changed.size(), 1);
    EXPECT_DOUBLE_EQ(changed.first().first().toDouble(), *row.changedTo);
  } else {
    EXPECT_TRUE(changed.isEmpty());
  }
  // A bound is reported only when the press could not move the value. Going from 4.5 to 5.0 lands
  // on the maximum but sends changed and no reachedMax.
  EXPECT_EQ(min.size(), std::string(row.bound) == "min" ? 1 : 0);
  EXPECT_EQ(max.size(), std::string(row.bound) == "max" ? 1 : 0);
}

// Starts outside the range are kept until a press can bring them back. From 7, minus gives 6.5,
// which is clamped to 5.0, while plus leaves the text "7" and reports the maximum. From 0.7, minus
// gives 0.2, clamped to 0.5.
INSTANTIATE_TEST_SUITE_P(
    Rows, NumberStepTest,
    ::testing::Values(StepCase{"0.5", false, "0.5", std::nullopt, "min"},
                      StepCase{"5.0", true, "5.0", std::nullopt, "max"},
                      StepCase{"4.5", true, "5.0", 5.0, ""}, StepCase{"1.5", true, "2.0", 2.0, ""},
                      StepCase{"2", false, "1.5", 1.5, ""},
                      StepCase{"0.7", false, "0.5", 0.5, ""},  // off the grid: clamped
                      StepCase{"0.2", false, "0.2", std::nullopt, "min"},
                      StepCase{"7", true, "7", std::nullopt, "max"},
                      StepCase{"7", false, "5.0", 5.0, ""},
                      StepCase{"abc", true, "1.0", 1.0, ""},  // not a number counts as 0.5
                      StepCase{"abc", false, "abc", std::nullopt, "min"}));

TEST(NumberStepControllerTest, disabledShowsItsTipAndNeverChanges) {
  NumberStepController stepper("2.0", false, "Stop the job first");
  QSignalSpy tips(&stepper, &NumberStepController::tip);
  QSignalSpy changed(&stepper, &NumberStepController::changed);
  stepper.plus();
  stepper.minus();
  // Both presses are answered with the tip, one signal each, and the value stays as it was.
  EXPECT_EQ(tips.size(), 2);
  EXPECT_EQ(tips.first().first().toString(), "Stop the job first");
  EXPECT_TRUE(changed.isEmpty());
  EXPECT_EQ(stepper.text(), "2.0");
}

}  // namespace
}  // namespace veyrun
