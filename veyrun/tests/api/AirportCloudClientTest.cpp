/*
 * Exercises the upload of known devices, and one plain GET, over HTTP against a fake cloud. The
 * upload tests plant a device list in the preferences, script the fake's replies, run the uploader
 * and then compare what is left in the list. The uploader takes entries from the list and sends
 * them through the client, which in turn uses the HTTP manager. A request that no script entry
 * matches gets a successful reply, so the scripts describe only the exceptions.
 */
#include "api/AirportCloudClient.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include "api/FakeCloud.h"
#include "api/HttpManager.h"
#include "app/Preferences.h"
#include "slam/controllers/DeviceInfoList.h"
#include "slam/controllers/DeviceInfoUploader.h"
#include "support/TempFolders.h"
#include "support/TestTimeout.h"

namespace veyrun::api {
namespace {

using test::await;
using test::FakeCloud;

// The known-device store's upload through the cloud client, against the fake's
// "/aiot/api/device/slam/save".
class AirportCloudClientTest : public ::testing::Test {
 protected:
  // Given to the uploader and expected back in the request body as save_token; it is separate from
  // the login token, which travels in a header.
  static constexpr const char* uploadToken = "t0k3nfortest0001";

  // A fatal failure in SetUp skips the test body, so a fake that could not start is not mistaken
  // for a failed upload.
  void SetUp() override { ASSERT_TRUE(cloud.isListening()); }

  void setList(const QJsonArray& list) {
    // Writing the stored text directly, not through saveEntry, lets a test plant incomplete or
    // already uploaded entries.
    prefs.setText(DeviceInfoList::key, QJsonDocument(list).toJson(QJsonDocument::Compact));
  }

