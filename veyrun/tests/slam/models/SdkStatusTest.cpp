/*
 * Checks decoding of a service reply whose status fields sit two levels down, under config.Status.
 * Leaving config out is allowed and leaves those fields empty, but once config is there its Status
 * must be an object. One value of the wrong type fails the whole reply, and the error detail names
 * the key.
 */
#include "slam/models/SdkStatus.h"

#include <gtest/gtest.h>

#include "JsonFixture.h"

namespace veyrun {
namespace {

using test::jsonObject;

TEST(SdkStatusTest, readsTheServiceStatusBelowConfig) {
  const QJsonObject reply = jsonObject(R"({
    "version": "2.1", "algVersion": "a7",
    "config": {"Status": {"DeviceTemp": 48, "DisableSlamAlg": false,
                          "RuleJsonVersion": "r3", "IsSlamStart": true}}})");
  const auto status = SdkStatus::map(reply);
  ASSERT_TRUE(status) << status.error().detail.toStdString();
  EXPECT_EQ(status->deviceTemp, 48);
  // Compared with false instead of using EXPECT_FALSE, which would also pass on an empty optional.
  EXPECT_EQ(status->disableSlamAlg, false);
  EXPECT_EQ(status->ruleJsonVersion, "r3");
  EXPECT_EQ(status->version, "2.1");
  // The whole reply is kept, including keys such as algVersion.
  EXPECT_EQ(status->data, reply);
}

TEST(SdkStatusTest, withoutConfigOnlyVersionAndDataAreKept) {
  const QJsonObject reply = jsonObject(R"({"version": "2.1"})");
  const auto status = SdkStatus::map(reply);
  ASSERT_TRUE(status);
  // Here EXPECT_FALSE tests that the optional is empty, not that its value is false.
  EXPECT_FALSE(status->deviceTemp);
  EXPECT_FALSE(status->disableSlamAlg);
  EXPECT_FALSE(status->ruleJsonVersion);
  EXPECT_EQ(status->version, "2.1");
  EXPECT_EQ(status->data, reply);
}

struct BadRow {
  const char* json;
  const char* named;
};

class SdkStatusBadTest : public testing::TestWithParam<BadRow> {};

TEST_P(SdkStatusBadTest, failsAsAWhole) {
  const auto status = SdkStatus::map(jsonObject(GetParam().json));
  ASSERT_FALSE(status) << GetParam().json;
  // A substring match, so the detail may hold more than the key.
  EXPECT_TRUE(status.error().detail.contains(GetParam().named))
      << status.error().detail.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Rows, SdkStatusBadTest,
    testing::Values(BadRow{R"({"config": {}})", "config.Status"},
                    BadRow{R"({"config": 1})", "config"},
                    BadRow{R"({"config": {"Status": []}})", "config.Status"},
                    BadRow{R"({"config": {"Status": {"DeviceTemp": "48"}}})", "DeviceTemp"},
                    BadRow{R"({"config": {"Status": {"IsSlamStart": 1}}})", "IsSlamStart"},
                    BadRow{R"({"config": {"Status": {"DisableSlamAlg": "no"}}})", "DisableSlamAlg"},
                    BadRow{R"({"algVersion": 7})", "algVersion"},
                    BadRow{R"({"version": 2})", "version"}));

}  // namespace
}  // namespace veyrun
