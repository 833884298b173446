/*
 * Exercises the hub that takes scanner payloads from TCP and HTTP, checking for each kind whether
 * it is shown on the stream, handed to the publish function and counted. The fixture supplies
 * device lookup, publishing, the clock and the support folder from its own members, so a test
 * changes those members and reads the outcome there. Stream deliveries are queued, so tests gather
 * them through shownSoFar(), which waits for a marker pushed behind them. The HTTP tests register
 * ports, run init() so that the hub takes the servers, and then play the scanner with curl.
 */
#include "slam/helper/SlamDataHelper.h"

#include <map>
#include <string>
#include <vector>

#include <QDir>
#include <QFile>
#include <QProcess>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "QtEnvelopes.h"
#include "ScannerPayloads.h"
#include "slam/helper/HttpServerManager.h"
#include "slam/src/protocol/SlamCloudPointDataClient.h"
#include "support/LogLines.h"
#include "support/TempFolders.h"
#include "support/TestTimeout.h"

namespace veyrun {
namespace {

using test::waitUntil;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

QByteArray onePointCloud() {
  const std::vector<payloads::XyzPoint> points{{1, 2, 3}};
  return payloads::toQByteArray(payloads::rawCloud(points));
}

QByteArray onePose(double x) {
  const payloads::Pose pose{.x = x};
  return payloads::toQByteArray(payloads::poses(std::span(&pose, 1)));
}

QByteArray onePointFrame() {
  const std::vector<payloads::ColouredPoint> points{{.x = 1}};
  return payloads::toQByteArray(payloads::composedFrame({}, points));
}

// Marks the end of what a test pushed: the stream delivers in order.
const SlamAlgData sentinel{SlamDataType::json, "end"};

class SlamDataHelperTest : public ::testing::Test {
 protected:
  SlamDataHelperTest() {
    SlamDataHelper::Deps deps;
    // Stands in for the device store. A serial missing from knownDevices gives nullopt, which the
    // hub treats as having no device; a known one without an entry in addresses gets the loopback
    // address curl normally sends from.
    deps.findDevice = [this](const QString& serial) -> std::optional<SlamDataHelper::KnownDevice> {
      const auto found = knownDevices.find(serial);
      if (found == knownDevices.end()) return std::nullopt;
      return SlamDataHelper::KnownDevice{.type = found->second,
                                         .apiAddress = addresses.value(serial, "127.0.0.1")};
    };
    deps.publish = [this](const SlamAlgData& data) { published.push_back(data); };
    deps.startPublisher = [this]() -> QCoro::Task<> {
      ++publisherStarts;
      co_return;
    };
    // The time stands still unless a test moves it, which makes names derived from it predictable.
    deps.now = [this] { return clock; };
    deps.supportFolder = [this] { return folders.get().appSupport; };
    helper = std::make_unique<SlamDataHelper>(httpServers, tcpClient, std::move(deps));
    shownValues = helper->pointCloudStream().listen(
        [this](const SlamAlgData& data) { shown.push_back(data); });
  }

  // Everything the stream delivered before now, without the sentinel.
  std::vector<SlamAlgData> shownSoFar() {
    helper->pointCloudStream().add(sentinel);
    // The sentinel is of the json kind, which the hub drops when it comes from TCP, so a routed
    // payload can't be mistaken for it.
    EXPECT_TRUE(waitUntil([&] { return !shown.empty() && shown.back() == sentinel; }));
    std::vector<SlamAlgData> values = shown;
    std::erase(values, sentinel);
    // Without this the old sentinel would still be last, and the next call would return before its
    // own deliveries had arrived.
    shown.clear();
    return values;
  }

