/*
 * Tests SlamRpc, a JSON-RPC link over a WebSocket, against a scanner emulator. The fixture starts
 * the emulator and records the posted connection states and the bus notifications in two vectors.
 * A test starts a connection, lets the emulator misbehave or send something, waits until a
 * condition holds, and compares the vectors, the requests and the answers. Watching has to begin
 * before connecting, or the first state would be missed. The last tests go without the emulator
 * and use a port that nobody listens on.
 */
#include "slam/src/protocol/SlamRpc.h"

#include <algorithm>

#include <QJsonDocument>
#include <QTcpServer>

#include <gtest/gtest.h>

#include "EmulatorScript.h"
#include "ScannerEmulator.h"
#include "ScopedState.h"
#include "support/TestTimeout.h"
#include "utils/Detached.h"
#include "utils/LogCapture.h"

namespace veyrun {
namespace {

using emulator::RpcService;
using emulator::ScannerEmulator;
using std::chrono::milliseconds;

// A port nobody listens on: bound, then released.
quint16 closedPort() {
  QTcpServer probe;
  // EXPECT and not ASSERT, since ASSERT returns without a value and cannot be used in a function
  // that returns one.
  EXPECT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
  return probe.serverPort();
}

// Proxies in the environment point at a closed port: the link must ignore them. The
// variables are as they were once it goes.
class ProxyEnvironment {
 public:
  ProxyEnvironment() {
    const QByteArray proxy = "http://127.0.0.1:" + QByteArray::number(closedPort());
    for (const char* name :
         {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "all_proxy"}) {
      // The old value must be kept before qputenv replaces it, or the proxy set here would be the
      // one restored.
      kept.push_back(veyrun_test::keepEnvironment(name));
      qputenv(name, proxy);
    }
  }

 private:
  // Holding the restorers in a member ties the changed variables to the life of this object.
  std::vector<veyrun_test::Restorer> kept;
};

class BaseSlamRpcTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(scanner.start()) << scanner.errorString().toStdString(); }

  // Records every state posted and every notification delivered.
  void watch(SlamRpc& link) {
    // The slot runs directly inside the signal, so the vector has the order of posting and is
    // current when a call such as close() returns. It captures the fixture, which outlives the
    // links because they belong to the test body.
    QObject::connect(&link, &SlamRpc::connectionStateChanged,
                     [this](ConnectionState state) { states.push_back(state); });
    subscription =
        link.eventBus().listen([this](const DeviceNotification& n) { received.push_back(n); });
  }
  // Returns true once both ends agree that the link is up, or false after the wait.
  bool open(SlamRpc& link) {
    watch(link);
    // watch() has already run, so "connecting" is recorded. The connection goes on by itself while
    // the wait below runs.
    detach(link.connect());
    return test::waitUntil(
        [&] {
          // The scanner counts its client and the link posts "connected" at different moments.
          // Waiting for both means that a test may send from either side right after open().
          return scanner.rpc().clientCount() == 1 && states.back() == ConnectionState::connected;
        },
        test::longWait);
  }

  // Members are built in this order and destroyed in reverse, so the proxy variables are set
  // before the scanner exists and restored after it has gone.
  ProxyEnvironment proxies;
  ScannerEmulator scanner;
  // The first value is the connect time-out and the second the retry delay. Several waits below
  // are multiples of them, so changing one changes what those tests can observe.
  SlamRpcSettings fast{milliseconds(1500), milliseconds(300)};
  std::vector<ConnectionState> states;
  std::vector<DeviceNotification> received;
  Subscription subscription;
};

TEST_F(BaseSlamRpcTest, connectsDespiteProxiesAndPostsTheStates) {
  SlamRpc link("127.0.0.1", scanner.port(), fast);
  ASSERT_TRUE(open(link));
  EXPECT_EQ(states, (std::vector{ConnectionState::connecting, ConnectionState::connected}));
  // The proxies point at a closed port, so a request that arrives at the scanner proves they were
  // passed over.
  const auto upgrade = scanner.requestsTo("/ws");
  ASSERT_EQ(upgrade.size(), 1u);
  EXPECT_EQ(upgrade[0].method, "GET");

  // Connecting an open link changes nothing and posts nothing.
  test::await(link.connect());
  EXPECT_EQ(states.size(), 2u);
  EXPECT_EQ(scanner.requestsTo("/ws").size(), 1u);
}

