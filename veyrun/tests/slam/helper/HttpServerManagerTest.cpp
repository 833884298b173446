/*
 * Runs HttpServerManager and LiveHttpDispatch against real loopback connections and checks both
 * the HTTP answer and what reaches the live-data sink. The fixture registers the three live-data
 * ports and hands requests to the dispatch, which calls RecordingSink; a test then compares the
 * recorded calls with what it expects. Registered port numbers serve as keys while the system
 * picks the ports actually listened on, so requests must go through at(). Curl covers two plain
 * exchanges, and a small raw client covers methods, hosts and bodies that need exact control. The
 * bind tests at the end build their own manager to check real port numbers and a port already
 * taken.
 */
#include "slam/helper/HttpServerManager.h"

#include <atomic>
#include <memory>
#include <optional>
#include <random>

#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "slam/helper/LiveHttpDispatch.h"
#include "support/TestTimeout.h"
#include "utils/EventBusUtils.h"
#include "utils/Events.h"

namespace veyrun {
namespace {

using namespace std::chrono_literals;
using test::waitUntil;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// What the servers passed on, one entry per call.
class RecordingSink final : public LiveDataSink {
 public:
  // The prefix names the handler, so one ordered list shows which handler ran, with what payload
  // and in which order.
  void countPackage(const QByteArray& payload) override { calls << "count:" + payload; }
  void handlePointCloud(const QByteArray& payload) override { calls << "cloud:" + payload; }
  void handleCompressedPointCloud(const QByteArray& payload) override {
    calls << "compressed:" + payload;
  }
  void handlePose(const QByteArray& payload) override { calls << "pose:" + payload; }
  void recordPoint(const QMap<QString, QString>& data, const QHostAddress& sender) override {
    // QMap iterates in key order, not in query order, so the text is predictable:
    // name=p%201&index=3 is recorded as record:index=3;name=p 1;@127.0.0.1.
    QByteArray text = "record:";
    for (auto it = data.begin(); it != data.end(); ++it)
      text += (it.key() + '=' + *it + ';').toUtf8();
    calls << text + '@' + sender.toString().toUtf8();
  }
  QList<QByteArray> calls;
};

// Counts work-picture events; the bus keeps receivers for the whole run.
class WorkPictureCounter final : public Receiver {
 public:
  // Built and registered on the first call and shared by later ones. The count therefore runs on
  // for the life of the process, and a test must compare against the value it read beforehand
  // instead of expecting 1.
  static WorkPictureCounter& instance() {
    static WorkPictureCounter counter;
    return counter;
  }
  void handleEvent(const BaseEvent& event) override {
    // Events of other types on the bus fail the cast and leave the count alone.
    if (dynamic_cast<const GetWorkPictureEvent*>(&event)) ++count;
  }
  int count = 0;

 private:
  WorkPictureCounter() {
    EventBusUtils::getInstance();
    EventBusUtils::registerReceiver(this);
  }
};

struct Reply {
  int status = 0;
  QByteArray body;
};

// One raw HTTP exchange on loopback; none when the server closes without an answer.
std::optional<Reply> exchange(quint16 port, const QByteArray& request) {
  QTcpSocket socket;
  socket.connectToHost(QHostAddress::LocalHost, port);
  // A connection that isn't made in time gives an empty result, just as a missing answer does, so
  // callers assert has_value() before they read the reply.
  if (!waitUntil([&] { return socket.state() == QAbstractSocket::ConnectedState; })) return {};
  socket.write(request);
  QByteArray received;
  // Polled until the answer is whole, adding newly arrived bytes on each call. With the blank line
  // at index 80 and Content-Length: 3 it is done at 80 + 4 + 3 = 87 bytes. Without a length, or
  // before the header block has ended, the end of the connection is what finishes the wait.
  const auto complete = [&] {
    received += socket.readAll();
    const qsizetype end = received.indexOf("\r\n\r\n");
    if (end < 0) return socket.state() != QAbstractSocket::ConnectedState;
    // Header names are case-insensitive in HTTP, so the search runs on a lower-case copy; the body
    // in received stays untouched.
    const QByteArray head = received.left(end).toLower();
    const qsizetype at = head.indexOf("content-length:");
    if (at < 0) return socket.state() != QAbstractSocket::ConnectedState;
    // The head stops before the blank line, so a Content-Length in last place has no line end
    // after it. indexOf then gives -1, and mid with -1 takes the rest. The 15 skips the name and
    // its colon.
    const qsizetype lineEnd = head.indexOf("\r\n", at);
    const qsizetype length =
        head.mid(at + 15, lineEnd < 0 ? -1 : lineEnd - at - 15).trimmed().toLongLong();
    return received.size() >= end + 4 + length;
  };
  if (!waitUntil(complete, test::longWait)) return {};
  const qsizetype end = received.indexOf("\r\n\r\n");
  // Reached with nothing received when the server closed without an answer; text that isn't an
  // HTTP/1.x status line is turned down the same way.
  if (end < 0 || !received.startsWith("HTTP/1.")) return {};
  // In "HTTP/1.1 200 OK" the status code starts at offset 9, right after the version and one
  // space.
  return Reply{received.mid(9, 3).toInt(), received.mid(end + 4)};
}

QByteArray request(const QByteArray& method, const QByteArray& target, const QByteArray& body = {},
                   const QByteArray& host = "127.0.0.1") {
  QByteArray text = method + ' ' + target + " HTTP/1.1\r\n";
  // A null host leaves the header out altogether, which an empty but non-null one would not; the
  // host test passes QByteArray() for this.
  if (!host.isNull()) text += "Host: " + host + "\r\n";
  // Connection: close asks the server to hang up after answering, which also lets exchange()
  // finish on an answer that carries no length.
  text += "Content-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n";
  return text + body;
}

class HttpServerManagerTest : public ::testing::Test {
 protected:
  HttpServerManagerTest() {
    // Runs after all members are initialised, so the dispatch declared further down already exists
    // when the callback captures this.
    manager.setRequestCallback(
        [this](const LiveHttpRequest& request) { return dispatch.answer(request); });
    // EXPECT instead of ASSERT because gtest's ASSERT macros return from the function and can't be
    // used in a constructor.
    for (const quint16 port : {ports.pointCloud, ports.pose, ports.callback}) {
      EXPECT_TRUE(manager.registerPort(port).has_value());
    }
  }
  // Turns a registered number into the port really listened on. It gives 0 when there is no such
  // server, so the exchange fails in the test instead of reaching some other program.
  [[nodiscard]] quint16 at(quint16 registered) const {
    return manager.listeningPort(registered).value_or(0);
  }

