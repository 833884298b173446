/*
 * Runs the whole emulator on a loopback port and talks to it with clients that share none of its
 * code: Python's http.client, QWebSocket and curl. Most tests keep the emulator in the test's own
 * thread, so they wait through waitUntil, which keeps the event loop turning while a client works.
 * They then compare what the client received with what the emulator recorded in its requests,
 * state or rpc service. The last test starts the built program as a separate process instead.
 */
#include "ScannerEmulator.h"

#include <QJsonDocument>
#include <QProcess>
#include <QRegularExpression>
#include <QWebSocket>

#include <gtest/gtest.h>

#include "BuildPath.h"
#include "EmulatorScript.h"
#include "support/TestTimeout.h"

namespace veyrun::emulator {
namespace {

// Runs Python's http.client against the emulator and returns what it printed:
// "status reason", the headers and the body, as an independent reading of HTTP.
QByteArray pythonRequest(quint16 port, const QByteArray& method, const QByteArray& target,
                         const QByteArray& body = {}) {
  // Method, target and body travel as arguments, so they need no quoting inside the script; the
  // port alone is filled in. An empty body becomes None, which sends no body at all. The flush
  // pushes the printed lines out before the raw body is written to the buffer beneath them, or the
  // body could overtake them.
  const QString script =
      QStringLiteral(
          "import http.client, sys\n"
          "c = http.client.HTTPConnection('127.0.0.1', %1, timeout=5)\n"
          "c.request(sys.argv[1], sys.argv[2], body=sys.argv[3].encode() or None)\n"
          "r = c.getresponse()\n"
          "print(r.status, r.reason)\n"
          "print(r.getheader('Content-Length'))\n"
          "sys.stdout.flush()\n"
          "sys.stdout.buffer.write(r.read())\n")
          .arg(port);
  QProcess python;
  python.start("/usr/bin/python3", {"-c", script, QString::fromLatin1(method),
                                    QString::fromLatin1(target), QString::fromUtf8(body)});
  // The emulator lives on this thread: keep its event loop turning while Python runs.
  EXPECT_TRUE(
      test::waitUntil([&] { return python.state() == QProcess::NotRunning; }, test::longWait));
  EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
  return python.readAllStandardOutput();
}

class ScannerEmulatorTest : public ::testing::Test {
 protected:
  // A fatal failure in SetUp keeps the test body from running, so no test talks to an emulator
  // that did not start.
  void SetUp() override { ASSERT_TRUE(scanner.start()) << scanner.errorString().toStdString(); }