TEST_F(BaseSlamRpcTest, notificationsReachTheBusAfterTheHandler) {
  SlamRpc link("127.0.0.1", scanner.port(), fast);
  ASSERT_TRUE(open(link));
  for (const QString& method : BaseSlamRpc::notificationMethods) {
    scanner.rpc().notify(method, {{"a", 1}});
  }
  // One notification is sent for each entry of notificationMethods, so this 8 must be kept equal
  // to the length of that list.
  ASSERT_TRUE(test::waitUntil([&] { return received.size() == 8; }, test::longWait));
  for (std::size_t i = 0; i < received.size(); ++i) {
    // Position by position, this shows that the bus keeps the order of sending.
    EXPECT_EQ(received[i].method, BaseSlamRpc::notificationMethods[static_cast<int>(i)]);
    EXPECT_EQ(received[i].params, (QJsonObject{{"a", 1}}));
  }
  // Notifications get no answer.
  EXPECT_TRUE(scanner.rpc().received().isEmpty());
}

struct FrameCase {
  const char* name;
  const char* text;
  // The rows write {} for an empty optional, which means that silence is expected.
  std::optional<int> errorCode;  // the answer's error code; none for no answer
};

void PrintTo(const FrameCase& row, std::ostream* out) {
  *out << row.name;
}

class BaseSlamRpcFrameTest : public BaseSlamRpcTest,
                             public ::testing::WithParamInterface<FrameCase> {};

TEST_P(BaseSlamRpcFrameTest, refusedMessagesPostNothingAndTheLinkStaysOpen) {
  SlamRpc link("127.0.0.1", scanner.port(), fast);
  ASSERT_TRUE(open(link));
  // Two bad messages are sent, the row's text and a binary one. The binary one must never be
  // answered, or the count of one answer below would not hold.
  scanner.rpc().sendText(QString::fromUtf8(GetParam().text));
  scanner.rpc().sendBinary(QByteArray::fromHex("00ff10"));
  // A good notification behind the bad frame shows that the bad one was handled.
  scanner.rpc().notify("OnSysTime", {{"t", 1}});
  // A WebSocket delivers messages in order, so once "OnSysTime" is here both bad ones are behind
  // it.
  ASSERT_TRUE(test::waitUntil([&] { return !received.empty(); }, test::longWait));
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].method, "OnSysTime");
  EXPECT_TRUE(link.isOpen());
  const QStringList answers = scanner.rpc().received();
  if (!GetParam().errorCode) {
    EXPECT_TRUE(answers.isEmpty()) << answers.join('\n').toStdString();
    return;
  }
  ASSERT_EQ(answers.size(), 1);
  const QJsonObject answer = QJsonDocument::fromJson(answers[0].toUtf8()).object();
  EXPECT_EQ(answer.value("jsonrpc").toString(), "2.0");
  // A missing "error" or "code" is read as 0, which no row expects, so an answer without an error
  // cannot pass.
  EXPECT_EQ(answer.value("error").toObject().value("code").toInt(), *GetParam().errorCode);
}

// The id decides whether a fault is answered: an unknown method or array params get silence
// without an id, but -32601 or -32602 with one. Text that is not JSON, and a batch, are answered
// although no id can be read from them. Null and missing params are refused like an array, so
// params must be an object.
INSTANTIATE_TEST_SUITE_P(
    Rows, BaseSlamRpcFrameTest,
    ::testing::Values(
        FrameCase{"notJson", "hello", -32700},
        FrameCase{"batch", R"([{"jsonrpc":"2.0","method":"OnBattery","params":{}}])", -32600},
        FrameCase{"unknownNotification", R"({"jsonrpc":"2.0","method":"OnWhat","params":{}})", {}},
        FrameCase{"unknownRequest", R"({"jsonrpc":"2.0","method":"OnWhat","params":{},"id":1})",
                  -32601},
        FrameCase{"arrayParamsNotification",
                  R"({"jsonrpc":"2.0","method":"OnBattery","params":[1]})",
                  {}},
        FrameCase{"arrayParamsRequest",
                  R"({"jsonrpc":"2.0","method":"OnBattery","params":[1],"id":2})", -32602},
        FrameCase{"nullParamsRequest",
                  R"({"jsonrpc":"2.0","method":"OnBattery","params":null,"id":3})", -32602},
        FrameCase{"missingParamsRequest", R"({"jsonrpc":"2.0","method":"OnBattery","id":4})",
                  -32602},
        FrameCase{"noVersionRequest", R"({"method":"OnBattery","params":{},"id":5})", -32600}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BaseSlamRpcTest, scriptedBatteryNotificationsReachTheBusListener) {
  emulator::EmulatorScript script(scanner);
  // The script repeats the message every 100 ms.
  ASSERT_TRUE(script.load(QJsonDocument::fromJson(R"({"notifications": [
      {"method": "OnBattery", "params": {"rsoc": 80}, "everyMs": 100}]})")
                              .object()));
  SlamRpc link("127.0.0.1", scanner.port(), fast);
  ASSERT_TRUE(open(link));
  // Waiting for three shows that the script goes on sending; one message would not prove it.
  ASSERT_TRUE(test::waitUntil([&] { return received.size() >= 3; }, test::longWait));
  for (const DeviceNotification& notification : received) {
    EXPECT_EQ(notification, (DeviceNotification{"OnBattery", {{"rsoc", 80}}}));
  }
}