  const LiveHttpPorts ports;
  // Ephemeral ports let the tests run while another process holds the fixed live-data ports.
  HttpServerManager manager{{.bindAddress = QHostAddress::LocalHost, .ephemeralPorts = true}};
  RecordingSink sink;
  LiveHttpDispatch dispatch{sink, ports};
};

TEST_F(HttpServerManagerTest, curlPostsACompressedCloudAndGetsOk) {
  QProcess curl;
  // -d makes curl send a POST, and --noproxy * keeps a proxy set in the environment from catching
  // the loopback request.
  curl.start("curl", {"-s", "--noproxy", "*", "-d", QByteArray("abc").toBase64(),
                      QStringLiteral("http://127.0.0.1:%1/compressed").arg(at(ports.pointCloud))});
  // A curl that can't be started also ends as NotRunning; the empty output then fails the
  // comparison below.
  ASSERT_TRUE(waitUntil([&] { return curl.state() == QProcess::NotRunning; }, test::longWait));

  EXPECT_EQ(curl.readAllStandardOutput(), "ok!");
  // The package is counted before it is handed to its handler, and both see the decoded bytes, not
  // the base64 text.
  EXPECT_THAT(sink.calls, ElementsAre("count:abc", "compressed:abc"));
}

TEST_F(HttpServerManagerTest, curlGetsHelloWorldFromTheCallbackServer) {
  QProcess curl;
  curl.start("curl", {"-s", "--noproxy", "*",
                      QStringLiteral("http://127.0.0.1:%1/").arg(at(ports.callback))});
  ASSERT_TRUE(waitUntil([&] { return curl.state() == QProcess::NotRunning; }, test::longWait));

  EXPECT_EQ(curl.readAllStandardOutput(), "hello world!");
  EXPECT_THAT(sink.calls, IsEmpty());
}

// One request and its expected outcome. The server is a pointer to member because the table is
// built outside the fixture that owns the ports. A null answer means the body isn't compared, and
// empty calls mean the sink must stay untouched.
struct RequestCase {
  const char* name;
  quint16 LiveHttpPorts::*server;
  QByteArray method;
  QByteArray target;
  QByteArray body;
  int status;
  QByteArray answer;
  QList<QByteArray> calls;
};

// Found by gtest through the namespace; without it a failing row would be printed as raw bytes.
void PrintTo(const RequestCase& row, std::ostream* out) {
  *out << row.name;
}

class HttpServerRequestTest : public HttpServerManagerTest,
                              public ::testing::WithParamInterface<RequestCase> {};

TEST_P(HttpServerRequestTest, answersAndPassesOnOnlyValidData) {
  const RequestCase& row = GetParam();
  // The member pointer picks the registered number, for example ports.pose, and at() turns that
  // into the listening port.
  const auto reply = exchange(at(ports.*row.server), request(row.method, row.target, row.body));

  ASSERT_TRUE(reply.has_value());
  EXPECT_EQ(reply->status, row.status);
  if (!row.answer.isNull()) {
    EXPECT_EQ(reply->body, row.answer);
  }
  // Compares the whole list, so an extra, missing or reordered call fails as well.
  EXPECT_EQ(sink.calls, row.calls);
}

// Encodes to YWJj, the same four characters that the wrappedBase64 row spreads over two lines.
const QByteArray abc = QByteArray("abc").toBase64();

// On the cloud server /compressed selects the compressed handler, while / and /x both mean a plain
// cloud. An empty body is answered ok! but passed to nobody. Text that isn't base64 gets 400
// before even the package count, and a method the server doesn't take gets 405. On the callback
// server a record point needs a query to reach the sink, an unrelated GET path still says hello,
// and an unrelated POST path is a 404.
INSTANTIATE_TEST_SUITE_P(
    Requests, HttpServerRequestTest,
    ::testing::Values(
        RequestCase{"cloud",
                    &LiveHttpPorts::pointCloud,
                    "POST",
                    "/",
                    abc,
                    200,
                    "ok!",
                    {"count:abc", "cloud:abc"}},
        RequestCase{"cloudOtherPath",
                    &LiveHttpPorts::pointCloud,
                    "POST",
                    "/x",
                    abc,
                    200,
                    "ok!",
                    {"count:abc", "cloud:abc"}},
        RequestCase{"compressed",
                    &LiveHttpPorts::pointCloud,
                    "POST",
                    "/compressed",
                    abc,
                    200,
                    "ok!",
                    {"count:abc", "compressed:abc"}},
        RequestCase{"wrappedBase64",
                    &LiveHttpPorts::pointCloud,
                    "POST",
                    "/",
                    "YW\r\nJj\n",
                    200,
                    "ok!",
                    {"count:abc", "cloud:abc"}},
        RequestCase{"emptyCloud", &LiveHttpPorts::pointCloud, "POST", "/", "", 200, "ok!", {}},
        RequestCase{
            "badBase64Cloud", &LiveHttpPorts::pointCloud, "POST", "/", "not base64!", 400, {}, {}},
        RequestCase{
            "nonAsciiCloud", &LiveHttpPorts::pointCloud, "POST", "/", "\xc3\xa9QQ=", 400, {}, {}},
        RequestCase{"putCloud", &LiveHttpPorts::pointCloud, "PUT", "/", abc, 405, {}, {}},
        RequestCase{"deleteCloud", &LiveHttpPorts::pointCloud, "DELETE", "/", "", 405, {}, {}},
        RequestCase{"pose", &LiveHttpPorts::pose, "POST", "/", abc, 200, "ok!", {"pose:abc"}},
        RequestCase{"emptyPose", &LiveHttpPorts::pose, "POST", "/", "", 200, "ok!", {}},
        RequestCase{"badBase64Pose", &LiveHttpPorts::pose, "POST", "/", "@@@@", 400, {}, {}},
        RequestCase{"putPose", &LiveHttpPorts::pose, "PUT", "/", abc, 405, {}, {}},
        RequestCase{"getPose", &LiveHttpPorts::pose, "GET", "/", "", 405, {}, {}},
        RequestCase{"recordPoint",
                    &LiveHttpPorts::callback,
                    "GET",
                    "/on_record_point?name=p%201&index=3",
                    "",
                    200,
                    "ok!",
                    {"record:index=3;name=p 1;@127.0.0.1"}},
        RequestCase{"recordPointWithoutQuery",
                    &LiveHttpPorts::callback,
                    "GET",
                    "/on_record_point",
                    "",
                    200,
                    "ok!",
                    {}},
        RequestCase{
            "otherGet", &LiveHttpPorts::callback, "GET", "/status", "", 200, "hello world!", {}},
        RequestCase{"recordPointList",
                    &LiveHttpPorts::callback,
                    "POST",
                    "/on_record_point_list",
                    "[]",
                    200,
                    "ok!",
                    {}},
        RequestCase{"otherPost", &LiveHttpPorts::callback, "POST", "/other", "", 404, {}, {}},
        RequestCase{"putCallback", &LiveHttpPorts::callback, "PUT", "/", "", 405, {}, {}},
        RequestCase{"deleteCallback",
                    &LiveHttpPorts::callback,
                    "DELETE",
                    "/on_record_point?a=1",
                    "",
                    405,
                    {},
                    {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HttpServerManagerTest, aPostOfTheRootOnTheCallbackServerPostsAWorkPictureEvent) {
  WorkPictureCounter& counter = WorkPictureCounter::instance();
  const int before = counter.count;

  const auto reply = exchange(at(ports.callback), request("POST", "/"));

  ASSERT_TRUE(reply.has_value());
  EXPECT_EQ(reply->body, "ok!");
  // Waits because the event may be delivered later than the HTTP answer; the exact match also
  // fails on a duplicate event.
  EXPECT_TRUE(waitUntil([&] { return counter.count == before + 1; }));
}

TEST_F(HttpServerManagerTest, dispatchesByTheReceivingServerWhateverTheHostHeaderSays) {
  // Names the point cloud port in a request that goes to the pose server. Dispatching by the
  // header would record a cloud instead of the two poses expected below.
  const QByteArray pointCloudHost = "127.0.0.1:" + QByteArray::number(ports.pointCloud);
  const auto misnamed = exchange(at(ports.pose), request("POST", "/", abc, pointCloudHost));
  const auto portless = exchange(at(ports.pose), request("POST", "/", abc, "scanner"));
  const auto hostless = exchange(at(ports.callback), request("GET", "/", {}, QByteArray()));

  ASSERT_TRUE(misnamed && portless && hostless);
  EXPECT_EQ(misnamed->body, "ok!");
  EXPECT_EQ(portless->body, "ok!");
  EXPECT_EQ(hostless->body, "hello world!");
  EXPECT_THAT(sink.calls, ElementsAre("pose:abc", "pose:abc"));
}

TEST_F(HttpServerManagerTest, anUnknownMethodIsEndedWithoutPassingAnythingOn) {
  QTcpSocket socket;
  socket.connectToHost(QHostAddress::LocalHost, at(ports.pointCloud));
  ASSERT_TRUE(waitUntil([&] { return socket.state() == QAbstractSocket::ConnectedState; }));
  // BREW is no method the server knows. The raw socket is used because exchange() would want a
  // well-formed answer, whereas here a bare close is acceptable too.
  socket.write(request("BREW", "/", abc));

  // Answered or closed, but never left hanging.
  EXPECT_TRUE(waitUntil([&] {
    return socket.bytesAvailable() > 0 || socket.state() == QAbstractSocket::UnconnectedState;
  }));
  EXPECT_THAT(sink.calls, IsEmpty());
}

TEST_F(HttpServerManagerTest, aBodyOfSeveralMegabytesArrivesWhole) {
  // A fixed seed gives the same bytes on every run, so a failure can be repeated.
  std::mt19937 random(12);
  // 3 MiB divides evenly by three and becomes exactly 4 MiB of base64 without padding, far more
  // than arrives in a single read.
  QByteArray payload(3 * 1024 * 1024, Qt::Uninitialized);
  for (char& byte : payload) byte = static_cast<char>(random() & 0xff);

  const auto reply = exchange(at(ports.pointCloud), request("POST", "/", payload.toBase64()));

  ASSERT_TRUE(reply.has_value());
  EXPECT_EQ(reply->body, "ok!");
  // Must stop the test here, since the next line indexes the second call.
  ASSERT_EQ(sink.calls.size(), 2);
  // A plain comparison keeps megabytes of payload out of the failure message that EXPECT_EQ would
  // print.
  EXPECT_TRUE(sink.calls[1] == "cloud:" + payload);
}

TEST_F(HttpServerManagerTest, registeringAPortTwiceLeavesOneServer) {
  const quint16 first = at(ports.pointCloud);

  // The fixture has registered this port already. The repeat must succeed without a fourth server
  // and without moving the first one to a new port.
  EXPECT_TRUE(manager.registerPort(ports.pointCloud).has_value());

  EXPECT_EQ(manager.serverCount(), 3u);
  EXPECT_EQ(at(ports.pointCloud), first);
}

TEST(HttpServerManagerBindTest, listensOnTheRegisteredPortItself) {
  quint16 port = 0;
  {
    // Asks the system for a free port by listening on 0. The probe closes at the end of this
    // block, before the manager binds the same number.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    port = probe.serverPort();
  }
  HttpServerManager manager({.bindAddress = QHostAddress::LocalHost});

  ASSERT_TRUE(manager.registerPort(port).has_value());

  EXPECT_EQ(manager.listeningPort(port), port);
  const auto reply = exchange(port, request("GET", "/"));
  ASSERT_TRUE(reply.has_value());
  EXPECT_EQ(reply->status, 503);  // no request callback yet
}

TEST(HttpServerManagerBindTest, aPortInUseFailsWithTheBindErrorAndAddsNoServer) {
  QTcpServer occupant;
  ASSERT_TRUE(occupant.listen(QHostAddress::LocalHost, 0));
  HttpServerManager manager({.bindAddress = QHostAddress::LocalHost});

  // The occupant stays in scope and keeps listening, so the bind can't succeed. The failed attempt
  // must not leave an entry behind in the server count.
  const auto result = manager.registerPort(occupant.serverPort());

  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().code, PortRegistrationError::BindFailed);
  EXPECT_FALSE(result.error().detail.isEmpty());
  EXPECT_EQ(manager.serverCount(), 0u);
}

}  // namespace
}  // namespace veyrun
