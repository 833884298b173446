/*
 * Checks how three small JSON objects are mapped to typed models. Each test maps a complete object
 * first and then variants with a wrong type or a lacking key. The Pellar status accepts absent
 * keys, the clock accepts none, and a value of the wrong JSON type fails the whole mapping.
 */
#include <gtest/gtest.h>

#include "JsonFixture.h"
#include "slam/models/SlamTime.h"
#include "slam/models/WifiStatusPellar.h"
#include "slam/models/WifiStatusSorvik.h"

namespace veyrun {
namespace {

using test::jsonObject;

TEST(WifiStatusPellarTest, everyKeyIsOptionalButTyped) {
  const auto full = WifiStatusPellar::map(jsonObject(
      R"({"shouldLeadWifi": true, "countryCode": "CN", "wifiMode": 2, "isInit": false,
          "wifiName": "scanner"})"));
  ASSERT_TRUE(full);
  EXPECT_EQ(full->shouldLeadWifi, true);
  EXPECT_EQ(full->countryCode, "CN");
  EXPECT_EQ(full->wifiMode, 2);
  // An empty object maps successfully, so absence is no error; the next three show that a present
  // value of another type is.
  EXPECT_TRUE(WifiStatusPellar::map({}));
  EXPECT_FALSE(WifiStatusPellar::map(jsonObject(R"({"isInit": 1})")));
  EXPECT_FALSE(WifiStatusPellar::map(jsonObject(R"({"wifiName": 1})")));
  EXPECT_FALSE(WifiStatusPellar::map(jsonObject(R"({"wifiMode": "2"})")));
}

TEST(WifiStatusSorvikTest, readsCountryAndFrequency) {
  const auto status = WifiStatusSorvik::fromMap(jsonObject(R"({"country": "DE", "fre": 5})"));
  ASSERT_TRUE(status);
  EXPECT_EQ(status->country, "DE");
  EXPECT_EQ(status->fre, 5);
  // A fraction is refused rather than rounded to 5 or 6.
  EXPECT_FALSE(WifiStatusSorvik::fromMap(jsonObject(R"({"fre": 5.5})")));
  EXPECT_FALSE(WifiStatusSorvik::fromMap(jsonObject(R"({"country": 49})")));
}

TEST(SlamTimeTest, everyKeyIsRequired) {
  // The values agree with each other: 1734246000 is 07:00:00 UTC on that day, and the offset of
  // 28800 seconds (8 hours) gives 15:00:00.
  const QJsonObject clock = jsonObject(
      R"({"offset": 28800, "timestamp": 1734246000, "timezone": "Asia/Shanghai",
          "time": "2024-12-15 15:00:00"})");
  const auto time = SlamTime::fromMap(clock);
  ASSERT_TRUE(time);
  EXPECT_EQ(time->offset, 28800);
  EXPECT_EQ(time->timestamp, 1734246000);
  EXPECT_EQ(time->timezone, "Asia/Shanghai");
  EXPECT_EQ(time->time, "2024-12-15 15:00:00");
  for (const char* key : {"offset", "timestamp", "timezone", "time"}) {
    // A fresh copy each round, so exactly one key is lacking and the failure can be put down to
    // it.
    QJsonObject lacking = clock;
    lacking.remove(key);
    EXPECT_FALSE(SlamTime::fromMap(lacking)) << key;
  }
  QJsonObject textStamp = clock;
  textStamp.insert("timestamp", "1734246000");
  EXPECT_FALSE(SlamTime::fromMap(textStamp));
}

}  // namespace
}  // namespace veyrun
