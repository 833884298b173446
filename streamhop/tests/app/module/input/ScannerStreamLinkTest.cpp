// The scanner link against the aiortc peer over a local mosquitto. Runs inside a network
// namespace of its own (tests/support/in-netns): ICE uses the namespace's test addresses.
#include "app/module/input/ScannerStreamLink.h"

#include <dirent.h>
#include <signal.h>
#include <unistd.h>

#include <future>
#include <mutex>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QUdpSocket>

#include <gtest/gtest.h>

#include "BuildPath.h"
#include "app/module/server/GstHandles.h"
#include "support/ConsoleCapture.h"
#include "support/LoopbackSocket.h"
#include "support/MosquittoBroker.h"
#include "support/ScannerPeer.h"
#include "support/Waits.h"

namespace streamhop {
namespace {

using namespace std::chrono_literals;

struct Report {
  QString level;
  int code = 0;
  QString text;
  LinkStatus statusBefore = LinkStatus::NotConnected;
};

// Collects the link's reports for a test to check later. Reports may arrive on the link's threads
// while the test thread polls, so the list is touched only under the mutex. The reporter holds a
// bare this, so this object must outlive the link it is given to.
class Reports {
 public:
  explicit Reports(GlobalContext& context) : context(context) {}
  StatusReporter reporter() {
    return [this](const QString& level, int code, const QString& text) {
      std::lock_guard lock(mutex);
      // The status is sampled at the moment of the report, because the link may have moved it on
      // by the time the test looks.
      all.push_back({level, code, text, context.ConnectStatus.load()});
    };
  }
  // Returns a copy, so callers can loop over it without holding the lock and without seeing it
  // grow.
  std::vector<Report> reports() const {
    std::lock_guard lock(mutex);
    return all;
  }
  int count(int code) const {
    int n = 0;
    // The comparison adds 1 for a match and 0 otherwise.
    for (const Report& report : reports()) n += report.code == code;
    return n;
  }
  std::vector<int> codes() const {
    std::vector<int> list;
    for (const Report& report : reports()) list.push_back(report.code);
    return list;
  }

 private:
  GlobalContext& context;
  mutable std::mutex mutex;
  std::vector<Report> all;
};

// Counts the entries of the process's descriptor folder. The total includes "." and ".." and the
// descriptor opened for the listing itself, so it is a few too high by a constant amount: compare
// two results with each other, not with an absolute number. It is 0 if the folder can't be opened.
int openDescriptors() {
  int count = 0;
  if (DIR* folder = ::opendir("/proc/self/fd")) {
    while (::readdir(folder)) ++count;
    ::closedir(folder);
  }
  return count;
}

// Lower-case hex, the form in which the peer prints its own digests, so the two can be compared as
// text.
QString md5(const QByteArray& bytes) {
  return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}

class ScannerStreamLinkTest : public ::testing::Test {
 protected:
  // The derived fixtures inherit this, so each suite starts a broker of its own and drops it at
  // the end, while the tests within a suite share one.
  static void SetUpTestSuite() {
    broker = std::make_unique<test::MosquittoBroker>();
    ASSERT_TRUE(broker->start());
  }
  static void TearDownTestSuite() { broker.reset(); }

  void SetUp() override {
    ensureGstreamer(capture.mask);
    // A random suffix gives each test its own serial number, code and id, which keeps tests on the
    // shared broker from hearing each other's messages.
    const QString suffix = QString::number(QRandomGenerator::global()->generate(), 16);
    sn = QStringLiteral("SN%1").arg(suffix);
    code = QStringLiteral("Code%1").arg(suffix);
    // Masked before the link exists, so even its first output line goes through the mask.
    capture.mask->add(code);
    config.Mqtt.Broker = broker->url();
    // Short retry waits let a test see several attempts within its time limit. Tests that need
    // other values change config before startLink.
    config.System.waits.linkRetry = 200ms;
    config.System.waits.reconnect = 300ms;
    config.System.waits.peerConnect = 10s;
    link = std::make_shared<ScannerStreamLink>(context, capture.console(),
                                               [suffix] { return QStringLiteral("id-") + suffix; });
  }
  void TearDown() override {
    // Closing comes first because Run may still be retrying, and the wait below relies on it
    // returning. The link is released only after that wait, since the running thread uses it
    // through this fixture.
    link->CloseStream();
    // The future is no longer valid once a test has called get(), and waiting on it then would be
    // undefined.
    if (running.valid()) {
      EXPECT_EQ(running.wait_for(test::longWait), std::future_status::ready);
    }
    link.reset();
    if (HasFailure()) {
      std::cerr << "--- relay ---\n" << capture.out().toStdString() << "\n";
      if (peer) std::cerr << "--- peer ---\n" << peer->log().toStdString() << "\n";
    }
  }

