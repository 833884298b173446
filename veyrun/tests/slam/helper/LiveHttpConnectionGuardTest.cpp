/*
 * Drives a live-data HTTP server with oversized, slow and silent clients and checks that it
 * refuses or closes them while ordinary clouds still get through. A test first calls start() with
 * its limits, which builds the manager and connects it to the dispatch; the request helpers need
 * that manager. Abusive traffic comes from a Python script in its own process, whose one-line
 * report becomes a HostileRun, while curl and raw sockets send ordinary and borderline requests.
 * The sink keeps payload sizes, so a test can tell which bodies reached the application. The last
 * tests cover how the limits are read from the preferences.
 */
#include "slam/helper/LiveHttpConnectionGuard.h"

#include <optional>
#include <ostream>

#include <QFile>
#include <QProcess>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "BuildPath.h"
#include "app/Preferences.h"
#include "slam/helper/HttpServerManager.h"
#include "slam/helper/LiveHttpDispatch.h"
#include "support/ResidentMemory.h"
#include "support/TestTimeout.h"

namespace veyrun {
namespace {

using namespace std::chrono_literals;
using test::waitUntil;

constexpr qint64 mebibyte = 1 << 20;
// What the app may grow by while a hostile client pushes hundreds of mebibytes at it.
constexpr qint64 flatGrowth = 48 * mebibyte;

// Keeps sizes instead of payloads, so the sink itself adds next to nothing to the memory growth
// being measured. The sizes are those after base64 decoding, and both cloud kinds share one list.
class CountingSink final : public LiveDataSink {
 public:
  void countPackage(const QByteArray&) override { ++packages; }
  void handlePointCloud(const QByteArray& payload) override { clouds << payload.size(); }
  void handleCompressedPointCloud(const QByteArray& payload) override { clouds << payload.size(); }
  void handlePose(const QByteArray&) override {}
  void recordPoint(const QMap<QString, QString>&, const QHostAddress&) override {}
  int packages = 0;
  QList<qsizetype> clouds;
};

// What a misbehaving client saw: the server's first answer line ("-" for none), the
// bytes it got to send, and whether the server closed the connection.
struct HostileRun {
  QString answer;
  qint64 sent = 0;
  bool closed = false;
  qint64 growth = 0;  // resident memory of this process, after minus before
};

// Growth is shown in whole mebibytes, rounded towards zero: 50,000,000 bytes print as 47 MiB.
void PrintTo(const HostileRun& run, std::ostream* out) {
  *out << run.answer.toStdString() << " after " << run.sent << " bytes, "
       << (run.closed ? "closed" : "open") << ", memory +" << run.growth / mebibyte << " MiB";
}

// One server of each live-data port on loopback, answering through the app's dispatch.
class LiveHttpConnectionGuardTest : public ::testing::Test {
 protected:
  // Must come before cloudPort(), curlPost() and runHostile(), since the manager is null until
  // then. The limits go in at construction, which is why the manager is built here and not as a
  // plain member.
  void start(LiveHttpLimits limits) {
    manager = std::make_unique<HttpServerManager>(HttpServerSettings{
        .bindAddress = QHostAddress::LocalHost, .ephemeralPorts = true, .limits = limits});
    manager->setRequestCallback(
        [this](const LiveHttpRequest& request) { return dispatch.answer(request); });
    // A failed ASSERT leaves start() but not the test that called it; cloudPort() then gives 0 and
    // the requests fail.
    ASSERT_TRUE(manager->registerPort(ports.pointCloud).has_value());
  }
  [[nodiscard]] quint16 cloudPort() const {
    return manager->listeningPort(ports.pointCloud).value_or(0);
  }

  HostileRun runHostile(const QString& mode) {
    // Starts measuring before the client runs. The client is a separate process, so its own
    // buffers don't count towards the growth of this one.
    test::ResidentPeak memory;
    QProcess client;
    // Errors of the script go straight to the test's output, which leaves its standard output free
    // for the report parsed below.
    client.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    client.start(QStringLiteral("/usr/bin/python3"),
                 {QString(VEYRUN_HOSTILE_HTTP_CLIENT), mode, QString::number(cloudPort())});
    EXPECT_TRUE(waitUntil([&] { return client.state() == QProcess::NotRunning; }, test::longWait));
    HostileRun run;
    run.growth = memory.growth();
    // The report is three words split by spaces, with underscores standing for the spaces inside
    // the answer. "HTTP/1.1_408_Request_Timeout 3 closed" becomes the answer "HTTP/1.1 408 Request
    // Timeout", 3 bytes sent and closed. The last word still carries the line end, hence the trim.
    QStringList words = QString::fromLatin1(client.readAllStandardOutput()).split(' ');
    // With any other output the run keeps its defaults, an empty answer and not closed, which
    // fails the checks of the callers.
    if (words.size() == 3) {
      run.answer = words[0].replace('_', ' ');
      run.sent = words[1].toLongLong();
      run.closed = words[2].trimmed() == QStringLiteral("closed");
    }
    return run;
  }

