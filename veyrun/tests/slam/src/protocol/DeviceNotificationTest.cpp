/*
 * Checks that DeviceNotification survives a trip through JSON, prints its method and data as text,
 * and is refused by fromJson unless method is text and params is an object.
 */
#include "slam/src/protocol/DeviceNotification.h"

#include <QJsonArray>

#include <gtest/gtest.h>

namespace veyrun {
namespace {

TEST(DeviceNotificationTest, jsonFormRoundTripsAndTextNamesMethodAndData) {
  const DeviceNotification battery{"OnBattery", {{"a", 1}}};
  EXPECT_EQ(*DeviceNotification::fromJson(battery.toJson()), battery);
  EXPECT_EQ(battery.toString(), R"(DeviceNotification{method: OnBattery, data: {"a":1}})");
}

TEST(DeviceNotificationTest, methodAndParamsAreRequired) {
  // In order: no method, no params, a numeric method, and an array for params.
  for (const QJsonObject& json :
       {QJsonObject{{"params", QJsonObject{}}}, QJsonObject{{"method", "OnBattery"}},
        QJsonObject{{"method", 1}, {"params", QJsonObject{}}},
        QJsonObject{{"method", "x"}, {"params", QJsonArray{}}}}) {
    EXPECT_FALSE(DeviceNotification::fromJson(json));
  }
}

}  // namespace
}  // namespace veyrun