  void startPeer(QStringList arguments = {}) {
    peer = std::make_unique<test::ScannerPeer>(broker->port(), sn, code, arguments);
    ASSERT_TRUE(peer->start()) << peer->log().toStdString();
  }
  // Run blocks until there is a link, so it gets a thread of its own. That thread reads sn, code
  // and config from the fixture, so they must be set before this call and left alone while it
  // runs.
  void startLink() {
    running = std::async(std::launch::async,
                         [this] { return link->Run(sn, code, reports.reporter(), config); });
  }
  // Run having returned is what counts as up; its result stays in the future for get(). Call this
  // before get(), because afterwards the future has no state to wait on. False means the time ran
  // out.
  [[nodiscard]] bool linkIsUp() {
    return test::waitUntil([this] { return running.wait_for(0s) == std::future_status::ready; },
                           test::longWait);
  }
  // Drains every message the scanner sent into one byte array, waiting for total bytes.
  QByteArray fromScanner(qsizetype total) {
    // Message borders are lost here. On a time-out the bytes that did arrive are returned, so the
    // caller has to check the size or the digest.
    QByteArray all;
    test::waitUntil(
        [&] {
          while (auto message = context.ProtocolStreamChan.popFor(0ms)) all += *message;
          return all.size() >= total;
        },
        test::longWait);
    return all;
  }

