#include "ui/home/ForwardingServiceController.h"

#include <memory>
#include <vector>

#include <QClipboard>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QSignalSpy>
#include <QTcpServer>

#include <gtest/gtest.h>

#include "ScannerEmulator.h"
#include "slam/service/LoopbackOnly.h"
#include "slam/service/SlamHttp.h"
#include "support/ManualTimerSource.h"
#include "support/TempFolders.h"
#include "support/TestTimeout.h"
#include "ui/home/Snackbar.h"
#include "widgets/overlay/ToastService.h"

namespace veyrun {
namespace {

using namespace std::chrono_literals;
using emulator::DataPort;
using emulator::ScannerEmulator;
using emulator::ScriptedReply;
using test::waitUntil;

// Requests to this path are counted to tell whether a poll period really asked the scanner.
constexpr auto statusPath = "/slam/get_stream_status";

class RecordingSnackbar final : public Snackbar {
 public:
  void showSnackbar(const QString& title, const QString& message) override {
    // Messages are kept in order, so a test can match each one to the action that caused it.
    shown.push_back({title, message});
  }
  std::vector<std::pair<QString, QString>> shown;
};

// The viewer window: a flag and counts of what was asked.
struct WindowStandIn {
  // Tests may set this before connect() to play a window that is already open; that leaves both
  // counts at zero.
  bool opened = false;
  int opens = 0;
  int closes = 0;

  PreviewWindowOps ops() {
    return {[this] { return opened; },
            [this] {
              ++opens;
              opened = true;
            },
            [this] {
              ++closes;
              opened = false;
            }};
  }
};

// A loopback port on which nothing listens: connections to it are refused.
quint16 refusingPort() {
  QTcpServer server;
  // Port 0 lets the system pick a free port. The server closes when the function returns, which
  // leaves a valid number with no listener behind it.
  server.listen(QHostAddress::LocalHost, 0);
  return server.serverPort();
}

// Builds the answer to a status poll. The code is filled only while running, so statusReply(false,
// 300ms) is a late answer with an empty code.
ScriptedReply statusReply(bool running, std::chrono::milliseconds delay = 0ms) {
  ScriptedReply reply = ScriptedReply::withEnvelope(
      {{"status", 0},
       {"message", "success"},
       {"data", QJsonObject{{"is_running", running}, {"code", running ? "482913" : ""}}}});
  reply.delay = delay;
  return reply;
}

class ForwardingServiceControllerTest : public ::testing::Test {
 protected:
  ForwardingServiceControllerTest() {
    // Set before the scanner starts, and different from the serial a test passes to
    // chooseDevice(), so a change of serial shows that the scanner's answer has arrived.
    scanner.state().serial = QStringLiteral("SORVIK87654321");
    // Google Test's ASSERT macros cannot be used in a constructor, so a failed start is reported
    // here and the test still runs.
    EXPECT_TRUE(scanner.start()) << scanner.errorString().toStdString();
  }

  // The controller over data ports of which only those in `open` are the scanner's.
  ForwardingServiceController& make(std::vector<DataPort> open = {
                                        DataPort::pointCloud, DataPort::pose, DataPort::frame}) {
    // Each port left out of `open` gets a refusing port of its own. With {DataPort::frame}, the
    // point cloud and pose connections are refused and only the frame port answers.
    const auto portOf = [&](DataPort port) {
      return std::find(open.begin(), open.end(), port) != open.end()
                 ? scanner.dataPorts().port(port)
                 : refusingPort();
    };
    SlamCloudPointDataSettings settings;
    settings.ports = {.pointCloud = portOf(DataPort::pointCloud),
                      .pose = portOf(DataPort::pose),
                      .frame = portOf(DataPort::frame)};
    // The reconnect delay runs in real time; it is short so that a test can sit through several
    // retries.
    settings.connection = {.connectTimeout = 1000ms, .reconnectDelay = 100ms};
    settings.documentsFolder = [this] { return folders.get().documents; };
    // The client comes first because the controller's dependencies are built from *client.
    client = std::make_unique<SlamCloudPointDataClient>(std::move(settings));
    controller = std::make_unique<ForwardingServiceController>(ForwardingServiceDeps{
        .client = *client,
        .window = window.ops(),
        .http = http,
        .snackbar = snackbar,
        .toasts = toasts,
        .timers = timers,
        .onReceivedTcpData = [this](SlamDataType,
                                    const QByteArray& payload) { received.push_back(payload); },
        .api = {.port = scanner.port(),
                .pellarHost = QStringLiteral("127.0.0.1"),
                .sorvikHost = QStringLiteral("127.0.0.1")},
    });
    controller->onInit();
    return *controller;
  }

