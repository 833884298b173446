/*
 * Checks the device record in its three forms: the keyed map, the semicolon-separated NFC text and
 * the printable text. The map form tolerates absent keys and turns them into nulls on the way out,
 * but rejects values that are not text. The NFC form is strict about item count and about its last
 * item, and neither its errors nor the printed record may show the password.
 */
#include "slam/models/BaseSlamDevice.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace veyrun {
namespace {

// Text that does not parse gives an empty object here, so a typo in a fixture shows up as absent
// keys and not as a parse error.
QJsonObject object(const char* json) {
  return QJsonDocument::fromJson(json).object();
}

// An absent name and an empty one both take the ssid, while an absent serial stays empty and is no
// error.
TEST(BaseSlamDeviceTest, nameFallsBackToTheSsid) {
  for (const char* json : {R"({"ssid":"ap","password":"pw","sn":"SN1"})",
                           R"({"ssid":"ap","password":"pw","sn":"SN1","name":""})"}) {
    const auto device = BaseSlamDevice::map(object(json));
    ASSERT_TRUE(device) << json;
    EXPECT_EQ(device->name, "ap");
  }
  const auto named = BaseSlamDevice::map(object(R"({"ssid":"ap","name":"Mine"})"));
  ASSERT_TRUE(named);
  EXPECT_EQ(named->name, "Mine");
  EXPECT_FALSE(named->sn);
}

TEST(BaseSlamDeviceTest, mapFormRoundTripsWithNulls) {
  const auto device = BaseSlamDevice::map(object(R"({"password":"pw","sn":"SN1","name":"n"})"));
  ASSERT_TRUE(device);
  // Every reader takes the map form key by key (a JSON object, a table row), so what is
  // checked is each key's value: the four keys, an absent field as null.
  const QJsonObject map = device->toMap();
  EXPECT_EQ(
      map,
      (QJsonObject{{"ssid", QJsonValue::Null}, {"password", "pw"}, {"sn", "SN1"}, {"name", "n"}}));
  EXPECT_EQ(*BaseSlamDevice::map(map), *device);
  EXPECT_EQ(BaseSlamDevice{}.toMap(), (QJsonObject{{"ssid", QJsonValue::Null},
                                                   {"password", QJsonValue::Null},
                                                   {"sn", QJsonValue::Null},
                                                   {"name", QJsonValue::Null}}));
}

// Every row holds a single key, so the error can only come from that key's type.
TEST(BaseSlamDeviceTest, aNonTextIsATypeError) {
  for (const char* json :
       {R"({"ssid":5})", R"({"password":true})", R"({"sn":[]})", R"({"name":{}})"}) {
    const auto device = BaseSlamDevice::map(object(json));
    ASSERT_FALSE(device) << json;
    EXPECT_EQ(device.error().code, RecordError::wrongType);
  }
}

// The third item lands in no checked field, and the fifth only has to be a whole number. Unlike
// the map form, the name stays empty here and does not take the ssid.
TEST(BaseSlamDeviceTest, nfcTextGivesApPasswordAndSerial) {
  const auto device = BaseSlamDevice::fromString("ap;pwd;wpa2;SN;1");
  ASSERT_TRUE(device);
  EXPECT_EQ(device->ssid, "ap");
  EXPECT_EQ(device->password, "pwd");
  EXPECT_EQ(device->sn, "SN");
  EXPECT_EQ(device->name, "");
}

// Four items fail on the count, and five items with "e" at the end fail on the number.
TEST(BaseSlamDeviceTest, badNfcTextIsAnError) {
  EXPECT_EQ(BaseSlamDevice::fromString("a;b;c;d").error().code, NfcTextError::tooFewItems);
  EXPECT_EQ(BaseSlamDevice::fromString("a;b;c;d;e").error().code, NfcTextError::notWholeNumber);
  for (const char* text : {"ap;pwd;wpa2;SN", "ap;pwd;wpa2;SN;x", "ap;pwd;wpa2;SN;1.5", ""}) {
    const auto device = BaseSlamDevice::fromString(text);
    ASSERT_FALSE(device) << text;
    EXPECT_FALSE(device.error().detail.contains("pwd"));
  }
}

TEST(BaseSlamDeviceTest, textFormMasksThePassword) {
  const auto device = BaseSlamDevice::fromString("ap;s3cret;wpa2;SN;1");
  ASSERT_TRUE(device);
  EXPECT_FALSE(device->toString().contains("s3cret"));
  EXPECT_TRUE(device->toString().contains("SN"));
}

}  // namespace
}  // namespace veyrun