  // curl's HTTP status for one POST of `body` to the cloud server.
  QString curlPost(const QByteArray& body, bool chunked) {
    // The body goes through a file because megabytes don't fit on a command line. Closing it
    // flushes the bytes before curl opens it, and truncating drops the body of an earlier call.
    QFile file(folder.filePath(QStringLiteral("body")));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(body);
    file.close();
    // The page goes to /dev/null and -w prints the status code, so the code is all that standard
    // output holds. An empty Expect: header stops curl from waiting for a 100 Continue before it
    // sends a large body, and --data-binary sends the file unchanged where -d would strip line
    // breaks.
    QStringList arguments{QStringLiteral("-s"),
                          QStringLiteral("--noproxy"),
                          QStringLiteral("*"),
                          QStringLiteral("-o"),
                          QStringLiteral("/dev/null"),
                          QStringLiteral("-w"),
                          QStringLiteral("%{http_code}"),
                          QStringLiteral("-H"),
                          QStringLiteral("Expect:"),
                          QStringLiteral("--data-binary"),
                          '@' + file.fileName()};
    // With this header curl sends no Content-Length, so the server can't judge the size before the
    // body comes in.
    if (chunked) arguments << QStringLiteral("-H") << QStringLiteral("Transfer-Encoding: chunked");
    arguments << QStringLiteral("http://127.0.0.1:%1/").arg(cloudPort());
    QProcess curl;
    curl.start(QStringLiteral("curl"), arguments);
    EXPECT_TRUE(waitUntil([&] { return curl.state() == QProcess::NotRunning; }, test::longWait));
    return QString::fromLatin1(curl.readAllStandardOutput());
  }

