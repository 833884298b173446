/*
 * Sends real requests from a SlamHttp to a scanner emulator on loopback and checks which
 * ResultData each answer or fault becomes. Tests queue replies for a path in the emulator's script
 * and then call get(), which waits for the result; plain replies are used up in the order they
 * were added, while sticky ones stay until cleared. Transport faults and bad statuses end as code
 * 1 with a message, and the log shows what was recorded about them. Cancelling, time-outs per
 * request, large answers, posts and the request check have their own tests.
 */
#include "slam/service/SlamHttp.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QTimer>

#include <gtest/gtest.h>

#include "ScannerEmulator.h"
#include "slam/service/LoopbackOnly.h"
#include "support/LogLines.h"
#include "support/TempFolders.h"
#include "support/TestTimeout.h"

namespace veyrun {
namespace {

using emulator::ScannerEmulator;
using emulator::ScriptedReply;
using std::chrono::milliseconds;
using Action = ScriptedReply::Action;

const QString workStatus = QStringLiteral("/slam/get_work_status");

class SlamHttpTest : public ::testing::Test {
 protected:
  // The emulator must be running before get() asks it for its origin.
  void SetUp() override { ASSERT_TRUE(scanner.start()) << scanner.errorString().toStdString(); }

  ResultData get(const QString& path, SlamGetOptions options = {}) {
    return test::await(http.get(scanner.origin(), path, std::move(options)));
  }
  // Reads the lines back from this test's own folder, so lines of other tests cannot disturb the
  // counts.
  QStringList log() const { return test::logLines(folders.get().appSupport); }

