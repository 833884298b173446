// The device-report client against a fake device cloud on 127.0.0.1: the exact request, and
// what each kind of answer yields.
#include "orvel_aiot/AiotClient.h"

#include <gtest/gtest.h>

#include <QTcpServer>

#include "orvel_aiot/FakeAiotCloud.h"
#include "support/TestTimeout.h"

namespace orvel_aiot::test {
namespace {

using veyrun::emulator::ScriptedReply;
using namespace std::chrono_literals;

// The test flag is true, so the client talks to the fake cloud's host and the second address stays
// unused. The port is chosen when the cloud starts listening, so the cloud has to exist first.
AiotClient clientOf(const FakeAiotCloud& cloud, QLocale locale = QLocale("en_US"),
                    std::chrono::milliseconds timeout = 5000ms) {
  return AiotClient(Urls(true, cloud.host(), "127.0.0.1:9"), std::move(locale), timeout);
}

TEST(AiotClient, postsTheReportWithItsHeadersAndBodyInOrder) {
  FakeAiotCloud cloud;
  AiotClient client = clientOf(cloud);
  auto result = veyrun::test::await(client.reportDeviceInfo(DeviceInfo{
      .serialNo = "SN1", .deviceTypeName = "KAVO100", .deviceAttributeData = "{\"fw\":\"1.2\"}"}));
  // The result has two layers: the outer one holds an error, and the inner one may be empty when
  // there was an answer but no usable result.
  ASSERT_TRUE(result.has_value()) << result.error().detail.toStdString();
  ASSERT_TRUE(result->has_value());
  EXPECT_EQ((*result)->status, 0);
  ASSERT_EQ(cloud.requests.size(), 1u);
  const auto& request = cloud.requests.front();
  EXPECT_EQ(request.method, "POST");
  EXPECT_EQ(request.path(), "/aiot/api/device/slam/save");
  // The attribute data is itself JSON but travels as a string, so its quotes are escaped inside
  // the body.
  EXPECT_EQ(request.body,
            "{\"serial_no\":\"SN1\",\"device_type_name\":\"KAVO100\","
            "\"device_attribute_data\":\"{\\\"fw\\\":\\\"1.2\\\"}\"}");
  EXPECT_EQ(request.header("Accept"), "*/*");
  // The header carries the host without the port, although the cloud listens on a port of its own.
  EXPECT_EQ(request.header("Host"), "127.0.0.1");
  EXPECT_EQ(request.header("Connection"), "keep-alive");
  EXPECT_EQ(request.header("Content-Type"), "application/json");
  EXPECT_EQ(request.header("Accept-Language"), "en-US");
}

// Simplified Chinese is sent as plain "zh", while the other locales in the table keep their
// region, as in "zh-TW". The request at the end proves that the client really uses the locale it
// was given.
TEST(AiotClient, theAcceptLanguageFollowsThePlatformLocale) {
  const struct {
    const char* locale;
    const char* header;
  } cases[] = {{"zh_CN", "zh"}, {"zh_TW", "zh-TW"}, {"en_US", "en-US"}, {"de_DE", "de-DE"}};
  for (const auto& row : cases) {
    EXPECT_EQ(AiotClient::getAcceptLanguage(QLocale(row.locale)), row.header) << row.locale;
  }
  FakeAiotCloud cloud;
  AiotClient client = clientOf(cloud, QLocale("zh_CN"));
  ASSERT_TRUE(veyrun::test::await(client.reportDeviceInfo(
      DeviceInfo{.serialNo = "SN1", .deviceTypeName = "KAVO100", .deviceAttributeData = {}})));
  ASSERT_EQ(cloud.requests.size(), 1u);
  EXPECT_EQ(cloud.requests.front().header("Accept-Language"), "zh");
}

TEST(AiotClient, eachKindOfAnswerYieldsItsResult) {
  // The outcomes a caller can tell apart: accepted and refused both carry a result and differ in
  // status, none is a success without a result, and error is the outer failure.
  enum class Yields { accepted, refused, none, error };
  // HTTP 500 yields no result even though its body says status 0, so the HTTP status is decisive
  // there. A status must be a whole number: "0" as text, 0.5 and a missing one are errors.
  const struct {
    const char* name;
    ScriptedReply reply;
    Yields yields;
  } cases[] = {
      {"status 0", ScriptedReply::withBody("{\"status\":0,\"message\":null}"), Yields::accepted},
      {"status 1", ScriptedReply::withBody("{\"status\":1,\"message\":\"no\"}"), Yields::refused},
      {"HTTP 500", ScriptedReply::withStatus(500, "{\"status\":0}"), Yields::none},
      {"not JSON", ScriptedReply::withBody("<html>"), Yields::error},
      {"an array", ScriptedReply::withBody("[{\"status\":0}]"), Yields::error},
      {"status text", ScriptedReply::withBody("{\"status\":\"0\"}"), Yields::error},
      {"status 0.5", ScriptedReply::withBody("{\"status\":0.5}"), Yields::error},
      {"no status", ScriptedReply::withBody("{\"message\":\"x\"}"), Yields::error},
      {"silent", ScriptedReply::doing(ScriptedReply::Action::silent), Yields::error},
  };
  for (const auto& row : cases) {
    // A new cloud for each row keeps the scripted reply of one row from reaching the next.
    FakeAiotCloud cloud;
    cloud.script.add(FakeAiotCloud::savePath, row.reply);
    // The silent row ends only when the timeout runs out, so it is kept short at 300 ms.
    AiotClient client = clientOf(cloud, QLocale("en_US"), 300ms);
    auto result = veyrun::test::await(client.reportDeviceInfo(
        DeviceInfo{.serialNo = "SN", .deviceTypeName = "KAVO100", .deviceAttributeData = {}}));
    switch (row.yields) {
      case Yields::accepted:
      case Yields::refused:
        // A refusal by the cloud still counts as an answer: status 1 arrives as a value, not as an
        // error.
        ASSERT_TRUE(result && *result) << row.name;
        EXPECT_EQ((*result)->status, row.yields == Yields::accepted ? 0 : 1) << row.name;
        break;
      case Yields::none:
        ASSERT_TRUE(result) << row.name;
        EXPECT_FALSE(result->has_value()) << row.name;
        break;
      case Yields::error:
        EXPECT_FALSE(result) << row.name;
        break;
    }
  }
}

TEST(AiotClient, aClosedPortIsATransportError) {
  // Listening on port 0 lets the system pick a free port. Once closed again, that port has no
  // listener, so the connection attempt fails without a fixed port number in the test.
  QTcpServer closed;
  ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
  const QString host = "127.0.0.1:" + QString::number(closed.serverPort());
  closed.close();
  AiotClient client(Urls(true, host, host), QLocale("en_US"), 5000ms);
  auto result = veyrun::test::await(client.reportDeviceInfo(
      DeviceInfo{.serialNo = "SN", .deviceTypeName = "KAVO100", .deviceAttributeData = {}}));
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().code, AiotError::transport);
}

TEST(AiotClient, theTestFlagPicksThePlainTestBaseElseTheHttpsProductionBase) {
  EXPECT_EQ(Urls(true, "test.example", "prod.example").aiot(), "http://test.example/aiot");
  EXPECT_EQ(Urls(false, "test.example", "prod.example").aiot(), "https://prod.example/aiot");
  // Only the address is examined and no report is sent, so nothing needs to listen on these ports.
  AiotClient production(Urls(false, "127.0.0.1:1", "127.0.0.1:2"), QLocale("en_US"), 1000ms);
  EXPECT_EQ(production.uri().toString(), "https://127.0.0.1:2/aiot/api/device/slam/save");
}

TEST(ResultData, writesItsKeysInOrder) {
  auto read = ResultData::fromJson(QJsonObject{{"status", 3}, {"message", "m"}, {"data", 1}});
  ASSERT_TRUE(read);
  EXPECT_EQ(read->toJsonText(), "{\"status\":3,\"message\":\"m\",\"data\":1}");
  auto bare = ResultData::fromJson(QJsonObject{{"status", 0}});
  ASSERT_TRUE(bare);
  // A missing message and missing data are written as null, so the three keys are there even for a
  // bare answer.
  EXPECT_EQ(bare->toJsonText(), "{\"status\":0,\"message\":null,\"data\":null}");
}

}  // namespace
}  // namespace orvel_aiot::test