  // Members are built in this order and destroyed in reverse, so the objects that hold references
  // to earlier ones, from the client to the uploader, go first.
  test::TempFolders folders;
  FakeCloud cloud;
  QStringList toasts;
  HttpManager http{CloudDeps{
      .airportUrl = [this] { return cloud.origin() + "/aiot"; },
      .token = [] { return std::optional<QString>("dc-token"); },
      .locale = [] { return std::optional<SupportedLocale>(); },
      .toast = [this](const QString& text) { toasts << text; },
      .logOut = [] {},
      .slam = {},
      .timeouts = {},
  }};
  AirportCloudClient client{http, [this] { return cloud.origin() + "/aiot"; }};
  Preferences prefs{folders.path("prefs.ini")};
  DeviceInfoList infoList{prefs};
  DeviceInfoUploader uploader{infoList, client, QString::fromLatin1(uploadToken)};
};

TEST_F(AirportCloudClientTest, acceptedEntriesLeaveTheListAndRefusedOnesStay) {
  // The four entries cover the outcomes: two can be sent, one lacks a serial number and one is
  // already marked as uploaded. That makes sent 2, accepted 1 and skipped 2.
  const QJsonObject accepted{
      {"device_type", "PELLAR"}, {"id", "id-1"}, {"sn", "PELLAR220400001"}, {"work_time", 12.5}};
  const QJsonObject refused{{"device_type", "SORVIK"}, {"id", "id-2"}, {"sn", "SORVIK000002"}};
  const QJsonObject withoutSn{{"device_type", "PELLAR"}, {"id", "id-3"}};
  const QJsonObject done{
      {"device_type", "PELLAR"}, {"id", "id-4"}, {"isUploaded", true}, {"sn", "PELLAR220400004"}};
  setList({accepted, refused, withoutSn, done});
  // The refusal is tied to the serial number in the body, so it hits only the second scanner
  // whatever the order of the requests.
  cloud.script({QJsonObject{{"path", "/aiot/api/device/slam/save"},
                            {"body_has", QJsonObject{{"serial_no", "SORVIK000002"}}},
                            {"json", QJsonObject{{"status", 4}, {"message", "refused"}}}}});

  const auto summary = await(uploader.upload());
  ASSERT_TRUE(summary.has_value());
  EXPECT_EQ(*summary, (DeviceUploadSummary{.sent = 2, .accepted = 1, .skipped = 2}));
  // The two skipped entries end differently: the one marked as uploaded leaves the list, while the
  // one without a serial number stays.
  EXPECT_EQ(infoList.entries(), (QJsonArray{refused, withoutSn}));

  const auto requests = cloud.requests();
  ASSERT_EQ(requests.size(), 2u);
  const QJsonObject first = requests[0];
  EXPECT_EQ(first.value("method").toString(), "POST");
  EXPECT_EQ(first.value("path").toString(), "/aiot/api/device/slam/save");
  EXPECT_EQ(FakeCloud::header(first, "token"), "dc-token");
  const QJsonObject body = first.value("json").toObject();
  EXPECT_EQ(body.value("update_uuid"), "id-1");
  EXPECT_EQ(body.value("serial_no"), "PELLAR220400001");
  EXPECT_EQ(body.value("device_type_name"), "PELLAR");
  EXPECT_EQ(body.value("save_token"), uploadToken);
  // The attributes travel as JSON text inside a string member, so they are parsed again here. The
  // type, id and serial number have members of their own, which leaves work_time.
  EXPECT_EQ(
      QJsonDocument::fromJson(body.value("device_attribute_data").toString().toUtf8()).object(),
      (QJsonObject{{"work_time", 12.5}}));
  EXPECT_EQ(toasts, QStringList{"refused"});
}

TEST_F(AirportCloudClientTest, aCloudThatIsDownKeepsEveryEntry) {
  const QJsonArray list{
      QJsonObject{{"device_type", "PELLAR"}, {"id", "id-1"}, {"sn", "PELLAR220400001"}}};
  setList(list);
  cloud.script({QJsonObject{{"action", "close"}}});
  const auto summary = await(uploader.upload());
  // A failed connection still yields a summary, with nothing accepted, and not an empty result.
  ASSERT_TRUE(summary.has_value());
  EXPECT_EQ(summary->accepted, 0);
  EXPECT_EQ(infoList.entries(), list);
}

TEST_F(AirportCloudClientTest, anEntrySavedWhileTheUploadWaitsIsKept) {
  const QJsonObject first{{"device_type", "PELLAR"}, {"id", "id-1"}, {"sn", "PELLAR220400001"}};
  const QJsonObject newcomer{{"device_type", "SORVIK"}, {"id", "id-3"}, {"sn", "SORVIK000003"}};
  setList({first});
  // The delay holds the reply back long enough for another entry to be saved while the request is
  // out.
  cloud.script({QJsonObject{{"delay_ms", 400}, {"json", QJsonObject{{"status", 0}}}}});
  auto uploading = uploader.upload();
  // Once the fake has recorded the request, the upload has already read the list, so the newcomer
  // is sure to arrive in the middle of it.
  ASSERT_TRUE(test::waitUntil([&] { return !cloud.requests().empty(); }));
  ASSERT_TRUE(await(infoList.saveEntry(newcomer)).has_value());
  const auto summary = await(std::move(uploading));
  ASSERT_TRUE(summary.has_value());
  EXPECT_EQ(summary->accepted, 1);
  // Only the accepted entry may go. Writing back a list read before the request would lose the
  // newcomer.
  EXPECT_EQ(infoList.entries(), QJsonArray{newcomer});
}

TEST_F(AirportCloudClientTest, repliesCarryCodeMessageAndTheWholeBody) {
  const QJsonObject body{
      {"status", 0}, {"message", "ok"}, {"data", QJsonObject{{"file_url", "u"}}}};
  cloud.script({QJsonObject{{"json", body}}});
  const CloudReply reply = await(client.get("/api/device/slam/calibUpgrade", {{"serial_no", "S"}}));
  EXPECT_TRUE(reply.isSuccess);
  // The code is the HTTP status, not the body's own status of 0, and the data below is the entire
  // body, not just its "data" member.
  EXPECT_EQ(reply.code, 200);
  EXPECT_EQ(reply.message, "ok");
  EXPECT_EQ(QJsonObject::fromVariantMap(reply.data.toMap()), body);
  EXPECT_EQ(FakeCloud::query(cloud.requests().back()),
            (std::vector<std::pair<QString, QString>>{{"serial_no", "S"}}));
}

}  // namespace
}  // namespace veyrun::api
