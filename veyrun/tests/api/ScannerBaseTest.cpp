// The cloud client pointed at a scanner: the scanner emulator at a loopback origin that the
// scanner settings name as the scanner's.
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include "ScannerEmulator.h"
#include "api/HttpManager.h"
#include "support/TempFolders.h"
#include "support/TestTimeout.h"

namespace veyrun::api {
namespace {

using emulator::ScannerEmulator;
using emulator::ScriptedReply;
using test::await;

// Builds an HttpManager directly from hand-written dependencies, with no Global. The callbacks
// write to toasts and logOuts through the fixture, and http is declared last so that it is
// destroyed before them and before the emulator.
class ScannerBaseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The emulator has to be listening before the dependencies are built, because scanner.port()
    // is read into the scanner settings there.
    ASSERT_TRUE(scanner.start()) << scanner.errorString().toStdString();
    CloudTimeouts timeouts;
    // A short receive limit keeps the stalled reply in the first test from holding it up for long.
    timeouts.receive = std::chrono::milliseconds(800);
    http = std::make_unique<HttpManager>(CloudDeps{
        .airportUrl = [] { return QStringLiteral("https://cloud.example/aiot"); },
        .token = [] { return std::optional<QString>("device-token"); },
        .locale = [] { return std::optional<SupportedLocale>(); },
        .toast = [this](const QString& text) { toasts << text; },
        .logOut = [this] { ++logOuts; },
        .slam = SlamApiSettings{.port = scanner.port(),
                                .pellarHost = QStringLiteral("127.0.0.1"),
                                .sorvikHost = QStringLiteral("10.201.126.1")},
        .timeouts = timeouts,
    });
    // The origin has the host and port named in the slam settings, which is what makes the client
    // treat this base as a scanner.
    http->useBase(scanner.origin());
  }

  test::TempFolders folders;
  ScannerEmulator scanner;
  QStringList toasts;
  int logOuts = 0;
  std::unique_ptr<HttpManager> http;
};

TEST_F(ScannerBaseTest, aScannerAnswersWithoutToastsAndTakesJsonBodies) {
  EXPECT_EQ(http->connectTimeout(), std::chrono::milliseconds(10000));
  const ResultData serial = await(http->get("/slam/get_serial_number"));
  EXPECT_TRUE(serial.isSuccess) << serial.toString().toStdString();

  const QString path = QStringLiteral("/slam/set_work_mode");
  // Each scripted reply is added just before the post it answers: a refusal in the envelope, then
  // HTTP 500, then a stall after the headers. These come back as the message "busy", code 500 and
  // code -2.
  scanner.script().add(path, ScriptedReply::withEnvelope({{"status", 4}, {"message", "busy"}}));
  const ResultData refused = await(http->post(path, {.params = QVariantMap{{"mode", 2}}}));
  EXPECT_FALSE(refused.isSuccess);
  EXPECT_EQ(refused.message, "busy");
  scanner.script().add(path, ScriptedReply::withStatus(500));
  EXPECT_EQ(await(http->post(path)).code, 500);
  scanner.script().add(path, ScriptedReply::doing(ScriptedReply::Action::stallAfterHeaders));
  EXPECT_EQ(await(http->post(path)).code, -2);
  EXPECT_TRUE(toasts.isEmpty());
  EXPECT_EQ(logOuts, 0);

  ASSERT_GE(scanner.requests().size(), 2u);
  // Index 0 is the serial number read, so index 1 is the first post, the one with the mode
  // parameter. The size check above guards this access.
  const auto& posted = scanner.requests()[1];
  EXPECT_EQ(posted.method, "POST");
  EXPECT_EQ(posted.header("Content-Type"), "application/json; charset=utf-8");
  EXPECT_EQ(QJsonDocument::fromJson(posted.body).object(), (QJsonObject{{"mode", 2}}));
  // Only the device cloud gets its token.
  EXPECT_EQ(posted.header("token"), QByteArray(""));
}

TEST_F(ScannerBaseTest, loopbackAloneIsNoScanner) {
  // The host still equals pellarHost, so only the port tells this base from the scanner. Port 1 is
  // used, or 2 if the emulator itself has port 1. No request is sent; the 35000 ms limit instead
  // of 10000 ms is the evidence.
  http->useBase(QStringLiteral("http://127.0.0.1:%1").arg(scanner.port() == 1 ? 2 : 1));
  EXPECT_EQ(http->connectTimeout(), std::chrono::milliseconds(35000));
}

}  // namespace
}  // namespace veyrun::api
