#include "app/module/relay/ProtocolStream.h"

#include <unistd.h>
#include <atomic>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include <QProcess>

#include <gtest/gtest.h>

#include "app/connection/tcpConnect/TCPConnection.h"
#include "app/connection/udpConnect/UDPConnection.h"
#include "app/global/GlobalContext.h"
#include "support/ConsoleCapture.h"
#include "support/LoopbackSocket.h"
#include "support/Waits.h"

namespace streamhop {
namespace {

using namespace std::chrono_literals;
using test::LoopbackSocket;

// The scanner's end of the data channel: what the relay sent upstream.
class ScannerSide {
 public:
  SendFunction sender() {
    return [this](const QByteArray& message) -> Result<void> {
      std::lock_guard lock(mutex);
      messages.push_back(message);
      return {};
    };
  }
  std::vector<QByteArray> received() const {
    std::lock_guard lock(mutex);
    return messages;
  }
  QByteArray joined() const {
    QByteArray all;
    for (const QByteArray& message : received()) all += message;
    return all;
  }

 private:
  mutable std::mutex mutex;
  std::vector<QByteArray> messages;
};

QByteArray seededBytes(qsizetype size, unsigned seed) {
  std::mt19937 engine(seed);
  QByteArray bytes(size, Qt::Uninitialized);
  for (char& byte : bytes) byte = static_cast<char>(engine() & 0xff);
  return bytes;
}

class TcpProtocolStreamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    connection = std::make_shared<TCPConnection>("127.0.0.1", 0, capture.console(),
                                                 [this](quint16 port) { listenPort = port; });
    // The relay opens the data side before the pumps start: the first client comes here.
    std::thread opener([this] { opened = connection->StartConnect().has_value(); });
    ASSERT_TRUE(test::waitUntil([this] { return listenPort.load() != 0; }));
    client = smallReceiveBuffer ? LoopbackSocket::connectTcpWithSmallBuffer(listenPort)
                                : LoopbackSocket::connectTcp(listenPort);
    opener.join();
    ASSERT_TRUE(client && opened);
    stream = std::make_unique<ProtocolStream>(connection, scanner.sender(), StatusReporter(),
                                              "127.0.0.1", 6001, context.ProtocolStreamChan,
                                              capture.console(), 50ms);
    stream->Start();
  }
  void TearDown() override {
    // A pump waiting for a client would keep the stream's destructor waiting: give it one.
    std::optional<LoopbackSocket> spare;
    if (capture.countLines("等待客户端连接...") > clientsConnected())
      spare = LoopbackSocket::connectTcp(listenPort);
    stream.reset();
  }
  [[nodiscard]] int clientsConnected() const {
    int count = 0;
    for (const QString& line : capture.out().split('\n'))
      count += line.startsWith("客户端已连接 127.0.0.1:");
    return count;
  }

  bool smallReceiveBuffer = false;
  test::ConsoleCapture capture;
  GlobalContext context;
  ScannerSide scanner;
  std::atomic<quint16> listenPort{0};
  std::atomic<bool> opened{false};
  std::shared_ptr<TCPConnection> connection;
  std::optional<LoopbackSocket> client;
  std::unique_ptr<ProtocolStream> stream;
};

TEST_F(TcpProtocolStreamTest, ScannerMessagesReachTheAppWholeAndInOrder) {
  QByteArray expected;
  std::mt19937 sizes(7);
  for (unsigned i = 0; i < 300; ++i) {
    const QByteArray message = seededBytes(static_cast<qsizetype>(sizes() % 20000), i);
    expected += message;
    context.ProtocolStreamChan.push(message);
  }
  EXPECT_EQ(client->readExactly(expected.size(), test::longWait), expected);
  EXPECT_TRUE(client->readSome(100ms).isEmpty());  // nothing added between messages
}

TEST_F(TcpProtocolStreamTest, AppWritesGoUpInMessagesOfAtMostTheReadLimit) {
  const QByteArray written = seededBytes(25000, 1);
  ASSERT_TRUE(client->sendAll(written));
  ASSERT_TRUE(test::waitUntil([&] { return scanner.joined().size() == written.size(); }));
  EXPECT_EQ(scanner.joined(), written);
  const auto messages = scanner.received();
  EXPECT_GE(messages.size(), 3u);
  for (const QByteArray& message : messages) {
    EXPECT_FALSE(message.isEmpty());
    EXPECT_LE(message.size(), Connection::readLimit);
  }
  EXPECT_EQ(capture.countLines("."), static_cast<int>(messages.size()));
}