TEST_F(BaseSlamRpcTest, closingWhileConnectingEndsTheAttempt) {
  scanner.rpc().setUpgradeMode(RpcService::UpgradeMode::delay);
  // 800 ms is less than the 1500 ms connect time-out, so the attempt would succeed if nobody
  // closed the link.
  scanner.rpc().setUpgradeDelay(milliseconds(800));
  // The link is on the heap so that the test can destroy it while the emulator still runs.
  auto link = std::make_unique<SlamRpc>("127.0.0.1", scanner.port(), fast);
  watch(*link);
  detach(link->connect());
  // Once the request has arrived the scanner is holding back its reply, so close() falls in the
  // middle of the attempt.
  ASSERT_TRUE(test::waitUntil([&] { return !scanner.requestsTo("/ws").empty(); }, test::longWait));
  link->close();
  // There is no wait before this check, so "disconnected" must be posted before close() returns.
  EXPECT_EQ(states, (std::vector{ConnectionState::connecting, ConnectionState::disconnected}));
  // The wait that follows lasts 2 * 1500 = 3000 ms, longer than both the scanner's delay and the
  // time-out, so a late end of the attempt would fall inside it.
  link.reset();
  // The abandoned attempt resumes and ends without touching the gone link.
  EXPECT_FALSE(test::waitUntil([&] { return states.size() > 2; }, 2 * fast.connectTimeout));
}

TEST_F(BaseSlamRpcTest, aRequestWithAnIdIsPostedAndAnsweredWithNoResult) {
  SlamRpc link("127.0.0.1", scanner.port(), fast);
  ASSERT_TRUE(open(link));
  scanner.rpc().sendText(R"({"jsonrpc":"2.0","method":"OnBattery","params":{"a":1},"id":9})");
  // The notification and the answer reach different ends, in no order the test can rely on, so
  // both are awaited.
  ASSERT_TRUE(test::waitUntil(
      [&] { return !received.empty() && !scanner.rpc().received().empty(); }, test::longWait));
  EXPECT_EQ(received[0], (DeviceNotification{"OnBattery", {{"a", 1}}}));
  const QJsonObject answer = QJsonDocument::fromJson(scanner.rpc().received()[0].toUtf8()).object();
  // The id must come back unchanged, as it is what lets a caller match an answer to its request.
  EXPECT_EQ(answer.value("id").toInt(), 9);
  EXPECT_TRUE(answer.contains("result"));
}

TEST_F(BaseSlamRpcTest, aFrameOfMegabytesArrivesWhole) {
  SlamRpc link("127.0.0.1", scanner.port(), fast);
  ASSERT_TRUE(open(link));
  // 3 * 1024 * 1024 gives 3145728 characters. Comparing sizes at the end shows a cut message
  // without printing megabytes on failure.
  const QString big(3 * 1024 * 1024, 'x');
  scanner.rpc().notify("OnDeviceInfo", {{"blob", big}});
  ASSERT_TRUE(test::waitUntil([&] { return !received.empty(); }, test::longWait));
  EXPECT_EQ(received[0].params.value("blob").toString().size(), big.size());
}

// What a scanner sends over the limits, and how Qt cuts it into frames.
struct OversizedCase {
  const char* name;
  // Counts only the filler; the JSON around it makes the message slightly larger.
  qsizetype textBytes;
  quint64 frameBytes;  // the scanner's outgoing frame size
  // Holds the connect time-out, the retry delay, the message limit and the frame limit, in that
  // order. The first row leaves both limits at their defaults.
  SlamRpcSettings settings;
};

void PrintTo(const OversizedCase& row, std::ostream* out) {
  *out << row.name;
}

class BaseSlamRpcOversizedTest : public BaseSlamRpcTest,
                                 public ::testing::WithParamInterface<OversizedCase> {};

