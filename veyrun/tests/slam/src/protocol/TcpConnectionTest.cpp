/*
 * Exercises one TcpConnection against real loopback sockets: connecting, handing chunks to
 * listeners, retrying after a failure and stopping on request. StreamServer plays a willing peer,
 * StalledServer one where connects hang, and closedPort() gives a port that refuses. Tests of
 * exact delays pass in the fixture's manual timers and step them to the limit, while the others
 * use short real delays. Each state callback is recorded in states, so a test can check the whole
 * sequence of ups and downs.
 */
#include "slam/src/protocol/TcpConnection.h"

#include <sys/socket.h>
#include <unistd.h>

#include <netinet/in.h>

#include <memory>
#include <vector>

#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include "support/LogLines.h"
#include "support/ManualTimerSource.h"
#include "support/TempFolders.h"
#include "support/TestTimeout.h"

namespace veyrun {
namespace {

using namespace std::chrono_literals;
using test::waitUntil;

// A loopback peer that accepts and keeps every connection.
class StreamServer {
 public:
  StreamServer() {
    server.listen(QHostAddress::LocalHost, 0);
    // Takes connections until the queue is empty, when nextPendingConnection() returns null.
    QObject::connect(&server, &QTcpServer::newConnection, [this] {
      while (QTcpSocket* peer = server.nextPendingConnection()) peers.push_back(peer);
    });
  }
  [[nodiscard]] quint16 port() const { return server.serverPort(); }
  [[nodiscard]] QString uri(const QString& scheme = "tcp") const {
    return QStringLiteral("%1://127.0.0.1:%2").arg(scheme).arg(port());
  }
  // Closed peers stay in the list, so this counts connections since the start: 2 after a drop
  // means exactly one reconnect.
  [[nodiscard]] std::size_t accepted() const { return peers.size(); }
  [[nodiscard]] QTcpSocket* last() const { return peers.empty() ? nullptr : peers.back(); }
  // Gives false when nobody has connected yet. The flush passes the bytes to the system now,
  // without waiting for the event loop.
  bool send(const QByteArray& bytes) {
    QTcpSocket* peer = last();
    return peer && peer->write(bytes) == bytes.size() && peer->flush();
  }

 private:
  QTcpServer server;
  std::vector<QTcpSocket*> peers;  // children of the server
};

// A listening port whose accept queue is full, so new connects never complete.
class StalledServer {
 public:
  // The port in the zeroed address is 0, so the system picks one and getsockname() reads it back.
  // Nothing ever calls accept(), so the queue stays full once the fillers have taken it.
  StalledServer() {
    fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), length);
    ::listen(fd, 0);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    listeningPort = ntohs(address.sin_port);
    // With a backlog of 0 the queue takes one connection; keep two pending to be sure.
    for (int i = 0; i < 2; ++i) {
      auto filler = std::make_unique<QTcpSocket>();
      filler->connectToHost(QHostAddress::LocalHost, listeningPort);
      fillers.push_back(std::move(filler));
    }
    // Continues only once the first filler sits in the queue, so that a test's own connection
    // cannot take its place.
    waitUntil([this] { return fillers.front()->state() == QAbstractSocket::ConnectedState; });
  }
  ~StalledServer() { ::close(fd); }
  // The destructor closes the descriptor, and a copy would close it a second time.
  StalledServer(const StalledServer&) = delete;
  StalledServer& operator=(const StalledServer&) = delete;
  [[nodiscard]] QString uri() const {
    return QStringLiteral("tcp://127.0.0.1:%1").arg(listeningPort);
  }

 private:
  int fd = -1;
  quint16 listeningPort = 0;
  // Kept alive as long as the server, since they occupy its queue.
  std::vector<std::unique_ptr<QTcpSocket>> fillers;
};

// A port that refuses connections: bound once, then released.
quint16 closedPort() {
  QTcpServer probe;
  probe.listen(QHostAddress::LocalHost, 0);
  return probe.serverPort();
}

class TcpConnectionTest : public ::testing::Test {
 protected:
  [[nodiscard]] QStringList log() const { return test::logLines(folders.get().appSupport); }
  [[nodiscard]] int countLines(const QString& text) const {
    int count = 0;
    for (const QString& line : log()) count += line.contains(text) ? 1 : 0;
    return count;
  }
  // The connection is a local of the test and so is destroyed before states, which this callback
  // writes to.
  void start(TcpConnection& connection, const QString& uri) {
    connection.startConnect(uri, [this](bool up) { states.push_back(up); });
  }