TEST_F(TcpProtocolStreamTest, AReconnectingAppGetsNothingFromTheGap) {
  context.ProtocolStreamChan.push("before");
  ASSERT_EQ(client->readExactly(6, test::shortWait), "before");
  client->close();
  ASSERT_TRUE(test::waitUntil([&] { return capture.countLines("等待客户端连接...") == 2; }));
  context.ProtocolStreamChan.push("in the gap");
  ASSERT_TRUE(test::waitUntil([&] { return context.ProtocolStreamChan.size() == 0; }));

  client = LoopbackSocket::connectTcp(listenPort);
  ASSERT_TRUE(client);
  ASSERT_TRUE(test::waitUntil([&] { return clientsConnected() == 2; }));
  context.ProtocolStreamChan.push("after");
  EXPECT_EQ(client->readExactly(5, test::shortWait), "after");
  EXPECT_TRUE(client->readSome(100ms).isEmpty());
  EXPECT_TRUE(scanner.received().empty());  // end of file is not a message
}

TEST_F(TcpProtocolStreamTest, ASecondClientIsClosedAtOnceAndNeverServedLater) {
  auto second = LoopbackSocket::connectTcp(listenPort);
  ASSERT_TRUE(second);
  EXPECT_EQ(second->readUntilClosed(test::shortWait), QByteArray());
  context.ProtocolStreamChan.push("only for the first");
  EXPECT_EQ(client->readExactly(18, test::shortWait), "only for the first");

  // Once the first has gone, the side waits for a new client; the second is not it.
  client->close();
  ASSERT_TRUE(test::waitUntil([&] { return capture.countLines("等待客户端连接...") == 2; }));
  auto third = LoopbackSocket::connectTcp(listenPort);
  ASSERT_TRUE(third);
  ASSERT_TRUE(test::waitUntil([&] { return clientsConnected() == 2; }));
  context.ProtocolStreamChan.push("for the third");
  EXPECT_EQ(third->readExactly(13, test::shortWait), "for the third");
  EXPECT_EQ(second->readSome(100ms), QByteArray());
}

// The app stops reading: its socket fills, then the queue fills to its capacity and the
// scanner's side waits; once the app reads again every byte arrives, in order.
class StalledAppProtocolStreamTest : public TcpProtocolStreamTest {
 protected:
  StalledAppProtocolStreamTest() { smallReceiveBuffer = true; }
};

TEST_F(StalledAppProtocolStreamTest, AFullQueueHoldsTheScannerBackAndLosesNothing) {
  const qsizetype capacity = static_cast<qsizetype>(GlobalContext::queueCapacity);
  constexpr qsizetype messageSize = 64;
  // Four times what Linux lets a socket's send buffer grow to, so the queue must fill.
  constexpr qsizetype socketSlack = (16 << 20) / messageSize;
  const qsizetype total = capacity + socketSlack;
  QByteArray expected;
  expected.reserve(total * messageSize);
  std::vector<QByteArray> messages;
  messages.reserve(static_cast<std::size_t>(total));
  for (qsizetype i = 0; i < total; ++i) {
    // Each message names its place, so a lost or swapped one shows.
    const QByteArray number = QByteArray::number(i).rightJustified(16, '0');
    messages.push_back(number.repeated(messageSize / number.size()));
    expected += messages.back();
  }
  std::atomic<qsizetype> delivered{0};
  std::jthread scannerSide([&](const std::stop_token& stop) {
    for (const QByteArray& message : messages) {
      if (!context.ProtocolStreamChan.push(message, stop)) return;
      ++delivered;
    }
  });

  ASSERT_TRUE(test::waitUntil(
      [&] { return context.ProtocolStreamChan.size() == static_cast<std::size_t>(capacity); },
      test::longWait));
  // Held back, not dropped and not queued beyond the capacity. The sending side may still
  // take one message whenever the kernel frees a little room, so the queue can stand one short.
  EXPECT_FALSE(test::waitUntil([&] { return delivered.load() == total; }, 300ms));
  EXPECT_LE(context.ProtocolStreamChan.size(), static_cast<std::size_t>(capacity));

  const QByteArray received = client->readExactly(expected.size(), test::longWait);
  EXPECT_EQ(received.size(), expected.size());
  EXPECT_TRUE(received == expected);
  EXPECT_EQ(delivered.load(), total);
}

