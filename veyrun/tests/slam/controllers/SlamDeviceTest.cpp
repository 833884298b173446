/*
 * Drives a Pellar controller against the scanner emulator and checks what the device does around a
 * request: retry with back-off, the verdict of a failed send, failure counting, the requests that
 * follow a connection, and what reaches the logs. The fixture supplies the device, the recorded
 * waits, the Wi-Fi double and both logs, while the emulator records the requests it received.
 * Since requests and notifications arrive through the event loop, tests wait for an observable
 * effect before they compare, or run the loop for a while before they claim that nothing happened.
 */
#include "slam/controllers/SlamDevice.h"

#include <stdexcept>

#include <QFile>

#include "kavo/common/log/OvLogWriter.h"
#include "slam/controllers/ControllerFixture.h"

namespace veyrun {
namespace {

using std::chrono::milliseconds;
using test::ControllerFixture;
using test::CountingPool;

TEST(RetryBackoffTest, standardWaitsAreAbout400And800MsWithinAQuarter) {
  // The wait starts at 400 ms, doubles per failed attempt and varies by a quarter: 400 × 0.75 =
  // 300 and 400 × 1.25 = 500, then 800 gives 600 to 1000. Fifty draws sample the real random
  // source.
  RetryBackoff backoff = RetryBackoff::standard();
  EXPECT_EQ(backoff.maxAttempts, 3);
  EXPECT_EQ(backoff.workStateRecheck, milliseconds(1000));
  for (int i = 0; i < 50; ++i) {
    const auto first = backoff.delayAfter(1);
    const auto second = backoff.delayAfter(2);
    EXPECT_GE(first, milliseconds(300));
    EXPECT_LE(first, milliseconds(500));
    EXPECT_GE(second, milliseconds(600));
    EXPECT_LE(second, milliseconds(1000));
  }
  // A fixed source makes the result exact: 0.0 gives the lower bound, 0.5 no deviation.
  backoff.random = [] { return 0.0; };
  EXPECT_EQ(backoff.delayAfter(1), milliseconds(300));
  backoff.random = [] { return 0.5; };
  EXPECT_EQ(backoff.delayAfter(2), milliseconds(800));
  // Doubling nineteen times would give 400 × 524288 ms; the cap holds the wait at 30 s.
  EXPECT_EQ(backoff.delayAfter(20), milliseconds(30000));
}

// thrownText and returned exclude each other: the test reads returned only when thrownText is
// empty, so a row must fill one of them.
struct SendRow {
  const char* name;
  // What each attempt yields, in order; a missing entry repeats the last.
  std::vector<std::function<std::optional<ResultData>()>> attempts;
  int expectedAttempts;
  std::optional<QString> thrownText;   // the error text of a failed send
  std::optional<ResultData> returned;  // the result of a send that did not fail
  const char* logged;                  // a text the app log must hold
};

// Keeps an absent message apart from an empty one; send treats the two differently, as the
// codeWithoutMessage and emptyMessage rows show.
ResultData codeOne(std::optional<QString> message) {
  return ResultData::error(RpcState::error(std::move(message)));
}

class SendTest : public ControllerFixture, public ::testing::WithParamInterface<SendRow> {};

TEST_P(SendTest, retriesFailuresAndEndsAsTheRequestPathSays) {
  const SendRow& row = GetParam();
  auto device = makePellar(withSerial());
  int attempts = 0;
  const auto result = test::await(device->send([&]() -> QCoro::Task<std::optional<ResultData>> {
    // Clamps to the last entry: with one entry, attempts 0, 1 and 2 all use index 0. The list must
    // not be empty, or size() - 1 wraps around.
    const std::size_t i = std::min<std::size_t>(attempts, row.attempts.size() - 1);
    ++attempts;
    co_return row.attempts[i]();
  }));
  EXPECT_EQ(attempts, row.expectedAttempts);
  if (row.thrownText) {
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().code, ControlErrorCode::requestFailed);
    EXPECT_EQ(result.error().detail, *row.thrownText);
  } else {
    ASSERT_TRUE(result.has_value()) << result.error().detail.toStdString();
    EXPECT_EQ(*result, *row.returned);
  }
  EXPECT_TRUE(appLog().join('\n').contains(QString::fromUtf8(row.logged)))
      << appLog().join('\n').toStdString();
}

// Null results and failed replies are tried three times. When the attempts run out, a null result,
// a failure with text or one without a message becomes requestFailed, while a failure whose
// message is empty is handed back as an ordinary result. Another exception is not retried: one
// attempt, and its text is turned into an error result. In the last row entries 0 and 1 fail and
// entry 2 succeeds on the final attempt.
INSTANTIATE_TEST_SUITE_P(
    Rows, SendTest,
    ::testing::Values(SendRow{"nothing",
                              {[] { return std::optional<ResultData>(); }},
                              3,
                              QStringLiteral("Request No Response"),
                              {},
                              "SlamFailureException: result is null"},
                      SendRow{"scannerMessage",
                              {[] { return std::optional(codeOne(QStringLiteral("busy"))); }},
                              3,
                              QStringLiteral("busy"),
                              {},
                              "slam状态请求失败, 原因 busy"},
                      SendRow{"codeWithoutMessage",
                              {[] { return std::optional(codeOne(std::nullopt)); }},
                              3,
                              QStringLiteral("Request Failed"),
                              {},
                              "slam状态请求失败, 原因 Request Failed"},
                      SendRow{"emptyMessage",
                              {[] { return std::optional(codeOne(QString())); }},
                              3,
                              std::nullopt,
                              codeOne(QString()),
                              "slam状态请求失败, SlamFailureException: "},
                      SendRow{
                          "otherException",
                          {[]() -> std::optional<ResultData> { throw std::runtime_error("boom"); }},
                          1,
                          std::nullopt,
                          codeOne(QStringLiteral("boom")),
                          "slam状态请求失败, boom"},
                      SendRow{"successAfterTwoFailures",
                              {[] { return std::optional(codeOne(QStringLiteral("busy"))); },
                               [] { return std::optional<ResultData>(); },
                               [] { return std::optional(ResultData::success(QJsonValue(7))); }},
                              3,
                              std::nullopt,
                              ResultData::success(QJsonValue(7)),
                              "SlamFailureException: result is null"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ControllerFixture, sendWaitsTheBackOffBetweenAttemptsOnly) {
  auto device = makePellar(withSerial());
  script("/slam/get_version", refused("busy"));
  const auto version = test::await(device->getVersion());
  ASSERT_FALSE(version.has_value());
  EXPECT_EQ(version.error().detail, "busy");
  EXPECT_EQ(emulator.requestsTo("/slam/get_version").size(), 3u);
  // Three requests have two gaps, so nothing is waited after the last failure; the values are the
  // centres of the random ranges.
  EXPECT_EQ(waits, (std::vector<milliseconds>{milliseconds(400), milliseconds(800)}));
  // A request that threw never reaches processResult: no device-log line for it.
  for (const QString& line : deviceLog()) EXPECT_FALSE(line.contains("getVersion"));
}

TEST_F(ControllerFixture, threeFailuresInARowAreReportedOnceAndCountingStartsAgain) {
  auto device = makePellar(withSerial());
  const ResultData failed = codeOne(QString());
  const QString stopLine = QStringLiteral(" 请求失败大于3次, slamsdk将停止! 当前状态已停止");
  const auto stopLines = [&] {
    return appLog().filter(QString::fromLatin1(serial) + stopLine).size();
  };
  device->processResult(failed, "a");
  device->processResult(failed, "a");
  // A success between failures clears the count: two failures, then a success, give 0 and no
  // report.
  device->processResult(ResultData::success({}), "a");
  EXPECT_EQ(device->failCount(), 0);
  EXPECT_EQ(stopLines(), 0);
  // The third failure in a row reports and resets the count to 0, so the fourth counts as 1 rather
  // than reporting again.
  for (int i = 0; i < 3; ++i) device->processResult(failed, "a");
  EXPECT_EQ(stopLines(), 1);
  EXPECT_EQ(device->failCount(), 0);
  device->processResult(failed, "a");
  EXPECT_EQ(device->failCount(), 1);
  EXPECT_EQ(stopLines(), 1);
  // Failures never change the connection state by themselves.
  EXPECT_EQ(device->connectState(), SlamConnectErrorState::connected);
}

TEST_F(ControllerFixture, aControllerWithoutSerialRunsItsConnectedSequenceAndLogsEveryRequest) {
  auto device = makePellar();
  ASSERT_FALSE(device->sn.has_value());
  device->setConnectState(SlamConnectErrorState::connected);
  ASSERT_TRUE(test::waitUntil([&] { return emulator.requests().size() >= 7; }));
  EXPECT_EQ(paths(), QStringList({"/slam/get_serial_number", "/slam/get_device_code",
                                  "/slam/get_version", "/slam/get_version", "/slam/get_work_status",
                                  "/slam/get_take_care_info", "/slam/get_error_status"}));
  // The emulator sees a request before the device has handled its answer. The error status comes
  // from the last request, so the seven log lines are complete after this wait.
  ASSERT_TRUE(test::waitUntil([&] { return device->errorStatus() != nullptr; }));
  const QStringList lines = deviceLog();
  ASSERT_EQ(lines.size(), 7) << lines.join('\n').toStdString();
  // The serial column is 20 wide: 15 characters plus 5 blanks. The first line has 20 blanks
  // because its request is the one that fetches the serial.
  const QString padded = QString::fromLatin1(serial).leftJustified(20, u' ');
  EXPECT_TRUE(lines[0].contains(" I " + QString(20, u' ') + ", getSnCode {"))
      << lines[0].toStdString();
  const QStringList tags{"getDeviceCodes",    "getVersion",      "getVersion",
                         "getSlamWorkStatus", "getTakeCareInfo", "getSlamErrorStatus"};
  for (int i = 0; i < tags.size(); ++i) {
    EXPECT_TRUE(lines[i + 1].contains(" I " + padded + ", " + tags[i] + " "))
        << lines[i + 1].toStdString();
  }
  EXPECT_EQ(device->sn, QString::fromLatin1(serial));
  EXPECT_EQ(device->workStatus, 1);
  EXPECT_EQ(device->state, DeviceState::StandBy);
}

TEST_F(ControllerFixture, noNtripPasswordReachesTheDeviceLog) {
  emulator.state().ntrip.insert("password", "n7rip-Secret-42");
  auto device = makePellar(withSerial());
  PellarApi api(http, context.api);
  api.setIp("127.0.0.1");
  const auto answer = test::await(device->send([&api]() -> QCoro::Task<std::optional<ResultData>> {
    co_return co_await api.getRtkSettings();
  }));
  ASSERT_TRUE(answer.has_value());
  // Proves that the secret was in the answer, so its absence from the log comes from the logging.
  ASSERT_TRUE(answer->data->toObject().contains("password"));
  device->processResult(*answer, "getRtkSettings");
  // The file is read directly below, so buffered lines must be written out first.
  ASSERT_TRUE(kavo::OvLogWriter::get("deviceLog").flush());
  QFile log(folders.get().appSupport + "/log/deviceLog_0.txt");
  ASSERT_TRUE(log.open(QIODevice::ReadOnly));
  const QByteArray text = log.readAll();
  // The tag and RTCM32 must be there: a log that dropped the whole answer would otherwise pass the
  // password check.
  EXPECT_TRUE(text.contains("getRtkSettings")) << text.toStdString();
  EXPECT_TRUE(text.contains("RTCM32"));
  EXPECT_FALSE(text.contains("n7rip-Secret-42")) << text.toStdString();
}

TEST_F(ControllerFixture, theFirstStateSetAfterConstructionNotifiesEvenWhenEqual) {
  auto device = makePellar(withSerial());
  int changes = 0;
  QObject::connect(device.get(), &SlamDevice::connectStateChanged, [&changes] { ++changes; });
  device->setConnectState(SlamConnectErrorState::disconnected);
  device->setConnectState(SlamConnectErrorState::disconnected);
  EXPECT_EQ(changes, 1);
  device->setConnectState(SlamConnectErrorState::errorSlamSdk);
  EXPECT_EQ(changes, 2);
  EXPECT_FALSE(device->isConnected());
  // errorSlamSdk runs neither handler: nothing is asked.
  test::waitUntil([] { return false; }, milliseconds(50));
  // The wait above has a predicate that never holds: it just runs the event loop for 50 ms, time
  // in which a request would reach the emulator.
  EXPECT_TRUE(emulator.requests().empty());
}

TEST_F(ControllerFixture, theLinkConnectsTheDeviceAndItsNotificationsBecomeStatuses) {
  CountingPool pool;
  // Set before makePellar, since the controller takes its link from the pool when it is built.
  context.rpcPool = &pool;
  auto device = makePellar(withSerial());
  ASSERT_NE(device->rpc(), nullptr);
  EXPECT_EQ(device->rpc()->host(), "127.0.0.1");
  EXPECT_TRUE(device->rpc()->autoReconnect());
  ASSERT_TRUE(test::waitUntil([&] { return device->isConnected(); }, test::longWait));
  ASSERT_TRUE(test::waitUntil([&] { return emulator.rpc().clientCount() == 1; }));
  emulator.rpc().notify("OnDeviceStatus", {{"statusCode4", 0}});
  // The device asks for its error status on connecting as well, so the wait is for the pushed
  // value and not for just some status.
  ASSERT_TRUE(test::waitUntil([&] {
    const auto status = device->errorStatus();
    return status && status->statusCode4() == 0;
  }));
  EXPECT_FALSE(device->errors().isEmpty());

  // No address keeps the link; a second device on the host shares it.
  SlamRpc* link = device->rpc();
  device->setIp(std::nullopt);
  EXPECT_EQ(device->rpc(), link);
  auto other = makePellar(withSerial("PELLAR220400090"));
  EXPECT_EQ(other->rpc(), link);
  // Users of the link go from two to one, and it must stay up for the remaining device. Only the
  // last release, from one to zero, ends the reconnecting.
  other.reset();
  EXPECT_EQ(pool.users[link], 1);
  EXPECT_TRUE(link->autoReconnect()) << "the remaining device's link was disconnected";
  device.reset();
  EXPECT_EQ(pool.users[link], 0);
  EXPECT_FALSE(link->autoReconnect());
}

TEST_F(ControllerFixture, connectJoinsTheScannerWifiWithItsValuesOnlyWhenNotOnIt) {
  auto device = makePellar(withSerial());
  wifi.current = QStringLiteral("PELLAR_0089");
  EXPECT_TRUE(test::await(device->connect()));
  EXPECT_TRUE(wifi.joins.empty());

  wifi.current = QStringLiteral("Office");
  // The join is refused, so connect reports false, but the attempt and its values are still
  // recorded.
  wifi.joinAnswer = false;
  EXPECT_FALSE(test::await(device->connect()));
  ASSERT_EQ(wifi.joins.size(), 1u);
  EXPECT_EQ(wifi.joins[0].ssid, "PELLAR_0089");
  EXPECT_EQ(wifi.joins[0].password, "wifi-secret");
  EXPECT_TRUE(wifi.joins[0].joinOnce);
  EXPECT_FALSE(wifi.joins[0].withInternet);
  EXPECT_EQ(wifi.joins[0].timeout, milliseconds(10000));
  EXPECT_FALSE(appLog().join('\n').contains("wifi-secret"));
}

}  // namespace
}  // namespace veyrun