  test::TempFolders folders;
  // Time here moves only through advance(). Sockets still need real time, so tests mix the two.
  test::ManualTimerSource timers;
  std::vector<bool> states;
  // For tests that run on real timers and only need a retry to come soon.
  const TcpConnectionSettings fast{.connectTimeout = 2000ms, .reconnectDelay = 20ms};
};

// The first listener is added before the connection starts and the second after "before" has
// arrived, so the second must get "after" alone: earlier chunks are not replayed.
TEST_F(TcpConnectionTest, deliversChunksOnlyToListenersFromTheMomentTheyListen) {
  StreamServer server;
  TcpConnection connection(fast);
  QByteArray early;
  const Subscription first = connection.listen([&](const QByteArray& chunk) { early += chunk; });
  start(connection, server.uri());
  ASSERT_TRUE(waitUntil([&] { return server.accepted() == 1 && connection.isConnected(); }));

  ASSERT_TRUE(server.send("before"));
  ASSERT_TRUE(waitUntil([&] { return early == "before"; }));
  QByteArray late;
  const Subscription second = connection.listen([&](const QByteArray& chunk) { late += chunk; });
  ASSERT_TRUE(server.send("after"));

  ASSERT_TRUE(waitUntil([&] { return late == "after"; }));
  EXPECT_EQ(early, "beforeafter");
  EXPECT_EQ(states, std::vector<bool>{true});
  EXPECT_EQ(countLines(QStringLiteral("I Tcp::TcpConnection 连接， ") + server.uri()), 1);
  EXPECT_EQ(countLines(QStringLiteral("I Tcp::TcpConnection 连接 %1 成功").arg(server.port())), 1);
}

class TcpConnectionSchemeTest : public TcpConnectionTest,
                                public ::testing::WithParamInterface<const char*> {};

// Only host and port count, so an http address opens a plain TCP connection as well.
TEST_P(TcpConnectionSchemeTest, connectsToHostAndPortWhateverTheScheme) {
  StreamServer server;
  TcpConnection connection(fast);
  const QString uri = QStringLiteral("%1%2").arg(GetParam()).arg(server.port());
  start(connection, uri);

  ASSERT_TRUE(waitUntil([&] { return server.accepted() == 1; }));
  EXPECT_TRUE(waitUntil([&] { return connection.isConnected(); }));
}

INSTANTIATE_TEST_SUITE_P(Addresses, TcpConnectionSchemeTest,
                         ::testing::Values("tcp://localhost:", "http://localhost:",
                                           "tcp://127.0.0.1:", "http://127.0.0.1:"));

// Data sent just before the closing must still reach the listener, and the loss is reported once.
// The default settings apply, with a reconnect delay of three seconds.
TEST_F(TcpConnectionTest, aPeerThatClosesGivesOneDisconnectAndOneAttemptThreeSecondsLater) {
  StreamServer server;
  TcpConnection connection({}, timers);
  start(connection, server.uri());
  ASSERT_TRUE(waitUntil([&] { return server.accepted() == 1 && connection.isConnected(); }));
  QByteArray received;
  const Subscription sub = connection.listen([&](const QByteArray& c) { received += c; });

  ASSERT_TRUE(server.send("last words"));
  server.last()->disconnectFromHost();
  ASSERT_TRUE(waitUntil([&] { return !connection.isConnected(); }));
  ASSERT_TRUE(waitUntil([&] { return received == "last words"; }));
  EXPECT_EQ(states, (std::vector<bool>{true, false}));
  EXPECT_EQ(countLines(QStringLiteral("E Tcp::TcpConnection 异常, TCP连接断开")), 1);

  // One millisecond short of the delay, nothing may happen. The real 200 ms wait gives a premature
  // attempt time to reach the server and be counted.
  timers.advance(2999ms);
  EXPECT_FALSE(waitUntil([&] { return server.accepted() > 1; }, 200ms));
  timers.advance(1ms);
  ASSERT_TRUE(waitUntil([&] { return server.accepted() == 2 && connection.isConnected(); }));
  EXPECT_EQ(states, (std::vector<bool>{true, false, true}));
}