TEST(UdpProtocolStreamTest, DatagramsGoBothWaysAndLongOnesAreCut) {
  test::ConsoleCapture capture;
  GlobalContext context;
  ScannerSide scanner;
  std::atomic<quint16> boundPort{0};
  auto connection =
      std::make_shared<UDPConnection>("127.0.0.1", 0, [&](quint16 port) { boundPort = port; });
  ASSERT_TRUE(connection->StartConnect());
  ASSERT_NE(boundPort.load(), 0);
  auto destination = LoopbackSocket::bindUdp();
  ASSERT_TRUE(destination);
  ProtocolStream stream(connection, scanner.sender(), StatusReporter(), "127.0.0.1",
                        destination->localPort(), context.ProtocolStreamChan, capture.console(),
                        50ms);
  stream.Start();

  context.ProtocolStreamChan.push("to the app");
  EXPECT_EQ(destination->readSome(test::shortWait), "to the app");

  // The app's first datagram makes its source port the only one served.
  auto app = LoopbackSocket::bindUdp();
  auto other = LoopbackSocket::bindUdp();
  ASSERT_TRUE(app && other);
  const QByteArray longDatagram = seededBytes(12000, 3);
  ASSERT_TRUE(app->sendTo(longDatagram, boundPort));
  ASSERT_TRUE(test::waitUntil([&] { return scanner.received().size() == 1; }));
  ASSERT_TRUE(other->sendTo("from another port", boundPort));
  ASSERT_TRUE(app->sendTo("from the app", boundPort));
  ASSERT_TRUE(test::waitUntil([&] { return scanner.received().size() == 2; }));
  const auto messages = scanner.received();
  EXPECT_EQ(messages[0], longDatagram.left(Connection::readLimit));
  EXPECT_EQ(messages[1], "from the app");
}

// A datagram of another user's process is dropped and does not become the app's port.
TEST(UdpProtocolStreamTest, AnotherUsersDatagramIsDroppedAndTheOwnUsersIsServed) {
  // The other user's process is started with setpriv, which only root may do.
  if (::geteuid() != 0) GTEST_SKIP() << "a process of another user needs root";
  test::ConsoleCapture capture;
  GlobalContext context;
  ScannerSide scanner;
  std::atomic<quint16> boundPort{0};
  auto connection =
      std::make_shared<UDPConnection>("127.0.0.1", 0, [&](quint16 port) { boundPort = port; });
  ASSERT_TRUE(connection->StartConnect());
  ProtocolStream stream(connection, scanner.sender(), StatusReporter(), "127.0.0.1", 9,
                        context.ProtocolStreamChan, capture.console(), 50ms);
  stream.Start();

  // Its socket stays open until the end, so the kernel still lists whose it is.
  QProcess other;
  other.start("setpriv",
              {"--reuid=65534", "--regid=65534", "--clear-groups", "/usr/bin/python3", "-c",
               "import socket, sys\n"
               "s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)\n"
               "s.sendto(b'from another user', ('127.0.0.1', int(sys.argv[1])))\n"
               "print('sent', flush=True)\n"
               "sys.stdin.read()\n",
               QString::number(boundPort)});
  ASSERT_TRUE(other.waitForStarted(5000));
  ASSERT_TRUE(test::waitUntil([&] {
    other.waitForReadyRead(50);
    return other.peek(4) == "sent";
  })) << other.readAllStandardError().toStdString();
  auto app = LoopbackSocket::bindUdp();
  ASSERT_TRUE(app);
  ASSERT_TRUE(app->sendTo("from the app", boundPort));
  ASSERT_TRUE(test::waitUntil([&] { return !scanner.received().empty(); }));
  other.closeWriteChannel();
  other.waitForFinished(5000);
  EXPECT_EQ(scanner.received(), std::vector<QByteArray>{"from the app"});
}

}  // namespace
}  // namespace streamhop