  test::TempFolders folders;
  std::map<QString, SlamDeviceType> knownDevices{{"QUILLON2024001", SlamDeviceType::quillon},
                                                 {"QUILLON2024002", SlamDeviceType::quillon},
                                                 {"PELLAR220400089", SlamDeviceType::pellar}};
  // The API address of each known scanner; 127.0.0.1 when not given.
  QMap<QString, QString> addresses;
  QDateTime clock{QDate(2024, 3, 7), QTime(9, 5, 2, 41)};
  // Servers are registered under their usual port numbers but listen on free ones, so a test must
  // ask listeningPort() where to send its request.
  HttpServerManager httpServers{{.bindAddress = QHostAddress::LocalHost, .ephemeralPorts = true}};
  SlamCloudPointDataClient tcpClient;
  std::unique_ptr<SlamDataHelper> helper;
  std::vector<SlamAlgData> shown;
  Subscription shownValues;
  std::vector<SlamAlgData> published;
  int publisherStarts = 0;
};

struct TcpCase {
  std::string name;
  SlamDataType type;
  QByteArray payload;
  bool isShown;
  bool isPublished;
  qint64 counted;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the row's name instead of
// a dump of its bytes.
void PrintTo(const TcpCase& row, std::ostream* out) {
  *out << row.name;
}

class SlamDataHelperTcp : public SlamDataHelperTest,
                          public ::testing::WithParamInterface<TcpCase> {};

TEST_P(SlamDataHelperTcp, routesEachKindOfPayload) {
  const TcpCase& row = GetParam();
  helper->onReceivedTcpData(row.type, row.payload);

  const SlamAlgData value{row.type, row.payload};
  // The stream is drained even when nothing should be shown: once the sentinel has arrived, a
  // wrongly shown payload would have arrived before it.
  EXPECT_EQ(shownSoFar(), row.isShown ? std::vector{value} : std::vector<SlamAlgData>{});
  EXPECT_EQ(published, row.isPublished ? std::vector{value} : std::vector<SlamAlgData>{});
  EXPECT_EQ(helper->currentLossRate().total, row.counted);
}

// The pose row holds for a first pose only, since the hub keeps the first ten off the stream.
// Compressed clouds are ignored on this TCP path, although the HTTP route shows and counts them.
INSTANTIATE_TEST_SUITE_P(
    Kinds, SlamDataHelperTcp,
    ::testing::Values(TcpCase{"pointCloudIsCountedShownAndPublished", SlamDataType::pointCloud,
                              onePointCloud(), true, true, 1},
                      TcpCase{"frameIsShownAndPublished", SlamDataType::frameData, onePointFrame(),
                              true, true, 0},
                      TcpCase{"firstPoseIsOnlyPublished", SlamDataType::pose, onePose(1), false,
                              true, 0},
                      TcpCase{"emptyPointCloudIsIgnored", SlamDataType::pointCloud, QByteArray(),
                              false, false, 0},
                      TcpCase{"compressedCloudIsIgnored", SlamDataType::pointCloudCompressed,
                              "draco", false, false, 0},
                      TcpCase{"jsonIsIgnored", SlamDataType::json, "{}", false, false, 0}),
    [](const auto& info) { return info.param.name; });

TEST_F(SlamDataHelperTest, eleventhPoseIsTheFirstShownAndEveryPoseIsPublished) {
  std::vector<SlamAlgData> poses;
  for (int i = 1; i <= 12; ++i) {
    poses.push_back({SlamDataType::pose, onePose(i)});
    helper->onReceivedTcpData(SlamDataType::pose, onePose(i));
  }

  // The first ten poses are held back from the stream, so of the twelve only numbers 11 and 12
  // remain, at indexes 10 and 11.
  EXPECT_THAT(shownSoFar(), ElementsAre(poses[10], poses[11]));
  EXPECT_THAT(published, ElementsAreArray(poses));
}

TEST_F(SlamDataHelperTest, poseCounterIsNotResetByANewDevice) {
  // These ten use up the poses that are held back. If setDevice() started the count again, the
  // next pose would be a first one and the stream would stay empty.
  for (int i = 1; i <= 10; ++i) helper->handlePose(onePose(i));
  helper->setDevice("QUILLON2024002");
  helper->handlePose(onePose(11));

  EXPECT_THAT(shownSoFar(), ElementsAre(SlamAlgData{SlamDataType::pose, onePose(11)}));
}

TEST_F(SlamDataHelperTest, newSerialResetsTheCountersSameSerialKeepsThem) {
  helper->setDevice("QUILLON2024001");
  EXPECT_EQ(helper->deviceType(), SlamDeviceType::quillon);
  EXPECT_EQ(helper->serialNumber(), "QUILLON2024001");
  helper->onReceivedTcpData(SlamDataType::pointCloud, onePointCloud());
  helper->onReceivedTcpData(SlamDataType::pointCloud, onePointCloud());

  helper->setDevice("QUILLON2024001");
  // Naming the current serial again is no change, so the two clouds counted above remain.
  EXPECT_EQ(helper->currentLossRate().total, 2);

  helper->setDevice("QUILLON2024002");
  EXPECT_EQ(helper->currentLossRate(), LossRateEvent{});
  // Brings the total to 1, so that the zero expected after the unknown serial proves a second
  // reset and isn't left over from the first.
  helper->onReceivedTcpData(SlamDataType::pointCloud, onePointCloud());

  // A serial the store does not know leaves no device, and that is a change too.
  helper->setDevice("UNKNOWN0001");
  EXPECT_EQ(helper->deviceType(), std::nullopt);
  EXPECT_EQ(helper->serialNumber(), std::nullopt);
  EXPECT_EQ(helper->currentLossRate().total, 0);
}

TEST_F(SlamDataHelperTest, lossRateStreamGivesTheCurrentEventFirstThenEveryUpdate) {
  // Counted before listening, so the first event must carry a total of 1. The second cloud then
  // gives 2, and the new serial gives an event with the total back at 0.
  helper->countPackage(onePointCloud());
  std::vector<LossRateEvent> events;
  const Subscription listening =
      helper->lossRateEvent([&](const LossRateEvent& event) { events.push_back(event); });
  helper->countPackage(onePointCloud());
  helper->setDevice("QUILLON2024001");
  ASSERT_TRUE(waitUntil([&] { return events.size() == 3; }));

  EXPECT_THAT(events, ElementsAre(LossRateEvent{1, 0}, LossRateEvent{2, 0}, LossRateEvent{0, 0}));
}

TEST_F(SlamDataHelperTest, cancelledLossRateListenerGetsNothing) {
  std::vector<LossRateEvent> events;
  Subscription listening =
      helper->lossRateEvent([&](const LossRateEvent& event) { events.push_back(event); });
  // Even the current event, which a new listener is given first, must not arrive. That works
  // because it is queued rather than delivered inside lossRateEvent().
  listening.cancel();
  helper->countPackage(onePointCloud());
  (void)shownSoFar();  // lets every queued delivery run

  EXPECT_THAT(events, IsEmpty());
}

TEST_F(SlamDataHelperTest, rawLogEmptiesItsFileFirstThenAppendsEachCountedCloud) {
  // The name comes from the fixture's clock: 09:05:02 gives counter_09-05-02.txt, with the
  // milliseconds left out.
  const QString path = QDir(folders.get().appSupport).filePath("counter_09-05-02.txt");
  {
    QFile stale(path);
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.write("from an earlier run");
  }
  // Arrives while logging is off, so it must be missing from the file, as must the pose sent
  // later. The cloud given straight to countPackage() is written, which shows that logging goes
  // with counting.
  helper->onReceivedTcpData(SlamDataType::pointCloud, "before");
  helper->setIsLogNeeded(true);
  helper->onReceivedTcpData(SlamDataType::pointCloud, "one");
  helper->onReceivedTcpData(SlamDataType::pose, "not a cloud");
  helper->countPackage("two");

  QFile log(path);
  ASSERT_TRUE(log.open(QIODevice::ReadOnly));
  // Each cloud is followed by two newlines. The stale text is gone because the file is emptied
  // before the first cloud is added.
  EXPECT_EQ(log.readAll(), "one\n\ntwo\n\n");
  EXPECT_EQ(helper->rawLogPath(), path);
}

TEST_F(SlamDataHelperTest, rawLoggingSavesTheTcpStreamOfSecondGenerationScannersOnly) {
  struct Row {
    const char* serial;
    bool savesTcp;
  };
  for (const Row row :
       {Row{"PELLAR220400089", false}, Row{"UNKNOWN0001", false}, Row{"QUILLON2024001", true}}) {
    // Cleared for each row, so a value left by an earlier row can't pass for this row's result.
    tcpClient.setSaveRawData(false);
    helper->setDevice(row.serial);
    helper->setIsLogNeeded(true);
    EXPECT_EQ(tcpClient.isSaveRawData(), row.savesTcp) << row.serial;
    // The hub's own log is on for every scanner; only the saving of the TCP stream depends on the
    // device type.
    EXPECT_TRUE(helper->isLogNeeded());
  }
  // Turning the log off also stops the client from saving, which the last row had switched on.
  helper->setIsLogNeeded(false);
  EXPECT_FALSE(tcpClient.isSaveRawData());
}

TEST_F(SlamDataHelperTest, recordPointsReachTheCallbackOnlyWhenOneIsSet) {
  helper->setDevice("QUILLON2024001");
  const QHostAddress scanner(QStringLiteral("127.0.0.1"));
  // No callback is set yet, so this point is dropped and not kept for later: the callback set
  // below receives p2 alone.
  helper->recordPoint({{"name", "p1"}}, scanner);
  std::vector<QMap<QString, QString>> points;
  helper->setRecordPointCallback(
      [&](const QMap<QString, QString>& data) { points.push_back(data); });
  helper->recordPoint({{"name", "p2"}, {"x", "1.5"}}, scanner);

  ASSERT_EQ(points.size(), 1U);
  EXPECT_EQ(points.front().value("name"), "p2");
  EXPECT_EQ(points.front().value("x"), "1.5");
}

// The scanner's side of the live-data servers: one curl request on loopback.
QByteArray curl(const QStringList& arguments) {
  QProcess process;
  // "--noproxy" keeps proxy settings in the environment from diverting the loopback request. No
  // shell is involved, so the star reaches curl unexpanded.
  process.start("curl", QStringList{"-s", "--noproxy", "*"} + arguments);
  // The servers answer from this same process, so the wait must let its events run; blocking in
  // waitForFinished() would keep them from replying. If curl can't start, the output is empty and
  // the caller's comparison fails.
  EXPECT_TRUE(waitUntil([&] { return process.state() == QProcess::NotRunning; }, test::longWait));
  return process.readAllStandardOutput();
}

TEST_F(SlamDataHelperTest, initTakesTheLiveDataServersAndStartsThePublisher) {
  const LiveHttpPorts ports;
  // The ports are registered before init(), so they already listen when the hub takes them over.
  for (const quint16 port : {ports.pointCloud, ports.pose, ports.callback}) {
    ASSERT_TRUE(httpServers.registerPort(port).has_value());
  }
  // Turns a registered port into the address really listened on. An unregistered one becomes port
  // 0, where curl gets no answer and the comparison with "ok!" fails.
  const auto url = [&](quint16 registered, const QString& path) {
    return QStringLiteral("http://127.0.0.1:%1%2")
        .arg(httpServers.listeningPort(registered).value_or(0))
        .arg(path);
  };
  test::await(helper->init());
  EXPECT_EQ(publisherStarts, 1);
  // Record points are taken from the current scanner only.
  helper->setDevice("QUILLON2024001");

  // With "-d" curl sends a POST. The body is base64, and the hub must pass on the decoded bytes,
  // as the comparison with the plain cloud below shows.
  EXPECT_EQ(curl({"-d", onePointCloud().toBase64(), url(ports.pointCloud, "/")}), "ok!");
  EXPECT_EQ(curl({"-d", QByteArray("draco").toBase64(), url(ports.pointCloud, "/compressed")}),
            "ok!");
  EXPECT_EQ(curl({"-d", onePose(1).toBase64(), url(ports.pose, "/")}), "ok!");
  std::vector<QMap<QString, QString>> points;
  helper->setRecordPointCallback(
      [&](const QMap<QString, QString>& data) { points.push_back(data); });
  EXPECT_EQ(curl({url(ports.callback, "/on_record_point?name=p1&lat=30.5")}), "ok!");

  const SlamAlgData cloud{SlamDataType::pointCloud, onePointCloud()};
  EXPECT_THAT(shownSoFar(),
              ElementsAre(cloud, SlamAlgData{SlamDataType::pointCloudCompressed, "draco"}));
  // Compressed clouds have no preview topic; the first pose is published, not shown.
  EXPECT_THAT(published, ElementsAre(cloud, SlamAlgData{SlamDataType::pose, onePose(1)}));
  // The plain and the compressed cloud both count on this route; the pose does not.
  EXPECT_EQ(helper->currentLossRate().total, 2);
  ASSERT_EQ(points.size(), 1U);
  EXPECT_EQ(points.front().value("lat"), "30.5");
}

// The hub lives as long as the app's composition, the servers as long as the process: once the
// hub has gone, the servers answer that they are unavailable instead of calling into it.
TEST_F(SlamDataHelperTest, theServersAnswerUnavailableOnceTheHubHasGone) {
  const LiveHttpPorts ports;
  ASSERT_TRUE(httpServers.registerPort(ports.pose).has_value());
  const QString url =
      QStringLiteral("http://127.0.0.1:%1/").arg(httpServers.listeningPort(ports.pose).value_or(0));
  test::await(helper->init());
  // This answer shows that the hub had taken the route, so the different answer below comes from
  // its removal and not from a server that was never set up.
  EXPECT_EQ(curl({"-d", onePose(1).toBase64(), url}), "ok!");
  // The listener is cancelled first, since the stream it listens to belongs to the hub destroyed
  // next.
  shownValues.cancel();
  helper.reset();
  EXPECT_EQ(curl({"-d", onePose(2).toBase64(), url}), "unavailable");
}

struct SenderCase {
  std::string name;
  QString device;   // the serial made current; empty for none
  QString address;  // its API address
  QString sender;   // the loopback address curl sends from
  bool taken;
};

// Callbacks name points and set viewer marks, so only the current scanner's address counts;
// every other sender leaves one log line.
TEST_F(SlamDataHelperTest, recordPointCallbacksAreTakenOnlyFromTheCurrentScanner) {
  const std::vector<SenderCase> cases{
      {"current scanner", "QUILLON2024001", "127.0.0.1", "127.0.0.1", true},
      {"another loopback address", "QUILLON2024001", "127.0.0.1", "127.0.0.3", false},
      {"scanner on a second address", "QUILLON2024002", "127.0.0.3", "127.0.0.3", true},
      {"no current scanner", "", "127.0.0.1", "127.0.0.1", false},
      {"unknown serial", "UNKNOWN0001", "127.0.0.1", "127.0.0.1", false},
  };
  const LiveHttpPorts ports;
  ASSERT_TRUE(httpServers.registerPort(ports.callback).has_value());
  test::await(helper->init());
  const QString url = QStringLiteral("http://127.0.0.1:%1/on_record_point?index=4&from=0")
                          .arg(httpServers.listeningPort(ports.callback).value_or(0));
  std::vector<QMap<QString, QString>> points;
  helper->setRecordPointCallback(
      [&](const QMap<QString, QString>& data) { points.push_back(data); });
  for (const SenderCase& row : cases) {
    // Set before the serial is made current, because findDevice hands out the address it finds at
    // the moment of the lookup.
    addresses[row.device] = row.address;
    helper->setDevice(row.device);
    points.clear();
    // The log grows over the rows, so its length is noted here and only the lines added after it
    // are judged for this row.
    const auto before = test::logLines(folders.get().appSupport).size();
    // A refused sender gets "ok!" as well, so the reply tells nothing about the outcome; the
    // points and the log lines do. They are read without a wait, which relies on the hub finishing
    // its work before curl has its answer.
    EXPECT_EQ(curl({"--interface", row.sender, url}), "ok!") << row.name;
    ASSERT_EQ(points.size(), row.taken ? 1U : 0U) << row.name;
    if (row.taken) {
      EXPECT_EQ(points.front().value("index"), "4") << row.name;
    }
    const QStringList lines = test::logLines(folders.get().appSupport).mid(before);
    if (row.taken) {
      EXPECT_THAT(lines, IsEmpty()) << row.name;
    } else {
      ASSERT_EQ(lines.size(), 1) << row.name;
      EXPECT_TRUE(lines.front().contains(row.sender))
          << row.name << ": " << lines.front().toStdString();
    }
  }
}

TEST(LossRateEventTest, textHoldsTheTotalAndTheTime) {
  LossRateEvent event;
  event.update();
  event.update();
  // Two updates give a total of 2. The time is the one passed in, with its 41 milliseconds padded
  // to three digits as 041.
  EXPECT_EQ(event.toString(QDateTime(QDate(2024, 3, 7), QTime(9, 5, 2, 41))),
            QStringLiteral("LossRateEvent{总接收: 2, 2024-03-07 09:05:02.041}"));
}

}  // namespace
}  // namespace veyrun