  const LiveHttpPorts ports;
  CountingSink sink;
  LiveHttpDispatch dispatch{sink, ports};
  // Declared after the dispatch and so destroyed before it: the servers are gone before the object
  // their callback uses.
  std::unique_ptr<HttpServerManager> manager;
  QTemporaryDir folder;
};

TEST_F(LiveHttpConnectionGuardTest, twoGibibytesAnnouncedAreRefusedBeforeTheBodyIsRead) {
  start({});
  const HostileRun run = runHostile(QStringLiteral("announce"));
  EXPECT_EQ(run.answer, QStringLiteral("HTTP/1.1 413 Payload Too Large"))
      << ::testing::PrintToString(run);
  EXPECT_TRUE(run.closed) << ::testing::PrintToString(run);
  // Growth is judged only where resident memory tells what the process holds; the answer, the
  // close and the empty sink are checked in every build.
  if (test::residentMemoryShowsWhatIsHeld) {
    EXPECT_LT(run.growth, flatGrowth) << ::testing::PrintToString(run);
  }
  EXPECT_TRUE(sink.clouds.isEmpty());
}

TEST_F(LiveHttpConnectionGuardTest, aHeaderBlockWithoutEndIsRefused) {
  start({});
  const HostileRun run = runHostile(QStringLiteral("headers"));
  EXPECT_EQ(run.answer, QStringLiteral("HTTP/1.1 431 Request Header Fields Too Large"))
      << ::testing::PrintToString(run);
  EXPECT_TRUE(run.closed) << ::testing::PrintToString(run);
  if (test::residentMemoryShowsWhatIsHeld) {
    EXPECT_LT(run.growth, flatGrowth) << ::testing::PrintToString(run);
  }
}

TEST_F(LiveHttpConnectionGuardTest, aRequestTrickledAByteASecondIsClosedAtItsHeaderDeadline) {
  // The deadline covers the header block as a whole. At a byte a second about three bytes fit into
  // 2.5 seconds, and the bound of 10 leaves room for a slow machine. A timer restarted by each
  // byte would let the client go on.
  start({.headerTimeout = 2500ms});
  const HostileRun run = runHostile(QStringLiteral("trickle"));
  EXPECT_EQ(run.answer, QStringLiteral("HTTP/1.1 408 Request Timeout"))
      << ::testing::PrintToString(run);
  EXPECT_TRUE(run.closed) << ::testing::PrintToString(run);
  EXPECT_LT(run.sent, 10) << ::testing::PrintToString(run);
  EXPECT_TRUE(sink.clouds.isEmpty());
}

TEST_F(LiveHttpConnectionGuardTest, aSilentConnectionIsClosedWhenIdle) {
  // The header deadline is moved far out so that the idle limit is the one that fires. A client
  // that has sent no request gets no answer, just the close.
  start({.headerTimeout = 60s, .idleTimeout = 1s});
  const HostileRun run = runHostile(QStringLiteral("idle"));
  EXPECT_EQ(run.answer, QStringLiteral("-")) << ::testing::PrintToString(run);
  EXPECT_TRUE(run.closed) << ::testing::PrintToString(run);
}

TEST_F(LiveHttpConnectionGuardTest, aFullSizeCloudStillArrivesUnderTheDefaultLimits) {
  start({});
  // About the largest frame a scanner sends, as its base64 text.
  const QByteArray cloud(10 * mebibyte, '\x5a');
  // Sent once with a Content-Length and once chunked, as the limit is applied to both. The 10 MiB
  // grow to 13,981,016 characters of base64, and that larger number is what the default body limit
  // has to admit.
  EXPECT_EQ(curlPost(cloud.toBase64(), false), QStringLiteral("200"));
  EXPECT_EQ(curlPost(cloud.toBase64(), true), QStringLiteral("200"));
  EXPECT_EQ(sink.clouds, (QList<qsizetype>{cloud.size(), cloud.size()}));
}

// bodyBytes is the length of the base64 text on the wire, which is what the limit counts, not the
// decoded size.
struct SizeCase {
  const char* name;
  qsizetype bodyBytes;
  bool chunked;
  const char* status;
  int clouds;
};

void PrintTo(const SizeCase& row, std::ostream* out) {
  *out << row.name;
}

class LiveHttpBodySizeTest : public LiveHttpConnectionGuardTest,
                             public ::testing::WithParamInterface<SizeCase> {};

TEST_P(LiveHttpBodySizeTest, aBodyUpToTheLimitArrivesAndOneOverItIsRefused) {
  start({.maxBodyBytes = 64 * 1024});
  // Base64 text as a scanner sends it, one byte more where the size asks for it.
  QByteArray body = QByteArray(GetParam().bodyBytes / 4 * 3, 'x').toBase64();
  // Whole groups of four come from the encoding and the rest is filled up. For 65536 the 49152
  // bytes encode to exactly 65536 characters and nothing is added; for 65537 the division gives
  // the same 49152 bytes and one 'A' makes up the difference.
  body += QByteArray(GetParam().bodyBytes - body.size(), 'A');
  EXPECT_EQ(curlPost(body, GetParam().chunked), QString::fromLatin1(GetParam().status));
  EXPECT_EQ(sink.clouds.size(), GetParam().clouds);
}

// The two plain rows sit on either side of the limit, so they pin it to the byte. The chunked rows
// announce no length, so a 413 there has to come from counting what arrives.
INSTANTIATE_TEST_SUITE_P(Rows, LiveHttpBodySizeTest,
                         ::testing::Values(SizeCase{"atTheLimit", 64 * 1024, false, "200", 1},
                                           SizeCase{"oneOver", 64 * 1024 + 1, false, "413", 0},
                                           SizeCase{"chunkedWithin", 32 * 1024, true, "200", 1},
                                           SizeCase{"chunkedOver", 128 * 1024, true, "413", 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LiveHttpConnectionGuardTest, oneConnectionCarriesCloudsOneAfterAnother) {
  start({.maxBodyBytes = 1024});
  QTcpSocket socket;
  socket.connectToHost(QHostAddress::LocalHost, cloudPort());
  ASSERT_TRUE(waitUntil([&] { return socket.state() == QAbstractSocket::ConnectedState; }));
  // 600 bytes become 800 characters, within the limit of 1024. Three of them make 2400, so the
  // test passes only if the limit applies per request and not to the connection as a whole.
  const QByteArray body = QByteArray(600, 'y').toBase64();
  QByteArray received;
  for (int i = 1; i <= 3; ++i) {
    socket.write("POST / HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: " +
                 QByteArray::number(body.size()) + "\r\n\r\n" + body);
    // Waits for the answer before the next request goes out, so requests don't overlap here. The
    // text accumulates, which is why the i-th round expects i answers in it.
    ASSERT_TRUE(waitUntil([&] {
      received += socket.readAll();
      return received.count("ok!") == i;
    })) << received.toStdString();
  }
  EXPECT_EQ(sink.clouds.size(), 3);
}

// Requests sent back to back in one write, the first with a header block longer than a
// small read: the guard follows both, so it still refuses the body a later one announces.
TEST_F(LiveHttpConnectionGuardTest, requestsPipelinedInOneWriteAreEachFollowed) {
  start({.maxBodyBytes = 1024});
  QTcpSocket socket;
  socket.connectToHost(QHostAddress::LocalHost, cloudPort());
  ASSERT_TRUE(waitUntil([&] { return socket.state() == QAbstractSocket::ConnectedState; }));
  const QByteArray body = QByteArray(600, 'y').toBase64();
  const QByteArray request =
      "POST / HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: " + QByteArray::number(body.size()) +
      "\r\n\r\n" + body;
  const QByteArray padded =
      "POST / HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Padding: " + QByteArray(12 * 1024, 'p') +
      "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
  // A single write, so the second request can arrive in the same read as the end of the first. Two
  // answers show that both were taken apart correctly.
  socket.write(padded + request);
  QByteArray received;
  ASSERT_TRUE(waitUntil([&] {
    received += socket.readAll();
    return received.count("ok!") == 2;
  })) << received.toStdString();
  // Announces 2000 bytes against the limit of 1024. A guard that had lost count of the earlier
  // bodies would not recognise this header block as the start of a request.
  socket.write("POST / HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 2000\r\n\r\n" +
               QByteArray(2000, 'A'));
  ASSERT_TRUE(waitUntil([&] {
    received += socket.readAll();
    return received.contains("413");
  })) << received.toStdString();
  EXPECT_EQ(sink.clouds, (QList<qsizetype>{600, 600}));
}

TEST_F(LiveHttpConnectionGuardTest, theLimitsComeFromThePreferences) {
  Preferences preferences(folder.filePath(QStringLiteral("prefs.ini")));
  preferences.setText(QString::fromLatin1(LiveHttpLimits::maxBodyPreference.key),
                      QStringLiteral("2048"));
  start(LiveHttpLimits::fromPreferences(preferences));
  // 2048 and 2052 are both multiples of four and so valid base64. The 413 for the second can
  // therefore come from its size alone and not from a decoding error.
  EXPECT_EQ(curlPost(QByteArray(2048, 'A'), false), QStringLiteral("200"));
  EXPECT_EQ(curlPost(QByteArray(2052, 'A'), false), QStringLiteral("413"));
}

// A row without a stored value leaves the keys out of the preferences, which is different from
// storing an empty text.
struct PreferenceCase {
  const char* name;
  std::optional<QString> stored;
  qint64 expected;
};

void PrintTo(const PreferenceCase& row, std::ostream* out) {
  *out << row.name;
}

class LiveHttpLimitsPreferenceTest : public ::testing::TestWithParam<PreferenceCase> {};

TEST_P(LiveHttpLimitsPreferenceTest, aStoredValueCountsOnlyWhenItIsANumberInRange) {
  QTemporaryDir folder;
  Preferences preferences(folder.filePath(QStringLiteral("prefs.ini")));
  // The same text goes under all four keys, so a row's value has to lie inside, below or above all
  // four ranges at once.
  for (const IntPreference* preference :
       {&LiveHttpLimits::maxBodyPreference, &LiveHttpLimits::maxHeaderPreference,
        &LiveHttpLimits::headerTimeoutPreference, &LiveHttpLimits::idleTimeoutPreference}) {
    if (GetParam().stored)
      preferences.setText(QString::fromLatin1(preference->key), *GetParam().stored);
  }
  const LiveHttpLimits limits = LiveHttpLimits::fromPreferences(preferences);
  // A default-constructed set supplies the fallbacks, so the test needs no change when a default
  // does.
  const LiveHttpLimits defaults;
  // A negative expectation stands for the limit's own default. " 4096 " gives 4096 for all four
  // despite the spaces around it, while "10" gives each limit its fallback.
  const auto expected = [&](qint64 fallback) {
    return GetParam().expected < 0 ? fallback : GetParam().expected;
  };
  EXPECT_EQ(limits.maxBodyBytes, expected(defaults.maxBodyBytes));
  EXPECT_EQ(limits.maxHeaderBytes, expected(defaults.maxHeaderBytes));
  EXPECT_EQ(limits.headerTimeout.count(), expected(defaults.headerTimeout.count()));
  EXPECT_EQ(limits.idleTimeout.count(), expected(defaults.idleTimeout.count()));
}

// expected -1: each limit keeps its default.
INSTANTIATE_TEST_SUITE_P(
    Rows, LiveHttpLimitsPreferenceTest,
    ::testing::Values(PreferenceCase{"absent", std::nullopt, -1},
                      PreferenceCase{"inEveryRange", QStringLiteral(" 4096 "), 4096},
                      PreferenceCase{"notANumber", QStringLiteral("lots"), -1},
                      PreferenceCase{"belowEveryRange", QStringLiteral("10"), -1},
                      PreferenceCase{"aboveEveryRange", QStringLiteral("99999999999"), -1}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace veyrun