TEST_F(TcpConnectionTest, aRefusedConnectIsLoggedAndTriedAgainEveryThreeSeconds) {
  const quint16 port = closedPort();
  TcpConnection connection({}, timers);
  start(connection, QStringLiteral("tcp://127.0.0.1:%1").arg(port));
  const QString failure = QStringLiteral("E Tcp::TcpConnection 连接 %1 错误, ").arg(port);

  ASSERT_TRUE(waitUntil([&] { return countLines(failure) == 1; }));
  // A failed first attempt reports false, even though the connection was never up.
  EXPECT_EQ(states, std::vector<bool>{false});
  EXPECT_TRUE(log().last().endsWith(". 3秒后重连")) << log().last().toStdString();

  timers.advance(2999ms);
  EXPECT_FALSE(waitUntil([&] { return countLines(failure) > 1; }, 200ms));
  timers.advance(1ms);
  EXPECT_TRUE(waitUntil([&] { return countLines(failure) == 2; }));
}

TEST_F(TcpConnectionTest, anAttemptThatNeverCompletesIsAbandonedAfterThreeSeconds) {
  StalledServer server;
  TcpConnection connection({}, timers);
  start(connection, server.uri());

  timers.advance(2999ms);
  EXPECT_FALSE(waitUntil([&] { return !states.empty(); }, 200ms));
  timers.advance(1ms);

  // Checked without another wait, so the time-out has to be handled inside advance(). The one
  // timer left is the delay before the next try; the one for the abandoned attempt must be gone.
  EXPECT_EQ(states, std::vector<bool>{false});
  EXPECT_EQ(countLines(QStringLiteral("错误, Connection timed out. 3秒后重连")), 1);
  EXPECT_EQ(timers.pendingCount(), 1u);  // the next attempt
}

TEST_F(TcpConnectionTest, disconnectDuringTheWaitStopsEveryFurtherAttempt) {
  StreamServer server;
  TcpConnection connection(fast);
  start(connection, server.uri());
  ASSERT_TRUE(waitUntil([&] { return server.accepted() == 1 && connection.isConnected(); }));
  server.last()->disconnectFromHost();
  ASSERT_TRUE(waitUntil([&] { return !connection.isConnected(); }));

  connection.disconnect();

  // With a delay of 20 ms, the 300 ms would leave room for many retries. The loss was already
  // reported, so disconnect() must not add a second false.
  EXPECT_FALSE(waitUntil([&] { return server.accepted() > 1; }, 300ms));
  EXPECT_FALSE(connection.shouldReconnect());
  EXPECT_EQ(states, (std::vector<bool>{true, false}));
}

// Ten seconds go past both the three-second time-out and the delay after it, so a timer left
// behind would fire and show up as a callback or an error line. Since the connection was never up,
// no false is reported.
TEST_F(TcpConnectionTest, disconnectDuringAnAttemptLeavesNoTimerAndNoCallback) {
  StalledServer server;
  TcpConnection connection({}, timers);
  start(connection, server.uri());

  connection.disconnect();
  timers.advance(10s);

  EXPECT_EQ(timers.pendingCount(), 0u);
  EXPECT_TRUE(states.empty());
  EXPECT_EQ(countLines(QStringLiteral("错误")), 0);
}

TEST_F(TcpConnectionTest, disconnectWhileConnectedClosesThePeersSocket) {
  StreamServer server;
  TcpConnection connection(fast);
  start(connection, server.uri());
  ASSERT_TRUE(waitUntil([&] { return server.accepted() == 1 && connection.isConnected(); }));

  connection.disconnect();

  EXPECT_TRUE(
      waitUntil([&] { return server.last()->state() == QAbstractSocket::UnconnectedState; }));
  EXPECT_EQ(states, (std::vector<bool>{true, false}));
  EXPECT_FALSE(waitUntil([&] { return server.accepted() > 1; }, 200ms));
}

class TcpConnectionBadAddressTest : public TcpConnectionTest,
                                    public ::testing::WithParamInterface<const char*> {};

// Everything is checked straight after the call, so the address must be rejected before
// startConnect() returns, without a callback and without a retry.
TEST_P(TcpConnectionBadAddressTest, writesOneErrorLineAndTriesNothing) {
  TcpConnection connection({}, timers);
  start(connection, QString::fromUtf8(GetParam()));

  EXPECT_EQ(countLines(QStringLiteral("E Tcp::TcpConnection TCP地址异常")), 1);
  EXPECT_EQ(timers.pendingCount(), 0u);
  EXPECT_TRUE(states.empty());
}

// In order: no address, no host, no port, port 0, and a port above 65535.
INSTANTIATE_TEST_SUITE_P(Addresses, TcpConnectionBadAddressTest,
                         ::testing::Values("", "tcp://:19800", "tcp://127.0.0.1",
                                           "http://127.0.0.1:0", "tcp://127.0.0.1:70000"));

}  // namespace
}  // namespace veyrun