  ScannerEmulator scanner{{.model = ScannerModel::pellar, .serial = "PELLAR220400089"}};
};

TEST_F(ScannerEmulatorTest, anIndependentClientReadsTheEnvelope) {
  // The split gives the status line, the Content-Length value and the body, in that order.
  const QList<QByteArray> lines =
      pythonRequest(scanner.port(), "GET", "/slam/get_serial_number?a=b+c").split('\n');
  ASSERT_GE(lines.size(), 3);
  EXPECT_EQ(lines[0], "200 OK");
  const QJsonObject envelope = QJsonDocument::fromJson(lines[2]).object();
  EXPECT_EQ(envelope.value("status").toInt(-1), 0);
  EXPECT_EQ(envelope.value("data").toObject().value("serialNo").toString(), "PELLAR220400089");
  // This also needs the body to be free of newlines, because the split would otherwise cut
  // lines[2] short of the announced length.
  EXPECT_EQ(lines[1].toInt(), lines[2].size());
  ASSERT_EQ(scanner.requests().size(), 1u);
  // The target is recorded as it arrived, with the plus sign not decoded.
  EXPECT_EQ(scanner.requests()[0].target, "/slam/get_serial_number?a=b+c");
  EXPECT_EQ(scanner.requests()[0].header("Host"),
            "127.0.0.1:" + QByteArray::number(scanner.port()));
}

TEST_F(ScannerEmulatorTest, scriptedStatusesAndBodiesGoOutAsWritten) {
  // Three one-shot replies wait on the same path, and the three requests below use them up in this
  // order.
  scanner.script().add("/slam/get_work_status", ScriptedReply::withStatus(204));
  scanner.script().add("/slam/get_work_status", ScriptedReply::withBody("\xff\xfe not json"));
  scanner.script().add("/slam/get_work_status", ScriptedReply::withStatus(302));
  // A 204 goes out without a Content-Length header, which Python prints as None.
  EXPECT_TRUE(pythonRequest(scanner.port(), "GET", "/slam/get_work_status")
                  .startsWith("204 No Content\nNone\n"));
  // The 11 counts bytes: two that are not valid UTF-8, then nine for the text with its leading
  // space. The body passes through without being re-encoded.
  EXPECT_EQ(pythonRequest(scanner.port(), "GET", "/slam/get_work_status"),
            "200 OK\n11\n\xff\xfe not json");
  // http.client does not follow redirects, so the 302 itself is visible.
  EXPECT_TRUE(
      pythonRequest(scanner.port(), "GET", "/slam/get_work_status").startsWith("302 Found"));
  EXPECT_TRUE(pythonRequest(scanner.port(), "GET", "/nowhere").startsWith("404"));
}

TEST_F(ScannerEmulatorTest, postBodiesAreRecordedAndUsed) {
  const QByteArray out =
      pythonRequest(scanner.port(), "POST", "/slam/set_state", R"({"rotateSpeed": 0.6})");
  EXPECT_TRUE(out.startsWith("200 OK")) << out.toStdString();
  // The body is kept byte for byte in the request record and is also applied to the state, where
  // rotateSpeed becomes 0.6.
  EXPECT_EQ(scanner.requests().back().body, R"({"rotateSpeed": 0.6})");
  EXPECT_DOUBLE_EQ(scanner.state().rotateSpeed, 0.6);
}

TEST(ScannerEmulatorBindTest, bindsAnyLoopbackAddressButNothingElseUnlessTold) {
  ScannerEmulator second({.address = QHostAddress("127.0.0.2")});
  ASSERT_TRUE(second.start()) << second.errorString().toStdString();
  EXPECT_TRUE(second.origin().startsWith("http://127.0.0.2:"));
  EXPECT_NE(second.port(), 0);
  // AnyIPv4 would listen on all interfaces, so start refuses it and names loopback in the error.
  ScannerEmulator everywhere({.address = QHostAddress::AnyIPv4});
  EXPECT_FALSE(everywhere.start());
  EXPECT_TRUE(everywhere.errorString().contains("loopback"));
}

TEST(ScannerEmulatorWebSocketTest, notifiesOnCueAndRecordsWhatComesBack) {
  ScannerEmulator scanner;
  ASSERT_TRUE(scanner.start());
  QWebSocket client;
  // Keeps a proxy configured for the application from taking a connection meant for loopback.
  client.setProxy(QNetworkProxy::NoProxy);
  QStringList got;
  QObject::connect(&client, &QWebSocket::textMessageReceived,
                   [&got](const QString& t) { got << t; });
  client.open(QUrl(QStringLiteral("ws://127.0.0.1:%1/ws").arg(scanner.port())));
  // open() returns before the handshake is done, so wait until the service counts the client; the
  // sends below expect to reach one.
  ASSERT_TRUE(test::waitUntil([&] { return scanner.rpc().clientCount() == 1; }));
  QByteArray binary;
  QObject::connect(&client, &QWebSocket::binaryMessageReceived,
                   [&binary](const QByteArray& b) { binary = b; });
  // The return value is the number of clients reached, here the single one connected above.
  EXPECT_EQ(scanner.rpc().notify("OnBattery", {{"a", 1}}), 1);
  EXPECT_EQ(scanner.rpc().sendText("not json"), 1);
  EXPECT_EQ(scanner.rpc().sendBinary("\x01\x02"), 1);
  // Text and binary messages arrive through separate signals, so both have to be awaited before
  // the checks.
  ASSERT_TRUE(test::waitUntil([&] { return got.size() == 2 && !binary.isEmpty(); }));
  EXPECT_EQ(QJsonDocument::fromJson(got[0].toUtf8()).object(),
            (QJsonObject{
                {"jsonrpc", "2.0"}, {"method", "OnBattery"}, {"params", QJsonObject{{"a", 1}}}}));
  EXPECT_EQ(got[1], "not json");
  EXPECT_EQ(binary, "\x01\x02");
  client.sendTextMessage("answer");
  ASSERT_TRUE(test::waitUntil([&] { return !scanner.rpc().received().isEmpty(); }));
  EXPECT_EQ(scanner.rpc().received(), QStringList{"answer"});
}

TEST(ScannerEmulatorWebSocketTest, aRefusedUpgradeIsAnHttpError) {
  ScannerEmulator scanner;
  ASSERT_TRUE(scanner.start());
  // Set before the client opens its connection, since the mode decides how the upgrade request is
  // answered.
  scanner.rpc().setUpgradeMode(RpcService::UpgradeMode::refuse);
  QWebSocket client;
  client.setProxy(QNetworkProxy::NoProxy);
  bool failed = false;
  // The refused handshake shows up on the client as a disconnect, which is what the wait below
  // looks for.
  QObject::connect(&client, &QWebSocket::disconnected, [&failed] { failed = true; });
  client.open(QUrl(QStringLiteral("ws://127.0.0.1:%1/ws").arg(scanner.port())));
  ASSERT_TRUE(test::waitUntil([&] { return failed; }));
  EXPECT_EQ(scanner.rpc().clientCount(), 0);
  // The refused upgrade adds no client but is still recorded as a request to /ws.
  EXPECT_EQ(scanner.requestsTo("/ws").size(), 1u);
}

TEST(ScannerEmulatorScriptTest, aScriptSendsNotificationsOnATimer) {
  ScannerEmulator scanner;
  ASSERT_TRUE(scanner.start());
  // Declared after the scanner it refers to, so it is destroyed first.
  EmulatorScript script(scanner);
  ASSERT_TRUE(script.load(QJsonDocument::fromJson(R"({
      "notifications": [{"method": "OnBattery", "params": {"rsoc": 80}, "everyMs": 50}]})")
                              .object()));
  QWebSocket client;
  client.setProxy(QNetworkProxy::NoProxy);
  QStringList got;
  QObject::connect(&client, &QWebSocket::textMessageReceived,
                   [&got](const QString& t) { got << t; });
  client.open(QUrl(QStringLiteral("ws://127.0.0.1:%1/ws").arg(scanner.port())));
  // One message could be a single send; a second shows that the timer repeats.
  ASSERT_TRUE(test::waitUntil([&] { return got.size() >= 2; }));
  const QJsonObject message = QJsonDocument::fromJson(got[0].toUtf8()).object();
  EXPECT_EQ(message.value("jsonrpc").toString(), "2.0");
  EXPECT_EQ(message.value("method").toString(), "OnBattery");
  // In JSON-RPC the absence of an id marks a notification, which expects no answer.
  EXPECT_FALSE(message.contains("id"));
}

#ifdef SCANNER_EMULATOR_PATH
TEST(ScannerEmulatorProgramTest, servesCurlOnThePortItPrints) {
  QProcess program;
  // Port 0 lets the system choose, so the real port has to be read from the first line printed.
  program.start(SCANNER_EMULATOR_PATH,
                {"--model", "sorvik", "--serial", "SORVIK123456", "--listen", "127.0.0.1:0"});
  ASSERT_TRUE(program.waitForStarted());
  QByteArray printed;
  ASSERT_TRUE(test::waitUntil(
      [&] {
        printed += program.readAllStandardOutput();
        return printed.contains('\n');
      },
      test::longWait));
  const auto match = QRegularExpression(R"(listening http://127\.0\.0\.1:(\d+))")
                         .match(QString::fromUtf8(printed));
  ASSERT_TRUE(match.hasMatch()) << printed.toStdString();
  const QString url = "http://127.0.0.1:" + match.captured(1) + "/slam/get_serial_number";
  QProcess curl;
  curl.start("curl", {"-s", "--noproxy", "*", "--max-time", "5", url});
  // A blocking wait is fine here because the emulator runs in its own process and does not need
  // this thread's event loop.
  ASSERT_TRUE(curl.waitForFinished(veyrun_test::scaledMs(10000)));
  const QJsonObject envelope = QJsonDocument::fromJson(curl.readAllStandardOutput()).object();
  EXPECT_EQ(envelope.value("status").toInt(-1), 0);
  EXPECT_EQ(envelope.value("data").toObject().value("serialNo").toString(), "SORVIK123456");
  // The program prints the requests it serves, but that output may reach this process after curl
  // has finished, so it is awaited.
  ASSERT_TRUE(test::waitUntil(
      [&] {
        printed += program.readAllStandardOutput();
        return printed.contains("GET /slam/get_serial_number");
      },
      test::longWait));
  program.terminate();
  EXPECT_TRUE(program.waitForFinished(veyrun_test::scaledMs(5000)));
}
#endif

}  // namespace
}  // namespace veyrun::emulator