  // Counts what the emulator has received so far, whether or not it has answered.
  [[nodiscard]] std::size_t requestsTo(const char* path) const {
    return scanner.requestsTo(QString::fromLatin1(path)).size();
  }
  // Runs one poll period and waits for the poll's answer.
  void pollOnce() {
    // Read before the timers move, so the wait is for exactly one new request. The count rises
    // when the scanner receives the request, even one it leaves unanswered, so callers that need
    // the new state must wait for that as well.
    const std::size_t before = requestsTo(statusPath);
    timers.advance(1000ms);
    ASSERT_TRUE(waitUntil([&] { return requestsTo(statusPath) == before + 1; }));
  }

  test::TempFolders folders;
  ScannerEmulator scanner{{.dataPorts = emulator::DataPortsConfig{0, 0, 0}}};
  SlamHttp http{test::testHttpSettings()};
  test::ManualTimerSource timers;
  // Toasts have their own timers, so advancing the poll does not expire a toast and the other way
  // round.
  test::ManualTimerSource toastTimers;
  ToastService toasts{toastTimers};
  RecordingSnackbar snackbar;
  WindowStandIn window;
  // Payloads handed to the controller's onReceivedTcpData callback, in order of arrival.
  std::vector<QByteArray> received;
  // Declared after everything it and the controller are wired to. Members are destroyed in reverse
  // order, so the controller goes first, then the client, then the services they use.
  std::unique_ptr<SlamCloudPointDataClient> client;
  std::unique_ptr<ForwardingServiceController> controller;
};

TEST_F(ForwardingServiceControllerTest, choosingACardShowsItsAddressAndSerialBeforeConnecting) {
  auto& lan = make();
  // The address starts as a prefix for the user to complete, and there is no device API until an
  // address is given.
  EXPECT_EQ(lan.address(), "192.168.");
  EXPECT_FALSE(lan.hasDeviceApi());

  lan.chooseDevice(QStringLiteral("SORVIK12345678"), QStringLiteral("127.0.0.1"));

  EXPECT_EQ(lan.address(), "127.0.0.1");
  EXPECT_EQ(lan.serialNumber(), "SORVIK12345678");
  EXPECT_TRUE(toasts.toastVisible());
  EXPECT_EQ(toasts.toastText(), "切换设备...");
  // The toast lasts at most one second of its own timers.
  toastTimers.advance(1000ms);
  EXPECT_FALSE(toasts.toastVisible());
  // Choosing a card opens neither data ports nor a window; only the serial request goes out.
  EXPECT_FALSE(lan.connected());
  EXPECT_FALSE(client->isConnecting());
  EXPECT_EQ(window.opens, 0);
  // The scanner's own answer follows.
  EXPECT_TRUE(waitUntil([&] { return lan.serialNumber() == "SORVIK87654321"; }));
}

// `opens` is the expected number of window openings: 1 when none is open beforehand, 0 when one
// already is.
struct ConnectRow {
  const char* name;
  bool windowOpen;
  int opens;
};

class ForwardingConnectTest : public ForwardingServiceControllerTest,
                              public ::testing::WithParamInterface<ConnectRow> {};

TEST_P(ForwardingConnectTest, connectOpensTheDataPortsAndAWindowOnlyWhenNoneIsOpen) {
  auto& lan = make();
  // Must precede connect(), which looks at the window to decide whether to open one.
  window.opened = GetParam().windowOpen;
  lan.setAddress(QStringLiteral("127.0.0.1"));
  lan.connect();
  EXPECT_TRUE(lan.connected());
  EXPECT_FALSE(lan.addressEditable());
  EXPECT_EQ(window.opens, GetParam().opens);
  EXPECT_TRUE(window.opened);
  // The payload below needs an established connection, so both ports must be up before it is sent.
  ASSERT_TRUE(waitUntil([&] { return lan.pointCloudPortUp() && lan.posePortUp(); }));
  // Payloads reach the live data hub's receiver.
  // One whole 40-byte pose record: the data ports take only payloads of their kind's shape.
  scanner.dataPorts().sendPayloads(DataPort::pose, {QByteArray(40, '\x01')});
  EXPECT_TRUE(waitUntil([&] { return received.size() == 1; }));
  EXPECT_TRUE(waitUntil([&] { return lan.serialNumber() == "SORVIK87654321"; }));

  // Disconnecting closes the window in both rows, including the one where connect() found it
  // already open.
  test::await(lan.disconnectAsync());
  EXPECT_FALSE(lan.connected());
  EXPECT_TRUE(lan.addressEditable());
  EXPECT_EQ(window.closes, 1);
  EXPECT_FALSE(client->isConnecting());
}

INSTANTIATE_TEST_SUITE_P(Rows, ForwardingConnectTest,
                         ::testing::Values(ConnectRow{"noWindow", false, 1},
                                           ConnectRow{"windowAlreadyOpen", true, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// The ports that accept connections, and the dot colours they should lead to.
struct DotsRow {
  const char* name;
  std::vector<DataPort> open;
  bool pointCloudGreen;
  bool poseGreen;
};

class ForwardingDotsTest : public ForwardingServiceControllerTest,
                           public ::testing::WithParamInterface<DotsRow> {};

TEST_P(ForwardingDotsTest, dotsFollowTheirPortOrTheCombinedPort) {
  auto& lan = make(GetParam().open);
  lan.setAddress(QStringLiteral("127.0.0.1"));
  lan.connect();
  // The last clause makes a row that expects no green dot fail, where it would otherwise pass at
  // once on the state before any connection.
  ASSERT_TRUE(waitUntil([&] {
    return lan.pointCloudPortUp() == GetParam().pointCloudGreen &&
           lan.posePortUp() == GetParam().poseGreen &&
           (GetParam().pointCloudGreen || GetParam().poseGreen);
  }));
  // A refusing port stays red while the client keeps retrying.
  EXPECT_FALSE(waitUntil(
      [&] {
        // A change in either dot ends this wait early and fails the test. With the 100 ms
        // reconnect delay from make(), 400 ms leaves room for several attempts.
        return lan.pointCloudPortUp() != GetParam().pointCloudGreen ||
               lan.posePortUp() != GetParam().poseGreen;
      },
      400ms));
  // This holds even in the row where both dots are green, so isConnecting() covers an active
  // client and not just a pending attempt.
  EXPECT_TRUE(client->isConnecting());
}

// In the first row only the frame port accepts, and it turns both dots green by itself.
INSTANTIATE_TEST_SUITE_P(
    Rows, ForwardingDotsTest,
    ::testing::Values(
        DotsRow{"combinedOnly", {DataPort::frame}, true, true},
        DotsRow{"pointCloudOnly", {DataPort::pointCloud}, true, false},
        DotsRow{"poseOnly", {DataPort::pose}, false, true},
        DotsRow{"all", {DataPort::pointCloud, DataPort::pose, DataPort::frame}, true, true}),
    [](const auto& info) { return std::string(info.param.name); });

// `serialAnswered` decides whether the scanner gives its serial; `expected` is the whole clipboard
// text.
struct CopyRow {
  const char* name;
  bool serialAnswered;
  const char* expected;
};

class ForwardingCopyTest : public ForwardingServiceControllerTest,
                           public ::testing::WithParamInterface<CopyRow> {};

TEST_P(ForwardingCopyTest, copyPutsTheSerialOrDashesAndTheCode) {
  // The refusal has to be scripted before connect(), which sends the serial request.
  if (!GetParam().serialAnswered) {
    scanner.script().add("/slam/get_serial_number",
                         ScriptedReply::withEnvelope({{"status", 1}, {"message", "no serial"}}));
  }
  auto& lan = make();
  lan.setAddress(QStringLiteral("127.0.0.1"));
  lan.connect();
  // This shows that the request was sent, not that its answer was handled; the row with a serial
  // waits for that further down.
  ASSERT_TRUE(waitUntil([&] { return requestsTo("/slam/get_serial_number") == 1; }));
  test::await(lan.start());
  ASSERT_TRUE(lan.running());
  EXPECT_EQ(lan.code(), "482913");
  // Without this wait the copy could run before the serial arrives and put dashes in its place.
  if (GetParam().serialAnswered) {
    ASSERT_TRUE(waitUntil([&] { return !lan.serialNumber().isEmpty(); }));
  }
  lan.copyToClipboard();
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromUtf8(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(Rows, ForwardingCopyTest,
                         ::testing::Values(CopyRow{"noSerial", false, "sn:\n--\ncode:\n482913"},
                                           CopyRow{"serial", true,
                                                   "sn:\nSORVIK87654321\ncode:\n482913"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Follows one unanswered poll: sent at 0 ms, still pending at 1000 ms, given up at 2000 ms. The
// shown state changes only at that last step.
TEST_F(ForwardingServiceControllerTest, aStatusAnswerLaterThanTwoSecondsShowsNotRunning) {
  scanner.state().streamRunning = true;
  auto& lan = make();
  lan.setAddress(QStringLiteral("127.0.0.1"));
  lan.connect();
  lan.onReady();
  pollOnce();
  ASSERT_TRUE(waitUntil([&] { return lan.running(); }));
  EXPECT_EQ(lan.code(), "482913");

  // The silent reply serves one request; the last poll of this test gets the emulator's live
  // answer again.
  scanner.script().add(statusPath, ScriptedReply::doing(ScriptedReply::Action::silent));
  pollOnce();
  timers.advance(1000ms);
  // Still waiting: no second request while the first is in flight.
  EXPECT_EQ(requestsTo(statusPath), 2u);
  EXPECT_TRUE(lan.running());
  // Brings the wait to two seconds, which clears both the running state and the code.
  timers.advance(1000ms);
  EXPECT_TRUE(waitUntil([&] { return !lan.running(); }));
  EXPECT_EQ(lan.code(), "");
  // The next period asks again.
  pollOnce();
  EXPECT_TRUE(waitUntil([&] { return lan.running(); }));
}

// A poll is sent, start() completes while its answer is held back, and then the old "not running"
// arrives. That answer must be dropped without even a brief change of the shown state.
TEST_F(ForwardingServiceControllerTest, aStaleNotRunningNeverOverwritesANewerStart) {
  auto& lan = make();
  lan.setAddress(QStringLiteral("127.0.0.1"));
  lan.connect();
  lan.onReady();
  // The poll asked before the start answers after it, with the old state.
  scanner.script().add(statusPath, statusReply(false, 300ms));
  std::vector<bool> shown;
  QObject::connect(&lan, &ForwardingServiceController::stateChanged,
                   [&] { shown.push_back(lan.running()); });
  // Returns once the scanner has the request, about 300 ms ahead of its answer, and start() has to
  // fit in that gap.
  pollOnce();
  ASSERT_TRUE(lan.isPolling());
  test::await(lan.start());
  ASSERT_TRUE(lan.running());
  // Confirms that the old answer is still outstanding after the start; otherwise the overlap would
  // not have been exercised.
  ASSERT_TRUE(lan.isPolling());
  // States signalled before this point may rightly be "not running", so only later ones are
  // checked.
  const std::size_t startedAt = shown.size();
  ASSERT_TRUE(waitUntil([&] { return !lan.isPolling(); }));
  EXPECT_TRUE(lan.running());
  // The next poll reads the scanner as it is now.
  pollOnce();
  ASSERT_TRUE(waitUntil([&] { return !lan.isPolling(); }));
  // Checking each signal catches a flicker that the final state alone would hide.
  for (std::size_t i = startedAt; i < shown.size(); ++i) EXPECT_TRUE(shown[i]) << i;
  EXPECT_TRUE(lan.running());
  EXPECT_EQ(lan.code(), "482913");
}

TEST_F(ForwardingServiceControllerTest, aFailedStartShowsTheSnackbarAndKeepsTheState) {
  scanner.script().add("/slam/start_stream",
                       ScriptedReply::withEnvelope({{"status", 1}, {"message", "busy"}}));
  auto& lan = make();
  // Called before an address is set, so the failure message has nothing after its colon.
  test::await(lan.start());
  lan.setAddress(QStringLiteral("127.0.0.1"));
  lan.connect();
  test::await(lan.start());
  ASSERT_EQ(snackbar.shown.size(), 2u);
  // Without an address there is no service to ask.
  EXPECT_EQ(snackbar.shown[0], std::make_pair(QStringLiteral("提示"), QStringLiteral("启动失败:")));
  EXPECT_EQ(snackbar.shown[1],
            std::make_pair(QStringLiteral("提示"), QStringLiteral("启动失败:busy")));
  EXPECT_FALSE(lan.running());
  EXPECT_EQ(lan.code(), "");
}

class ForwardingBadAddressTest : public ForwardingServiceControllerTest,
                                 public ::testing::WithParamInterface<const char*> {};

// The controller counts as connected and has a device API, yet no data connection is tried and no
// request reaches the scanner.
TEST_P(ForwardingBadAddressTest, anAddressThatIsNoIpAddressReachesNoScanner) {
  // If a request did get through, the scanner would answer that it is running and the checks below
  // would notice.
  scanner.state().streamRunning = true;
  auto& lan = make();
  lan.setAddress(QString::fromUtf8(GetParam()));
  lan.connect();
  lan.onReady();
  EXPECT_TRUE(lan.connected());
  EXPECT_TRUE(lan.hasDeviceApi());
  EXPECT_FALSE(client->isConnecting());
  timers.advance(1000ms);
  test::await(lan.start());
  ASSERT_EQ(snackbar.shown.size(), 1u);
  EXPECT_TRUE(snackbar.shown[0].second.startsWith("启动失败:"));
  EXPECT_FALSE(lan.running());
  EXPECT_TRUE(scanner.requests().empty());
}

// In turn: an unfinished prefix, an empty text, blanks, a host name, an address with trailing
// text, and an octet above 255.
INSTANTIATE_TEST_SUITE_P(Rows, ForwardingBadAddressTest,
                         ::testing::Values("192.168.", "", "   ", "scanner", "127.0.0.1 x",
                                           "999.1.1.1"));

TEST_F(ForwardingServiceControllerTest, closingAsksTheServiceToStopAndEndsThePoll) {
  auto& lan = make();
  lan.setAddress(QStringLiteral("127.0.0.1"));
  lan.connect();
  lan.onReady();
  // Comes before the first poll period has passed, which is why no status request at all is
  // expected below.
  lan.onClose();
  EXPECT_TRUE(waitUntil([&] { return requestsTo("/slam/stop_stream") == 1; }));
  // Three periods, enough for a surviving poll to show itself.
  timers.advance(3000ms);
  EXPECT_EQ(requestsTo(statusPath), 0u);
  EXPECT_EQ(timers.pendingCount(), 0u);
}

TEST_F(ForwardingServiceControllerTest, theLinkCodeNeverReachesTheLog) {
  auto& lan = make();
  lan.setAddress(QStringLiteral("127.0.0.1"));
  lan.connect();
  // Qt takes the message handler as a plain function pointer, so the lambda cannot capture and
  // needs a static list. It is cleared because it outlives a single run of the test.
  static QStringList lines;
  lines.clear();
  const QtMessageHandler previous = qInstallMessageHandler(
      [](QtMsgType, const QMessageLogContext&, const QString& text) { lines << text; });
  // Turns on every veyrun category, so messages that are off by default are searched too.
  QLoggingCategory::setFilterRules(QStringLiteral("veyrun.*=true"));
  test::await(lan.start());
  lan.onReady();
  pollOnce();
  // Restored before the assertions, since a failing ASSERT leaves the test at once and would keep
  // the handler installed.
  qInstallMessageHandler(previous);
  QLoggingCategory::setFilterRules(QString());
  ASSERT_EQ(lan.code(), "482913");
  // An empty log would pass the search below without proving anything.
  EXPECT_FALSE(lines.isEmpty());
  for (const QString& line : lines) EXPECT_FALSE(line.contains("482913")) << line.toStdString();
}

}  // namespace
}  // namespace veyrun