// The link is closed with a line saying why before the message is held whole, and opens
// again: the next notification arrives.
TEST_P(BaseSlamRpcOversizedTest, aMessageOverTheLimitsClosesTheLinkWhichOpensAgain) {
  SlamRpc link("127.0.0.1", scanner.port(), GetParam().settings);
  // Without this the link would stay down after it is closed, and the wait for a second
  // "connected" would fail.
  link.setAutoReconnect(true);
  ASSERT_TRUE(open(link));
  // The capture starts once the link is open, so lines logged while connecting do not count
  // towards the single line expected below.
  const test::LogCapture console("veyrun.slam.rpc");
  scanner.rpc().setOutgoingFrameSize(GetParam().frameBytes);
  const QString filler(GetParam().textBytes, 'x');
  scanner.rpc().sendText(R"({"jsonrpc":"2.0","method":"OnDeviceInfo","params":{"blob":")" + filler +
                         R"("}})");
  ASSERT_TRUE(test::waitUntil(
      [&] {
        // The second "connected" shows the new link, and a client count of one shows that the
        // scanner has let go of the old one. Without that, the later notification could be sent
        // while two clients are counted.
        return std::count(states.begin(), states.end(), ConnectionState::connected) == 2 &&
               scanner.rpc().clientCount() == 1;
      },
      test::longWait))
      << console.lines().join('\n').toStdString();
  // The full list also rules out a second close, or a failed attempt in between.
  EXPECT_EQ(states, (std::vector{ConnectionState::connecting, ConnectionState::connected,
                                 ConnectionState::disconnected, ConnectionState::connecting,
                                 ConnectionState::connected}));
  ASSERT_EQ(console.lines().size(), 1) << console.lines().join('\n').toStdString();
  EXPECT_TRUE(console.lines()[0].contains("the link is closed"))
      << console.lines()[0].toStdString();
  // The oversized message must be dropped whole; not even a part of it may reach the bus.
  EXPECT_TRUE(received.empty());
  scanner.rpc().notify("OnSysTime", {{"t", 2}});
  ASSERT_TRUE(test::waitUntil([&] { return !received.empty(); }, test::longWait));
  EXPECT_EQ(received[0], (DeviceNotification{"OnSysTime", {{"t", 2}}}));
}