  test::TempFolders folders;
  ScannerEmulator scanner;
  SlamHttp http{test::testHttpSettings()};
};

TEST_F(SlamHttpTest, sendsOnlyTheJsonContentTypeOfItsOwn) {
  const ResultData result = get("/slam/get_serial_number");
  ASSERT_TRUE(result.isSuccess()) << result.toString().toStdString();
  EXPECT_EQ(result.data->toObject().value("serialNo").toString(), "SORVIK123456");
  ASSERT_EQ(scanner.requests().size(), 1u);
  const auto& request = scanner.requests().front();
  EXPECT_EQ(request.method, "GET");
  EXPECT_EQ(request.target, "/slam/get_serial_number");
  EXPECT_EQ(request.header("Content-Type"), "application/json; charset=utf-8");
  // The header lookup gives an empty optional for a header that was not sent, so this asserts
  // absence and not an empty value.
  EXPECT_FALSE(request.header("Authorization"));
}

// The second reply has status 2 outside and status 1 inside its data. The result has code 0 and
// the inner object as data, so the outer status is not passed on as the code; 204, in contrast,
// is.
TEST_F(SlamHttpTest, noContentThenStatusTwoThenSilenceGiveThreeCodes) {
  scanner.script().add(workStatus, ScriptedReply::withStatus(204));
  scanner.script().add(workStatus, ScriptedReply::withEnvelope(
                                       {{"status", 2}, {"data", QJsonObject{{"status", 1}}}}));
  scanner.script().add(workStatus, ScriptedReply::doing(Action::silent));

  const ResultData noContent = get(workStatus);
  EXPECT_EQ(noContent.state.code.value, 204);
  EXPECT_FALSE(noContent.isSuccess());
  const ResultData two = get(workStatus);
  EXPECT_EQ(two.state.code.value, 0);
  EXPECT_EQ(two.data->toObject().value("status").toInt(), 1);
  QElapsedTimer clock;
  clock.start();
  const ResultData silent = get(workStatus);
  EXPECT_EQ(silent.state.code.value, 1);
  EXPECT_TRUE(silent.state.message && !silent.state.message->isEmpty());
  // A loose upper bound: the client's inactivity limit is 1200 ms, so 5 s leaves room for a slow
  // machine yet catches a request that hangs.
  EXPECT_LT(clock.elapsed(), 5000);
  std::cout << noContent.toString().toStdString() << '\n'
            << two.toString().toStdString() << '\n'
            << silent.toString().toStdString() << '\n';
}

struct FaultCase {
  const char* name;
  ScriptedReply reply;
  const char* logKind;  // the kind named in the one "onError" line
};

void PrintTo(const FaultCase& row, std::ostream* out) {
  *out << row.name;
}

class SlamHttpFaultTest : public SlamHttpTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(SlamHttpFaultTest, endsAsCodeOneWithAMessageAndOneLogLine) {
  scanner.script().add(workStatus, GetParam().reply);
  const ResultData result = get(workStatus);
  // Sticky faults would otherwise answer the last request of this test too.
  scanner.script().clear(workStatus);
  EXPECT_EQ(result.state.code, RpcCode::error()) << result.toString().toStdString();
  ASSERT_TRUE(result.state.message);
  EXPECT_FALSE(result.state.message->isEmpty());
  EXPECT_FALSE(result.data);
  const QStringList lines = log();
  // Exactly one line, so a fault that Qt retried is still logged once.
  ASSERT_EQ(lines.size(), 1) << lines.join('\n').toStdString();
  // The colon after the kind makes the match exact, so a longer kind with the same beginning would
  // not pass.
  EXPECT_TRUE(lines[0].contains(QStringLiteral("E ResponseInterceptor::onError ") +
                                GetParam().logKind + ':'))
      << lines[0].toStdString();
  // The next request on the same client is served normally.
  EXPECT_TRUE(get(workStatus).isSuccess());
}

// Takes the reply by value and returns it, so that a body can be added inside the table's
// initialisers.
ScriptedReply withBody(ScriptedReply reply, QByteArray body) {
  reply.rawBody = std::move(body);
  return reply;
}

// Qt sends a request once more when the connection closes before any answer:
// the fault must hold for the retry too.
ScriptedReply always(ScriptedReply reply) {
  reply.sticky = true;
  return reply;
}

// The two rows that fail before any answer are wrapped in always(). "closeMidBody" needs no
// wrapping, because part of the answer has arrived by then; its 4096 bytes give the emulator
// something to cut short. A 302 counts as a bad response like 404 and 500.
INSTANTIATE_TEST_SUITE_P(
    Rows, SlamHttpFaultTest,
    ::testing::Values(
        FaultCase{"silentAfterRequest", ScriptedReply::doing(Action::silent), "receiveTimeout"},
        FaultCase{"stallAfterHeaders", ScriptedReply::doing(Action::stallAfterHeaders),
                  "receiveTimeout"},
        FaultCase{"closeMidBody",
                  withBody(ScriptedReply::doing(Action::closeMidBody), QByteArray(4096, 'x')),
                  "connectionError"},
        FaultCase{"closeWithoutAnswer", always(ScriptedReply::doing(Action::closeWithoutAnswer)),
                  "connectionError"},
        FaultCase{"reset", always(ScriptedReply::doing(Action::reset)), "connectionError"},
        FaultCase{"redirect", ScriptedReply::withStatus(302), "badResponse"},
        FaultCase{"notFound", ScriptedReply::withStatus(404), "badResponse"},
        FaultCase{"serverError", ScriptedReply::withStatus(500, "broken"), "badResponse"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SlamHttpTest, errorStatusesGiveTheReasonOrTheBodysMessage) {
  scanner.script().add(workStatus, ScriptedReply::withStatus(302));
  scanner.script().add(workStatus, ScriptedReply::withStatus(500, "plain text"));
  scanner.script().add(workStatus, ScriptedReply::withStatus(500, R"({"message":"disk full"})"));
  // The three replies are taken in the order queued. A body that is not JSON is passed over for
  // the standard reason text, and only a JSON body with a message replaces it.
  EXPECT_EQ(get(workStatus).state.message, "Found");
  EXPECT_EQ(get(workStatus).state.message, "Internal Server Error");
  EXPECT_EQ(get(workStatus).state.message, "disk full");
  // The redirect was reported, not followed.
  EXPECT_TRUE(scanner.requestsTo("/moved").empty());
}

TEST_F(SlamHttpTest, refusedConnectionIsCodeOne) {
  // Taken while the emulator still listens; after stop() the port has no listener and the
  // connection is refused.
  const QString origin = scanner.origin();
  scanner.stop();
  const ResultData result = test::await(http.get(origin, workStatus));
  EXPECT_EQ(result.state.code, RpcCode::error());
  EXPECT_TRUE(result.state.message->contains("refused")) << result.state.message->toStdString();
}

TEST_F(SlamHttpTest, aConnectThatNeverCompletesEndsAtTheConnectTimeout) {
  ScannerEmulator stalled({.stalled = true});
  ASSERT_TRUE(stalled.start()) << stalled.errorString().toStdString();
  QElapsedTimer clock;
  clock.start();
  const ResultData root = test::await(http.get(stalled.origin(), "/"));
  // restart() returns the time so far and sets the clock to zero, so the second measurement does
  // not include the first.
  const qint64 rootTook = clock.restart();
  const ResultData other = test::await(http.get(stalled.origin(), workStatus));
  const qint64 otherTook = clock.elapsed();
  EXPECT_EQ(root.state.code, RpcCode::error());
  EXPECT_EQ(other.state.code, RpcCode::error());
  // 500 ms for "/", 1500 ms for the rest in the test settings.
  EXPECT_GE(rootTook, 450);
  // Staying under 1400 ms shows that "/" used its own shorter limit. The lower bounds sit a little
  // below the limits to allow for timer tolerance.
  EXPECT_LT(rootTook, 1400);
  EXPECT_GE(otherTook, 1400);
  EXPECT_TRUE(log().join('\n').contains("connectionTimeout:"));
}

TEST_F(SlamHttpTest, cancelledWithTimeoutReasonWritesNoLogLine) {
  scanner.script().add(workStatus, ScriptedReply::doing(Action::silent));
  CancelToken token;
  // The lambda cancels its own copy of the token, and the request still ends: copies share one
  // state. At 50 ms this comes long before the inactivity limit.
  QTimer::singleShot(50, [token]() mutable { token.cancel("Timeout."); });
  const ResultData result = get(workStatus, {.cancelToken = token});
  EXPECT_EQ(result.state.code, RpcCode::error());
  EXPECT_EQ(result.state.message, "Timeout.");
  EXPECT_TRUE(log().isEmpty());

  CancelToken early;
  // A token cancelled before the request starts must end it as well, with the reason it was given.
  early.cancel("gone");
  EXPECT_EQ(get(workStatus, {.cancelToken = early}).state.message, "gone");
}

TEST_F(SlamHttpTest, aGivenTimeoutChangesOnlyItsOwnRequest) {
  ScriptedReply slow = ScriptedReply::withEnvelope({{"status", 0}, {"data", 1}});
  // 400 ms lies between the two limits: over the 100 ms given to the first request, under the 1200
  // ms that apply to the second. Sticky, since both requests need the same slow answer.
  slow.delay = milliseconds(400);
  slow.sticky = true;
  scanner.script().add(workStatus, slow);
  EXPECT_FALSE(get(workStatus, {.timeout = milliseconds(100)}).isSuccess());
  // Later requests keep the client's 1200 ms inactivity time-out.
  EXPECT_TRUE(get(workStatus).isSuccess());
}

TEST_F(SlamHttpTest, megabytesOfDataArriveIntact) {
  QJsonArray big;
  // 200000 strings of up to 12 characters, with quotes and commas, come to nearly 3 MB, so the
  // answer arrives in many pieces.
  for (int i = 0; i < 200000; ++i) big.append(QStringLiteral("point-%1").arg(i));
  scanner.script().add(workStatus, ScriptedReply::withEnvelope({{"status", 0}, {"data", big}}));
  // Writing the answer blocks the shared thread for a while: allow for it.
  const ResultData result = get(workStatus, {.timeout = test::longWait});
  ASSERT_TRUE(result.isSuccess()) << result.state.toString().toStdString();
  EXPECT_EQ(result.data->toArray(), big);
}

TEST_F(SlamHttpTest, postSendsTheJsonBodyAndReportsProgress) {
  qint64 sent = 0;
  const ResultData result = test::await(
      http.post(scanner.origin(), "/slam/set_state",
                {.params = QJsonObject{{"rotateSpeed", 0.8}},
                 .onSendProgress = [&sent](qint64 done, qint64) { sent = std::max(sent, done); }}));
  EXPECT_TRUE(result.isSuccess()) << result.toString().toStdString();
  const auto requests = scanner.requestsTo("/slam/set_state");
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].body, R"({"rotateSpeed":0.8})");
  // Progress counts the body without the headers: {"rotateSpeed":0.8} is 19 bytes, so the last
  // report has to reach 19.
  EXPECT_EQ(sent, requests[0].body.size());
}

TEST_F(SlamHttpTest, theRequestCheckStopsARequestBeforeItIsSent) {
  SlamHttpSettings settings = test::testHttpSettings();
  // A returned text refuses the request and becomes the message of its result; the emulator's
  // empty request list proves that nothing went out.
  settings.requestCheck = [](const QUrl&) { return std::optional<QString>("not here"); };
  SlamHttp refusing(settings);
  const ResultData result = test::await(refusing.get(scanner.origin(), workStatus));
  EXPECT_EQ(result.state.message, "not here");
  EXPECT_TRUE(scanner.requests().empty());
}

}  // namespace
}  // namespace veyrun