  static inline std::unique_ptr<test::MosquittoBroker> broker;
  test::ConsoleCapture capture;
  GlobalContext context;
  // Declared after context, whose reference it keeps, and before link, which calls it: members are
  // destroyed in reverse order.
  Reports reports{context};
  Config config;
  QString sn;
  QString code;
  std::unique_ptr<test::ScannerPeer> peer;
  std::shared_ptr<ScannerStreamLink> link;
  // Holds the outcome of the latest Run. get() can be called once per startLink and leaves the
  // future empty.
  std::future<SendFunction> running;
};

TEST_F(ScannerStreamLinkTest, OffersOnceCompleteAndCarriesBytesBothWays) {
  startPeer();
  startLink();
  ASSERT_TRUE(linkIsUp()) << capture.out().toStdString();
  const SendFunction send = running.get();
  // The channel is awaited at both ends, the peer's line here and the relay's below, before
  // anything is checked or sent.
  ASSERT_FALSE(peer->waitLine("channel open data").isEmpty());
  ASSERT_TRUE(test::waitUntil([&] { return capture.countLines("data channel connected") == 1; }));

  EXPECT_EQ(peer->countLines("offer answer data host"), 1);  // one offer, candidates inside
  const QString out = capture.out();
  EXPECT_TRUE(out.contains("mqtt client started\n"));
  EXPECT_TRUE(out.contains("\ncandidate 198.18.0."));
  EXPECT_TRUE(
      out.contains("Peer Connection State has changed: connected\npeer connection connected"));
  EXPECT_TRUE(out.contains("ICE Connection State has changed: connected"));
  EXPECT_FALSE(out.contains(code));
  EXPECT_EQ(context.ConnectStatus.load(), LinkStatus::NotConnected);  // Run's caller sets it

  // 40 messages of 3000 bytes make the 120000 bytes awaited below. The peer's "sent" line carries
  // the count, the total and the digest, so equality shows that nothing was lost, changed or
  // reordered.
  peer->command("send 40 3000 9");
  const QString sent = peer->waitLine("sent 40");
  ASSERT_FALSE(sent.isEmpty());
  const QByteArray received = fromScanner(120000);
  EXPECT_EQ(received.size(), 120000);
  EXPECT_EQ("sent 40 120000 " + md5(received), sent);

  const QByteArray upstream = QByteArray(10240, 'u');
  ASSERT_TRUE(send(upstream));
  // The 10240 bytes of the single send must show up at the peer as one message of that size.
  EXPECT_EQ(peer->waitLine("recv"), QStringLiteral("recv 10240 ") + md5(upstream));
  // A link that comes up at the first try and stays up reports nothing.
  EXPECT_TRUE(reports.reports().empty());
}

TEST_F(ScannerStreamLinkTest, ALostLinkIsRebuiltOnceAndSendsGoOverTheNewChannel) {
  startPeer();
  startLink();
  ASSERT_TRUE(linkIsUp());
  const SendFunction send = running.get();
  // Run leaves the status to its caller, so the test plays that part. The link itself then has to
  // move it to Reconnecting and back to Connected.
  context.ConnectStatus = LinkStatus::Connected;
  ASSERT_FALSE(peer->waitLine("channel open").isEmpty());

  peer->command("drop");
  ASSERT_TRUE(test::waitUntil([&] { return reports.count(5) == 1; }, test::longWait));
  // The exact list also proves that the rebuild ran once. Entry 1 is the code 3 report, by which
  // time the status must already be Reconnecting.
  EXPECT_EQ(reports.codes(), (std::vector<int>{2, 3, 5}));
  EXPECT_EQ(reports.reports()[1].statusBefore, LinkStatus::Reconnecting);
  EXPECT_EQ(context.ConnectStatus.load(), LinkStatus::Connected);
  EXPECT_TRUE(capture.out().contains("连接状态变更为: disconnected"));
  // One offer for the first link and one for the rebuilt one.
  EXPECT_EQ(peer->countLines("offer answer"), 2);

  // The 2 asks for the second such line, as the first link's line is already in the peer's log.
  ASSERT_FALSE(peer->waitLine("channel open", 2).isEmpty());
  ASSERT_TRUE(test::waitUntil([&] { return capture.countLines("data channel connected") == 2; }));
  // This is the function taken before the drop: callers keep it across a rebuild and it must reach
  // the new channel.
  ASSERT_TRUE(send("after the drop"));
  EXPECT_EQ(peer->waitLine("recv"), "recv 14 " + md5("after the drop"));
}

struct AnswerFault {
  // Becomes the end of the test's name, where googletest accepts only letters, digits and
  // underscores.
  const char* name;
  // Handed to the peer as its --mode.
  const char* mode;
  const char* text;  // in the code-1 report
};

class ScannerStreamLinkFaultTest : public ScannerStreamLinkTest,
                                   public ::testing::WithParamInterface<AnswerFault> {};

TEST_P(ScannerStreamLinkFaultTest, AFaultyAnswerIsRetriedWithoutLeakingConnections) {
  startPeer({"--mode", GetParam().mode});
  startLink();
  ASSERT_TRUE(test::waitUntil([&] { return reports.count(1) >= 1; }, test::longWait));
  // Taken after the first failure, when whatever the process opens once and keeps is already
  // counted. Three more failures may add 2 at most, so a leak of one descriptor per attempt fails:
  // from a baseline of 40 it would reach 43, over the limit of 42.
  const int baseline = openDescriptors();
  ASSERT_TRUE(test::waitUntil([&] { return reports.count(1) >= 4; }, test::longWait));
  EXPECT_LE(openDescriptors(), baseline + 2);
  for (const Report& report : reports.reports()) {
    EXPECT_EQ(report.level, "error");
    EXPECT_TRUE(report.text.contains(GetParam().text)) << report.text.toStdString();
  }

  // The same Run is still retrying, so once the peer answers properly it has to succeed without a
  // restart.
  peer->command("mode answer");
  ASSERT_TRUE(linkIsUp());
}

INSTANTIATE_TEST_SUITE_P(Answers, ScannerStreamLinkFaultTest,
                         ::testing::Values(AnswerFault{"ErrorText", "error", "scanner busy"},
                                           AnswerFault{"SdpNotText", "notext", "not text"},
                                           AnswerFault{"InvalidSdp", "badsdp", "SDP"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ScannerStreamLinkTest, AnAnswerWhoseIceNeverConnectsTimesOut) {
  // Replaces the fixture's 10 seconds, so that two time-outs pass quickly.
  config.System.waits.peerConnect = 1500ms;
  startPeer({"--mode", "noice"});
  startLink();
  ASSERT_TRUE(test::waitUntil([&] { return reports.count(1) >= 2; }, test::longWait));
  // The spelling matters: "timedout" is the text when an answer came but no connection followed,
  // "timeout" the one when no answer came at all.
  for (const Report& report : reports.reports()) EXPECT_EQ(report.text, "response is timedout");
}

TEST_F(ScannerStreamLinkTest, AScannerThatNeverAnswersIsAskedAgainAfterEachTimeout) {
  startPeer({"--mode", "silent"});
  startLink();
  ASSERT_TRUE(test::waitUntil([&] { return reports.count(1) >= 2; }, test::longWait));
  for (const Report& report : reports.reports()) EXPECT_EQ(report.text, "response is timeout");
  EXPECT_EQ(peer->countLines("offer silent"), 2);
}

TEST_F(ScannerStreamLinkTest, AfterCloseStreamNothingIsRebuilt) {
  startPeer();
  startLink();
  ASSERT_TRUE(linkIsUp());
  const SendFunction send = running.get();
  ASSERT_FALSE(peer->waitLine("channel open").isEmpty());
  link->CloseStream();
  // The send function outlives the link's connection and has to refuse with false after the close.
  EXPECT_FALSE(send("after the close"));
  // A reconnection would offer again within the reconnect wait; give it several.
  EXPECT_FALSE(test::waitUntil([&] { return peer->countLines("offer") > 1; }, 1500ms));
  // A close that was asked for is not a lost link, so no report may come of it.
  EXPECT_TRUE(reports.reports().empty());
}

TEST_F(ScannerStreamLinkTest, AFullQueueHoldsUpNeitherACloseNorTheNextLink) {
  startPeer();
  startLink();
  ASSERT_TRUE(linkIsUp());
  // The send function is not needed here, but get() must be called to empty the future before the
  // second startLink stores a new one.
  running.get();
  ASSERT_FALSE(peer->waitLine("channel open").isEmpty());
  // An app that never reads: the queue is full and the next message's delivery waits
  // inside webrtcbin's thread.
  while (context.ProtocolStreamChan.size() < GlobalContext::queueCapacity)
    context.ProtocolStreamChan.push("x");
  peer->command("send 3 100 5");
  ASSERT_FALSE(peer->waitLine("sent 3").isEmpty());
  // The wait is meant to fail: for half a second the queue must not grow past its capacity, which
  // shows that delivery blocks instead of adding to it.
  EXPECT_FALSE(test::waitUntil(
      [&] { return context.ProtocolStreamChan.size() > GlobalContext::queueCapacity; }, 500ms));

  auto closing = std::async(std::launch::async, [this] { link->CloseStream(); });
  ASSERT_EQ(closing.wait_for(test::longWait), std::future_status::ready)
      << "the close waits for the delivery";
  // The same link object is run again, and the test still takes nothing from the queue. Sending
  // towards the scanner must work regardless.
  startLink();
  ASSERT_TRUE(linkIsUp());
  const SendFunction send = running.get();
  ASSERT_FALSE(peer->waitLine("channel open", 2).isEmpty());
  ASSERT_TRUE(send("after the close"));
  EXPECT_EQ(peer->waitLine("recv"), "recv 15 " + md5("after the close"));
}

TEST_F(ScannerStreamLinkTest, AVideoTrackIsReadAndDropped) {
  startPeer({"--video"});
  startLink();
  ASSERT_TRUE(linkIsUp());
  // The awaited text says that a video frame was received and gives its sequence number; the one
  // checked below says that a video track was received.
  ASSERT_TRUE(test::waitUntil([&] { return capture.out().contains("接收到视频帧，序列号:"); },
                              test::longWait));
  EXPECT_TRUE(capture.out().contains("接收到视频轨道\n"));
  // Frames must not end up in the queue that carries the protocol bytes to the app.
  EXPECT_EQ(context.ProtocolStreamChan.size(), 0u);
}

// coturn on 127.0.0.1 as STUN and TURN with the given user, for one test.
class Coturn {
 public:
  explicit Coturn(quint16 port) : port(port) {}
  // Asks the server to end, kills it if it has not done so in time, and waits again so that the
  // QProcess is not destroyed with a live child.
  ~Coturn() {
    process.terminate();
    if (!process.waitForFinished(veyrun_test::scaledMs(3000))) process.kill();
    process.waitForFinished(veyrun_test::scaledMs(3000));
  }
  bool start() {
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start("turnserver",
                  {"-n", "--listening-ip=127.0.0.1", "--relay-ip=127.0.0.1",
                   QStringLiteral("--listening-port=%1").arg(port), "--lt-cred-mech",
                   "--user=orvel:plixworbe", "--realm=streamhop.test", "--no-cli", "--no-tls",
                   "--no-dtls", "--allow-loopback-peers", "--log-file=stdout",
                   QStringLiteral("--pidfile=%1").arg(folder.filePath("turn.pid"))});
    // A started process may not listen yet, so its output is polled for one of two lines that show
    // it is ready. The text is gathered in output because readAll hands out each byte once.
    return process.waitForStarted(veyrun_test::scaledMs(5000)) &&
           test::waitUntil(
               [this] {
                 output += process.readAll();
                 return output.contains("listener opened on") ||
                        output.contains("Total General servers");
               },
               test::longWait);
  }
  QByteArray log() { return output + process.readAll(); }

 private:
  const quint16 port;
  QTemporaryDir folder;
  QProcess process;
  QByteArray output;
};

struct TurnCase {
  const char* name;
  const char* password;
  // Whether the offer is expected to contain a relay candidate.
  bool relayCandidate;
};

class ScannerStreamLinkTurnTest : public ScannerStreamLinkTest,
                                  public ::testing::WithParamInterface<TurnCase> {};

TEST_P(ScannerStreamLinkTurnTest, TheOfferCarriesARelayCandidateOnlyWithTheRightPassword) {
  const quint16 turnPort = test::freeLoopbackPort();
  Coturn turn(turnPort);
  ASSERT_TRUE(turn.start()) << turn.log().toStdString();
  const QString url = QStringLiteral("127.0.0.1:%1").arg(turnPort);
  // User and address are the same in both cases, so the password alone decides the outcome.
  config.ICEServers = {{url, "orvel", GetParam().password}};
  capture.mask->add(GetParam().password);
  startPeer();
  startLink();
  // The link comes up with the wrong password too, since the host candidates are enough to
  // connect. Only the offer's candidates tell the cases apart.
  ASSERT_TRUE(linkIsUp()) << turn.log().toStdString();
  const QString offer = peer->waitLine("offer answer data");
  EXPECT_EQ(offer.contains("relay"), GetParam().relayCandidate) << offer.toStdString();
  EXPECT_TRUE(offer.contains("host"));
  EXPECT_FALSE(capture.out().contains(GetParam().password));
}

INSTANTIATE_TEST_SUITE_P(Passwords, ScannerStreamLinkTurnTest,
                         ::testing::Values(TurnCase{"Right", "plixworbe", true},
                                           TurnCase{"Wrong", "wr0ngpass", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The built relay in command mode, as the app starts it, against the peer.
class StreamhopLinkProcessTest : public ScannerStreamLinkTest {
 protected:
  // Gives the relay a folder of its own as home and working directory, with a deployment file
  // naming the test's broker and the same waits as the fixture, in milliseconds. Environment and
  // folder must be set before start, since they apply to the process being started.
  void startRelay(const QStringList& localOptions) {
    QFile deployment(work.filePath("deploy.yaml"));
    ASSERT_TRUE(deployment.open(QIODevice::WriteOnly));
    deployment.write(
        QStringLiteral("mqtt:\n  broker: \"%1\"\niceServers: []\n"
                       "waits:\n  linkRetry: 200\n  reconnect: 300\n  peerConnect: 10000\n")
            .arg(broker->url())
            .toUtf8());
    deployment.close();
    QFile configFile(work.filePath("config.yaml"));
    ASSERT_TRUE(configFile.open(QIODevice::WriteOnly));
    configFile.close();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("STREAMHOP_DEPLOYMENT", deployment.fileName());
    environment.insert("HOME", work.path());
    relayProcess.setProcessEnvironment(environment);
    relayProcess.setWorkingDirectory(work.path());
    relayProcess.start(STREAMHOP_EXE, QStringList{"-sn=" + sn, "-secret=" + code} + localOptions);
    ASSERT_TRUE(relayProcess.waitForStarted(veyrun_test::scaledMs(5000)));
  }
  // The relay goes first, while the broker and peer are still there. Killing one that has already
  // ended does no harm.
  void TearDown() override {
    relayProcess.kill();
    relayProcess.waitForFinished(veyrun_test::scaledMs(5000));
    ScannerStreamLinkTest::TearDown();
  }

  // The relay said the app's connection came in.
  bool appConnected() {
    // Output is added to out, not just searched, because a read removes it from the process. A
    // line that dataPort happened to read is therefore still found here, and the other way round.
    return test::waitUntil([&] {
      out += relayProcess.readAllStandardOutput();
      return out.contains("客户端已连接");
    });
  }
  // The port the relay printed for the app, once its data side listens; 0 on time-out.
  quint16 dataPort() {
    quint16 port = 0;
    test::waitUntil(
        [&] {
          out += relayProcess.readAllStandardOutput();
          const QByteArray key = "\nprotocol_local_port=";
          // The key starts with a line break and the closing one is searched from at + 1, so a
          // half-arrived line is not parsed. With "\nprotocol_local_port=40123\n" at position 0,
          // the key is 21 characters, the end is at 26, and 26 - 0 - 21 leaves the 5 digits.
          const qsizetype at = out.indexOf(key);
          const qsizetype end = at < 0 ? -1 : out.indexOf('\n', at + 1);
          if (end < 0) return false;
          port = static_cast<quint16>(out.mid(at + key.size(), end - at - key.size()).toUInt());
          return true;
        },
        test::longWait);
    return port;
  }
  // Reads the log files afresh on each call, so it can be polled while the relay is writing. It is
  // empty until the folder exists.
  QString logText() const {
    QString text;
    const QDir folder(work.filePath("log/log"));
    for (const QString& name : folder.entryList(QDir::Files)) {
      QFile file(folder.filePath(name));
      if (file.open(QIODevice::ReadOnly)) text += QString::fromUtf8(file.readAll());
    }
    return text;
  }

  QTemporaryDir work;
  QProcess relayProcess;
  QByteArray out;
};

TEST_F(StreamhopLinkProcessTest, WithoutADataConnectionTypeItEndsOnceTheLinkIsMade) {
  startPeer();
  startRelay({});
  ASSERT_TRUE(relayProcess.waitForFinished(veyrun_test::scaledMs(30000)));
  EXPECT_EQ(relayProcess.exitCode(), 1);
  EXPECT_FALSE(peer->waitLine("offer answer").isEmpty());  // the link was made first
  EXPECT_TRUE(relayProcess.readAllStandardError().contains("connect type error"));
}

TEST_F(StreamhopLinkProcessTest, TheDataPortLineSurvivesACodeThatIsPartOfIt) {
  code = "port";  // masked everywhere else
  startPeer();
  // Port 0 leaves the choice to the system, so the printed line is the only way to learn the port.
  // Masking the code inside it would make the key unfindable and dataPort would return 0.
  startRelay({"-protocol_connection_type=tcp", "-protocol_local_port=0"});
  const quint16 port = dataPort();
  ASSERT_NE(port, 0) << out.toStdString();
  EXPECT_TRUE(test::LoopbackSocket::connectTcp(port).has_value());
}

// The video side's port held by another program: told on the output beside the port line,
// logged as an error, and tried again until the port is free.
TEST_F(StreamhopLinkProcessTest, ABusyLocalPortIsToldAndTriedAgain) {
  // Port 0 picks a free UDP port and DontShareAddress keeps others from binding it too. It stays
  // taken until the reset below.
  auto taken = std::make_unique<QUdpSocket>();
  ASSERT_TRUE(taken->bind(QHostAddress::LocalHost, 0, QAbstractSocket::DontShareAddress));
  startPeer();
  startRelay({"-protocol_connection_type=tcp", "-protocol_local_port=0",
              "-video_local_port=" + QString::number(taken->localPort())});
  ASSERT_TRUE(test::waitUntil(
      [&] {
        out += relayProcess.readAllStandardOutput();
        return out.contains("\nlink_trouble=local_port_busy\n");
      },
      test::longWait))
      << out.toStdString();
  EXPECT_TRUE(logText().contains(R"("level":"error")")) << logText().toStdString();
  // While the video port is busy the data port must not be announced, or an app would connect to a
  // relay that is only half ready.
  EXPECT_EQ(out.count("protocol_local_port="), 0);
  taken.reset();
  EXPECT_NE(dataPort(), 0) << out.toStdString();
  EXPECT_TRUE(out.contains("\nlink_trouble=none\n")) << out.toStdString();
}

TEST_F(StreamhopLinkProcessTest, TheProgramRelaysThePeersBytesAndRebuildsTheLink) {
  startPeer();
  startRelay({"-protocol_connection_type=tcp", "-protocol_local_port=0"});
  const quint16 port = dataPort();
  ASSERT_NE(port, 0) << out.toStdString();
  auto app = test::LoopbackSocket::connectTcp(port);
  ASSERT_TRUE(app);
  ASSERT_FALSE(peer->waitLine("channel open").isEmpty());
  ASSERT_TRUE(appConnected());

  peer->command("send 50 4000 3");
  const QString sent = peer->waitLine("sent 50");
  EXPECT_EQ("sent 50 200000 " + md5(app->readExactly(200000, test::longWait)), sent);

  // The pair the relay logs as selected is the one the peer sends on.
  peer->command("pair");
  // The line is the word "pair", then the peer's address and port, then those of the relay. The
  // relay sees it mirrored: fields 1 and 2 are its remote side, 3 and 4 its local one.
  const QStringList pair = peer->waitLine("pair").split(' ');
  ASSERT_EQ(pair.size(), 5) << pair.join(' ').toStdString();
  QJsonObject selected;
  // Lines that are not JSON, or have no such array, give an empty one and are skipped. If several
  // pairs were logged, the last one counts.
  for (const QString& line : logText().split('\n')) {
    const QJsonArray data = QJsonDocument::fromJson(line.toUtf8()).object().value("data").toArray();
    if (data.size() == 2 && data[0].toString() == "Selected Candidate：")
      selected = data[1].toObject();
  }
  const QJsonObject local = selected.value("local").toObject();
  const QJsonObject remote = selected.value("remote").toObject();
  EXPECT_EQ(remote.value("address").toString(), pair[1]) << logText().toStdString();
  EXPECT_EQ(remote.value("port").toInt(), pair[2].toInt());
  EXPECT_EQ(local.value("address").toString(), pair[3]);
  EXPECT_EQ(local.value("port").toInt(), pair[4].toInt());

  peer->command("drop");
  ASSERT_TRUE(test::waitUntil([&] { return logText().contains("设备重连成功"); }, test::longWait))
      << logText().toStdString();
  // One copy serves the order checks and the final search for the code. The messages must come in
  // the order stream broken, reconnecting, reconnected.
  const QString log = logText();
  EXPECT_LT(log.indexOf("设备视频流断开"), log.indexOf("设备正在进行重连"));
  EXPECT_LT(log.indexOf("设备正在进行重连"), log.indexOf("设备重连成功"));
  ASSERT_FALSE(peer->waitLine("channel open", 2).isEmpty());
  peer->command("send 10 1000 4");
  const QString again = peer->waitLine("sent 10");
  // The app has not reconnected: its first socket must stay open through the rebuild and go on
  // with the new bytes.
  EXPECT_EQ("sent 10 10000 " + md5(app->readExactly(10000, test::longWait)), again);

  // The relay is stopped before the last reads, so the search for the code covers all that it
  // printed.
  relayProcess.kill();
  relayProcess.waitForFinished(veyrun_test::scaledMs(5000));
  out += relayProcess.readAllStandardOutput();
  EXPECT_FALSE(out.contains(code.toUtf8()));
  EXPECT_FALSE(relayProcess.readAllStandardError().contains(code.toUtf8()));
  EXPECT_FALSE(log.contains(code));
}

// The broker's log lines about the relay's client of this test's scanner.
QStringList relayClientLines(const QString& brokerLog, const QString& sn) {
  QStringList lines;
  for (const QString& line : brokerLog.split('\n')) {
    // The broker's log is shared by the suite, so lines are picked by the serial number. The
    // underscores on both sides keep a number that is merely part of a longer one from matching.
    if (line.contains("module5g_client_") && line.contains("_" + sn + "_")) lines << line;
  }
  return lines;
}

// Ended by the terminate signal while its link and the app's connection are up, the relay
// stops in order and soon: the app's side is closed, the broker is told goodbye (not left to
// find the socket gone), and it exits with status 0 after its last words.
TEST_F(StreamhopLinkProcessTest, ATerminateSignalEndsTheRunInOrder) {
  startPeer();
  startRelay({"-protocol_connection_type=tcp", "-protocol_local_port=0"});
  const quint16 port = dataPort();
  ASSERT_NE(port, 0) << out.toStdString();
  auto app = test::LoopbackSocket::connectTcp(port);
  ASSERT_TRUE(app);
  ASSERT_FALSE(peer->waitLine("channel open").isEmpty());
  ASSERT_TRUE(appConnected());

  ASSERT_EQ(::kill(static_cast<pid_t>(relayProcess.processId()), SIGTERM), 0);
  ASSERT_TRUE(relayProcess.waitForFinished(static_cast<int>(test::shortWait.count())));
  EXPECT_EQ(relayProcess.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(relayProcess.exitCode(), 0);
  const QString err = QString::fromUtf8(relayProcess.readAllStandardError());
  const qsizetype stopping = err.indexOf("caught signal, stopping...");
  EXPECT_GE(stopping, 0) << err.toStdString();
  // indexOf gives -1 for a missing text, so being greater than stopping proves both that
  // "finished" is there and that it came later.
  EXPECT_GT(err.indexOf("finished"), stopping) << err.toStdString();
  // A value comes back only if the relay closed the connection within the wait.
  EXPECT_TRUE(app->readUntilClosed(test::shortWait).has_value());
  // mosquitto logs "disconnected." for a DISCONNECT, "closed its connection." without one.
  ASSERT_TRUE(test::waitUntil([&] {
    return relayClientLines(broker->log(), sn).filter(" disconnected.").size() == 1;
  })) << relayClientLines(broker->log(), sn).join('\n').toStdString();
  EXPECT_TRUE(relayClientLines(broker->log(), sn).filter("closed its connection").isEmpty());
}

// Another user's process on this host finds the data port in /proc/net/tcp: it is closed
// without a byte, and the relay's own user is served the stream after it.
TEST_F(StreamhopLinkProcessTest, TheDataSideServesOnlyAClientOfTheRelaysOwnUser) {
  // The other user's process is started with setpriv, which only root may do.
  if (::geteuid() != 0) GTEST_SKIP() << "a process of another user needs root";
  startPeer();
  startRelay({"-protocol_connection_type=tcp", "-protocol_local_port=0"});
  const quint16 port = dataPort();
  ASSERT_NE(port, 0) << out.toStdString();
  ASSERT_FALSE(peer->waitLine("channel open").isEmpty());

  QProcess other;
  // The script prints "closed" with the number of bytes its first read got, 0 meaning the end of
  // the stream, or "served" if the connection is still open and silent after 8 seconds. The 20
  // seconds allowed below leave room for that.
  other.start("setpriv",
              {"--reuid=65534", "--regid=65534", "--clear-groups", "/usr/bin/python3", "-c",
               "import socket, sys\n"
               "s = socket.create_connection(('127.0.0.1', int(sys.argv[1])))\n"
               "s.settimeout(8)\n"
               "try:\n"
               "    print('closed', len(s.recv(65536)))\n"
               "except socket.timeout:\n"
               "    print('served')\n",
               QString::number(port)});
  ASSERT_TRUE(other.waitForStarted(5000));
  ASSERT_TRUE(other.waitForFinished(20000));
  EXPECT_EQ(other.readAllStandardOutput().trimmed(), "closed 0")
      << other.readAllStandardError().toStdString();

  // Connecting after the refusal shows that turning one client away does not use up the data port.
  auto app = test::LoopbackSocket::connectTcp(port);
  ASSERT_TRUE(app);
  ASSERT_TRUE(appConnected());
  peer->command("send 5 1000 6");
  const QString sent = peer->waitLine("sent 5");
  EXPECT_EQ("sent 5 5000 " + md5(app->readExactly(5000, test::longWait)), sent);
  EXPECT_TRUE(logText().contains("local client refused, not of this user"))
      << logText().toStdString();
}

}  // namespace
}  // namespace streamhop