// Each row goes over one limit. 17 << 20 is 17 MiB in 512 KiB frames, about 34 of them. The second
// row sends 3 MiB in 256 KiB frames, each within the 1 MiB frame limit, so only the 2 MiB message
// limit can stop it. The third allows 8 MiB per frame, so its 3 MiB go out as one frame, over the
// 2 MiB frame limit but within the 8 MiB message limit.
INSTANTIATE_TEST_SUITE_P(
    Rows, BaseSlamRpcOversizedTest,
    ::testing::Values(
        // Qt's usual 512 KiB frames, past the default message limit.
        OversizedCase{"messageOverTheDefaultLimit", 17 << 20, 512 << 10,
                      SlamRpcSettings{milliseconds(1500), milliseconds(300)}},
        OversizedCase{"messageOverItsLimit", 3 << 20, 256 << 10,
                      SlamRpcSettings{milliseconds(1500), milliseconds(300), 2 << 20, 1 << 20}},
        // One frame larger than the frame limit, within the message limit.
        OversizedCase{"frameOverItsLimit", 3 << 20, 8 << 20,
                      SlamRpcSettings{milliseconds(1500), milliseconds(300), 8 << 20, 2 << 20}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BaseSlamRpcTest, closePostsDisconnectedAndTheNextConnectOpensANewLink) {
  SlamRpc link("127.0.0.1", scanner.port(), fast);
  ASSERT_TRUE(open(link));
  link.close();
  // Checked without a wait, so close() must post the state before it returns.
  EXPECT_EQ(states.back(), ConnectionState::disconnected);
  EXPECT_FALSE(link.isOpen());
  // The last recorded state is "disconnected" at this point, so the wait below can only be ended
  // by a new "connected".
  detach(link.connect());
  ASSERT_TRUE(
      test::waitUntil([&] { return states.back() == ConnectionState::connected; }, test::longWait));
  // Two requests show that a new connection was made and the old one not taken up again.
  EXPECT_EQ(scanner.requestsTo("/ws").size(), 2u);
}

TEST_F(BaseSlamRpcTest, aLinkClosedByTheScannerIsNotWatched) {
  // The scanner accepts the upgrade and then closes at once. Automatic reconnection is not
  // switched on in this test.
  scanner.rpc().setUpgradeMode(RpcService::UpgradeMode::closeAfterOpen);
  SlamRpc link("127.0.0.1", scanner.port(), fast);
  watch(link);
  detach(link.connect());
  ASSERT_TRUE(
      test::waitUntil([&] { return !link.isOpen() && states.size() >= 2; }, test::longWait));
  // Whether the close came before or after "connected", nothing reconnects.
  const std::size_t posted = states.size();
  // 2 * 300 = 600 ms is twice the retry delay, so a retry would post "connecting" within this
  // time.
  EXPECT_FALSE(test::waitUntil([&] { return states.size() > posted; }, 2 * fast.retryDelay));
  EXPECT_EQ(scanner.requestsTo("/ws").size(), 1u);
}

// The parameter is the way in which the scanner fails the upgrade.
class BaseSlamRpcFailureTest : public BaseSlamRpcTest,
                               public ::testing::WithParamInterface<RpcService::UpgradeMode> {};

TEST_P(BaseSlamRpcFailureTest, oneFailedAttemptPostsConnectingThenDisconnected) {
  scanner.rpc().setUpgradeMode(GetParam());
  scanner.rpc().setUpgradeDelay(milliseconds(2500));  // past the 1500 ms connect time-out
  SlamRpc link("127.0.0.1", scanner.port(), fast);
  watch(link);
  // The capture is made before connect(), because the line it must see is logged during the
  // attempt.
  const test::LogCapture console("veyrun.slam.rpc");
  // connect() is awaited here and not detached: it finishes after a failed attempt too, so the
  // states can be compared straight away.
  test::await(link.connect());
  EXPECT_EQ(states, (std::vector{ConnectionState::connecting, ConnectionState::disconnected}));
  EXPECT_FALSE(link.isOpen());
  // The whole list is compared, so a failure must log exactly one line, with the address and port
  // of the link.
  EXPECT_EQ(console.lines(),
            QStringList{QStringLiteral("127.0.0.1:%1 初始化失败").arg(scanner.port())});
}

INSTANTIATE_TEST_SUITE_P(Modes, BaseSlamRpcFailureTest,
                         ::testing::Values(RpcService::UpgradeMode::refuse,
                                           RpcService::UpgradeMode::delay));

TEST(BaseSlamRpcRetryTest, withoutAScannerOneAttemptEndsDisconnected) {
  // This test has no fixture, so it sets the proxies itself; the variables return to their old
  // values when it ends.
  const ProxyEnvironment proxies;
  // Reconnection is off unless asked for, so this link makes a single attempt and ends
  // "disconnected".
  SlamRpc link("127.0.0.1", closedPort(), {milliseconds(1500), milliseconds(200)});
  std::vector<ConnectionState> states;
  QObject::connect(&link, &SlamRpc::connectionStateChanged,
                   [&states](ConnectionState state) { states.push_back(state); });
  test::await(link.connect());
  EXPECT_EQ(states, (std::vector{ConnectionState::connecting, ConnectionState::disconnected}));
}

TEST(BaseSlamRpcRetryTest, withoutAScannerTheLinkRetriesUntilDisconnected) {
  const ProxyEnvironment proxies;
  const SlamRpcSettings fast{milliseconds(300), milliseconds(200)};
  SlamRpc link("127.0.0.1", closedPort(), fast);
  std::vector<ConnectionState> states;
  QObject::connect(&link, &SlamRpc::connectionStateChanged,
                   [&states](ConnectionState state) { states.push_back(state); });
  // Set before connect(), so that the first failure already leads to a retry.
  link.setAutoReconnect(true);
  detach(link.connect());
  ASSERT_TRUE(test::waitUntil([&] { return states.size() >= 3; }, test::longWait));
  // While retries go on, each attempt posts "connecting" and no "disconnected" comes between, so a
  // listener does not see the link as given up.
  EXPECT_TRUE(std::all_of(states.begin(), states.end(),
                          [](ConnectionState s) { return s == ConnectionState::connecting; }));
  // disconnect stops the retries: one scheduled attempt may still run and fail.
  link.disconnect();
  // The state and isOpen() are checked together, because after disconnect() the link must both
  // report that it is down and be down.
  ASSERT_TRUE(test::waitUntil(
      [&] { return states.back() == ConnectionState::disconnected && !link.isOpen(); },
      test::longWait));
  // At most the one attempt already scheduled follows; it ends disconnected too.
  (void)test::waitUntil([] { return false; }, fast.connectTimeout + 2 * fast.retryDelay);
  // The pause before this lasts 300 + 2 * 200 = 700 ms, enough for a retry due in 200 ms to start
  // and run into its 300 ms time-out. Only then is the number of states taken as final.
  const std::size_t settled = states.size();
  EXPECT_EQ(states.back(), ConnectionState::disconnected);
  // 3 * 200 = 600 ms is three retry delays, so a retry loop that was still alive would add at
  // least one state here.
  EXPECT_FALSE(test::waitUntil([&] { return states.size() > settled; }, 3 * fast.retryDelay));
}

}  // namespace
}  // namespace veyrun
