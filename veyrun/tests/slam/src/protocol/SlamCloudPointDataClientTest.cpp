/*
 * Drives the client that reads point cloud, pose and frame payloads from three TCP ports of one
 * scanner. Most tests connect it to an emulated scanner on loopback, send payloads or raw bytes,
 * and wait until the fixture's callback has collected the results in received. The tests on
 * saving, logging and a missing callback skip the sockets and hand chunks straight to
 * handleReceiveData, where the port number decides the type. Payloads travel between "#ORVEL#"
 * markers, and several tests break that framing on purpose.
 */
#include "slam/src/protocol/SlamCloudPointDataClient.h"

#include <algorithm>
#include <array>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "QtEnvelopes.h"
#include "ScannerEmulator.h"
#include "ScannerPayloads.h"
#include "slam/src/protocol/SlamAlgData.h"
#include "support/LogLines.h"
#include "support/TempFolders.h"
#include "support/TestTimeout.h"

namespace veyrun {
namespace {

using namespace std::chrono_literals;
using emulator::DataDelivery;
using emulator::DataPort;
using emulator::DataPortsConfig;
using emulator::ScannerEmulator;
using test::waitUntil;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

constexpr std::array allPorts{DataPort::pointCloud, DataPort::pose, DataPort::frame};

QByteArray cloudPayload() {
  const std::vector<payloads::XyzPoint> points{{1, 2, 3}, {4, 5, 6}};
  return payloads::toQByteArray(payloads::rawCloud(points));
}

QByteArray posePayload(double x) {
  const payloads::Pose pose{.x = x, .y = 2, .z = 3};
  return payloads::toQByteArray(payloads::poses(std::span(&pose, 1)));
}

QByteArray framePayload() {
  const std::vector<payloads::ColouredPoint> points{{.x = 1, .red = 200}};
  return payloads::toQByteArray(payloads::composedFrame({.x = 4}, points));
}

// Port 0 lets the system pick a free port, which is then read back through dataPorts(). The start
// is checked with EXPECT because GoogleTest's ASSERT macros only work in functions that return
// void.
std::unique_ptr<ScannerEmulator> startScanner(const QString& address, DataPortsConfig ports) {
  auto scanner = std::make_unique<ScannerEmulator>(
      emulator::EmulatorConfig{.address = QHostAddress(address), .dataPorts = ports});
  EXPECT_TRUE(scanner->start()) << scanner->errorString().toStdString();
  return scanner;
}

// The members are built before the constructor body runs, so the scanner already listens and its
// ports are known when makeClient() reads them. The client is declared after folders and clock and
// is therefore destroyed before them, which matters because its settings hold lambdas that read
// both.
class SlamCloudPointDataClientTest : public ::testing::Test {
 protected:
  SlamCloudPointDataClientTest() { makeClient(); }

  // Called again by a test, this replaces the client with one built on the same scanner, folders
  // and clock.
  void makeClient(bool isDevelopment = false) {
    SlamCloudPointDataSettings settings;
    settings.ports = {.pointCloud = scanner->dataPorts().port(DataPort::pointCloud),
                      .pose = scanner->dataPorts().port(DataPort::pose),
                      .frame = scanner->dataPorts().port(DataPort::frame)};
    // The short reconnect delay keeps the tests quick. Checks that nothing reconnects wait 300 ms,
    // about three such delays.
    settings.connection = {.connectTimeout = 2000ms, .reconnectDelay = 100ms};
    settings.documentsFolder = [this] { return folders.get().documents; };
    settings.isDevelopment = [isDevelopment] { return isDevelopment; };
    // Reads the member at each call, so a test can move the client's time by assigning clock.
    settings.now = [this] { return clock; };
    client = std::make_unique<SlamCloudPointDataClient>(std::move(settings));
    client->setPayloadCallback([this](SlamDataType type, const QByteArray& payload) {
      received.push_back({type, payload});
    });
  }

  // Asks both ends, because a client socket can be connected before the server has taken the
  // connection from its queue. Exactly one client per port also rules out doubled connections.
  [[nodiscard]] bool allConnected(ScannerEmulator& peer) const {
    return client->isPointCloudConnected() && client->isPoseConnected() &&
           client->isFrameConnected() && std::ranges::all_of(allPorts, [&](DataPort port) {
             return peer.dataPorts().server(port).clientCount() == 1;
           });
  }
  // A failed ASSERT leaves only this helper, and the calling test then runs on.
  void connectTo(const QString& host, ScannerEmulator& peer) {
    client->connect(host);
    ASSERT_TRUE(waitUntil([&] { return allConnected(peer); }));
  }
  [[nodiscard]] quint16 portOf(DataPort port) const { return scanner->dataPorts().port(port); }
  // A file that cannot be opened reads as empty, so callers compare with content that is not
  // empty.
  [[nodiscard]] QByteArray rawFile(const QString& name) const {
    QFile file(QDir(folders.get().documents).filePath(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

  test::TempFolders folders;
  std::unique_ptr<ScannerEmulator> scanner = startScanner("127.0.0.1", {0, 0, 0});
  QDateTime clock{QDate(2024, 3, 7), QTime(9, 5, 2, 41)};
  std::unique_ptr<SlamCloudPointDataClient> client;
  std::vector<SlamAlgData> received;
};

// The order is taken from the log, where each connection address appears. The outer loop walks the
// lines, so the order of allPorts has no influence on the result.
TEST_F(SlamCloudPointDataClientTest, opensTheFrameThenThePointCloudThenThePosePort) {
  connectTo("127.0.0.1", *scanner);

  QList<quint16> order;
  for (const QString& line : test::logLines(folders.get().appSupport)) {
    for (const DataPort port : allPorts) {
      if (line.contains(QStringLiteral("tcp://127.0.0.1:%1").arg(portOf(port)))) {
        order << portOf(port);
      }
    }
  }
  EXPECT_THAT(order, ElementsAre(portOf(DataPort::frame), portOf(DataPort::pointCloud),
                                 portOf(DataPort::pose)));
  EXPECT_TRUE(client->isConnecting());
  EXPECT_EQ(client->host(), "127.0.0.1");
}

// Each payload is awaited before the next is sent. The three ports are separate sockets with no
// order between them, and the final check compares the order too.
TEST_F(SlamCloudPointDataClientTest, eachPortGivesItsPayloadsAsItsType) {
  connectTo("127.0.0.1", *scanner);
  scanner->dataPorts().sendPayloads(DataPort::pointCloud, {cloudPayload()});
  ASSERT_TRUE(waitUntil([&] { return received.size() == 1; }));
  scanner->dataPorts().sendPayloads(DataPort::pose, {posePayload(1)});
  ASSERT_TRUE(waitUntil([&] { return received.size() == 2; }));
  scanner->dataPorts().sendPayloads(DataPort::frame, {framePayload()});
  ASSERT_TRUE(waitUntil([&] { return received.size() == 3; }));

  EXPECT_THAT(received, ElementsAre(SlamAlgData{SlamDataType::pointCloud, cloudPayload()},
                                    SlamAlgData{SlamDataType::pose, posePayload(1)},
                                    SlamAlgData{SlamDataType::frameData, framePayload()}));
}

struct DeliveryCase {
  std::string name;
  QList<QByteArray> payloads;
  DataDelivery delivery;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the row's name when a
// case fails, in place of the raw bytes of the struct.
void PrintTo(const DeliveryCase& row, std::ostream* out) {
  *out << row.name;
}

class SlamCloudPointDataClientDelivery : public SlamCloudPointDataClientTest,
                                         public ::testing::WithParamInterface<DeliveryCase> {};

TEST_P(SlamCloudPointDataClientDelivery, givesEveryPayloadOnceInOrder) {
  connectTo("127.0.0.1", *scanner);
  const DeliveryCase& row = GetParam();
  scanner->dataPorts().sendPayloads(DataPort::pose, row.payloads, row.delivery);
  // Waits for at least the expected number, so that a surplus payload shows up as a mismatch below
  // and not as a time-out here.
  ASSERT_TRUE(waitUntil([&] { return received.size() >= std::size_t(row.payloads.size()); }));
  // Nothing more comes after the last payload.
  ASSERT_TRUE(waitUntil([&] { return !scanner->dataPorts().server(DataPort::pose).isSending(); }));
  // Handles events still queued once the server has finished, giving a duplicate the chance to
  // arrive before the comparison.
  QCoreApplication::processEvents();

  std::vector<QByteArray> bytes;
  for (const SlamAlgData& value : received) {
    EXPECT_EQ(value.type, SlamDataType::pose);
    bytes.push_back(value.data);
  }
  EXPECT_THAT(bytes, ElementsAreArray(row.payloads));
}

const QByteArray longPose = posePayload(1).repeated(50);

// The 14 in the chunk size is the two seven-byte markers around the payload. A third of the total,
// rounded down, plus one gives three chunks: 100 bytes would go as 34, 34 and 32. The garbage
// contains "#ORV", the start of a marker, so a partial match must be given up. Its explicit length
// is needed because it begins with a zero byte, where a C string would end.
INSTANTIATE_TEST_SUITE_P(
    Faults, SlamCloudPointDataClientDelivery,
    ::testing::Values(DeliveryCase{"twoPayloadsInOneChunk", {posePayload(1), posePayload(2)}, {}},
                      DeliveryCase{"payloadOverThreeChunks",
                                   {longPose},
                                   {.chunkSize = (longPose.size() + 14) / 3 + 1, .gap = 30ms}},
                      DeliveryCase{"garbageBeforeTheFirstMarker",
                                   {posePayload(3)},
                                   {.garbage = QByteArray("\x00\x01noise#ORV", 12)}},
                      DeliveryCase{
                          "oneBytePerChunk", {posePayload(4), posePayload(5)}, {.chunkSize = 1}}),
    [](const auto& info) { return info.param.name; });

// The first two payloads are sent together, so the second shows that an exception does not stop
// the work on data that follows. The third, sent later, shows that the connection still delivers.
TEST_F(SlamCloudPointDataClientTest, callbackErrorLosesOnlyItsPayload) {
  std::vector<QByteArray> handled;
  client->setPayloadCallback([&](SlamDataType, const QByteArray& payload) {
    if (payload == posePayload(1)) throw std::runtime_error("viewer gone");
    handled.push_back(payload);
  });
  connectTo("127.0.0.1", *scanner);
  scanner->dataPorts().sendPayloads(DataPort::pose, {posePayload(1), posePayload(2)});
  ASSERT_TRUE(waitUntil([&] { return !handled.empty(); }));
  scanner->dataPorts().sendPayloads(DataPort::pose, {posePayload(3)});
  ASSERT_TRUE(waitUntil([&] { return handled.size() == 2; }));

  EXPECT_THAT(handled, ElementsAre(posePayload(2), posePayload(3)));
}

TEST_F(SlamCloudPointDataClientTest, sameHostKeepsTheConnectionsNewHostReplacesThem) {
  connectTo("127.0.0.1", *scanner);
  // The second scanner takes the same port numbers on another loopback address, because connect()
  // changes only the host while the ports stay as set in the settings.
  const auto other = startScanner(
      "127.0.0.2", {portOf(DataPort::pointCloud), portOf(DataPort::pose), portOf(DataPort::frame)});

  // Neither the current host nor an empty one may disturb the connections. Each port has accepted
  // once by now, so a count above 1 would mean a reconnect.
  client->connect("127.0.0.1");
  client->connect("");
  const auto reconnected = [&] {
    return std::ranges::any_of(allPorts, [&](DataPort port) {
      return scanner->dataPorts().server(port).acceptedCount() > 1;
    });
  };
  EXPECT_FALSE(waitUntil(reconnected, 300ms));

  client->connect("127.0.0.2");
  ASSERT_TRUE(waitUntil([&] { return allConnected(*other); }));
  EXPECT_TRUE(waitUntil([&] {
    return std::ranges::all_of(allPorts, [&](DataPort port) {
      return scanner->dataPorts().server(port).clientCount() == 0;
    });
  }));
  EXPECT_EQ(client->host(), "127.0.0.2");

  // Only the new scanner's payloads come through.
  scanner->dataPorts().sendPayloads(DataPort::pose, {posePayload(1)});
  // The old scanner has sent its payload first, so if its connection were still read, pose 1 would
  // turn up in received as well.
  other->dataPorts().sendPayloads(DataPort::pose, {posePayload(2)});
  ASSERT_TRUE(waitUntil([&] { return !received.empty(); }));
  EXPECT_FALSE(waitUntil([&] { return received.size() > 1; }, 200ms));
  EXPECT_EQ(received.front().data, posePayload(2));
}

// Were the cut payload kept, the opening marker of the next stream would close it: "half a pose"
// would come out as a payload, and the later markers would be paired one place off.
TEST_F(SlamCloudPointDataClientTest, payloadCutOffByAReconnectIsDroppedNotPairedWithTheNextStream) {
  connectTo("127.0.0.1", *scanner);
  const QByteArray half = "#ORVEL#half a pose";
  scanner->dataPorts().sendRaw(DataPort::pose, half);
  const QString chunkLine = QStringLiteral("pose , bytes: %1").arg(half.size());
  // The log line proves that the client has read the 18 bytes. Without this wait the connection
  // could drop before the half payload reached it, and nothing would be tested.
  ASSERT_TRUE(waitUntil(
      [&] { return test::logLines(folders.get().appSupport).filter(chunkLine).size() == 1; }));

  scanner->dataPorts().server(DataPort::pose).dropClients();
  // The flag has to be seen down first, otherwise the next wait could be met by the old
  // connection.
  ASSERT_TRUE(waitUntil([&] { return !client->isPoseConnected(); }));
  ASSERT_TRUE(waitUntil([&] {
    return client->isPoseConnected() &&
           scanner->dataPorts().server(DataPort::pose).clientCount() == 1;
  }));
  scanner->dataPorts().sendPayloads(DataPort::pose, {posePayload(1), posePayload(2)});
  ASSERT_TRUE(waitUntil([&] { return received.size() >= 2; }));

  EXPECT_THAT(received, ElementsAre(SlamAlgData{SlamDataType::pose, posePayload(1)},
                                    SlamAlgData{SlamDataType::pose, posePayload(2)}));
}

// Pairing markers strictly in turn would fail here. The stray marker and the one opening pose 2
// would enclose nothing, the marker closing pose 2 would pair with the one opening pose 3, and
// both poses would fall between pairs.
TEST_F(SlamCloudPointDataClientTest, strayMarkerCostsNoLaterPayload) {
  connectTo("127.0.0.1", *scanner);
  scanner->dataPorts().sendPayloads(DataPort::pose, {posePayload(1)});
  ASSERT_TRUE(waitUntil([&] { return received.size() == 1; }));
  scanner->dataPorts().sendRaw(DataPort::pose, "#ORVEL#");
  scanner->dataPorts().sendPayloads(DataPort::pose, {posePayload(2), posePayload(3)});
  ASSERT_TRUE(waitUntil([&] { return received.size() >= 3; }));

  EXPECT_THAT(received, ElementsAre(SlamAlgData{SlamDataType::pose, posePayload(1)},
                                    SlamAlgData{SlamDataType::pose, posePayload(2)},
                                    SlamAlgData{SlamDataType::pose, posePayload(3)}));
}

// The pose port is closed before the client connects, so its attempts fail from the start. The
// other two must still connect and deliver while it is being retried.
TEST_F(SlamCloudPointDataClientTest, unreachablePortLeavesOnlyItsFlagDown) {
  scanner->dataPorts().server(DataPort::pose).close();
  client->connect("127.0.0.1");
  ASSERT_TRUE(
      waitUntil([&] { return client->isPointCloudConnected() && client->isFrameConnected(); }));
  EXPECT_FALSE(waitUntil([&] { return client->isPoseConnected(); }, 300ms));

  scanner->dataPorts().sendPayloads(DataPort::frame, {framePayload()});
  ASSERT_TRUE(waitUntil([&] { return received.size() == 1; }));
  EXPECT_EQ(received.front().type, SlamDataType::frameData);
}

TEST_F(SlamCloudPointDataClientTest, disconnectClosesEveryPort) {
  connectTo("127.0.0.1", *scanner);
  int changes = 0;
  QObject::connect(client.get(), &SlamCloudPointDataClient::changed, [&] { ++changes; });
  client->disconnect();

  // The flags are read without waiting, so disconnect() has to clear them before it returns. The
  // server learns of the closing through the event loop, hence the wait further down.
  EXPECT_FALSE(client->isConnecting());
  EXPECT_FALSE(client->isPointCloudConnected() || client->isPoseConnected() ||
               client->isFrameConnected());
  EXPECT_GE(changes, 1);
  EXPECT_TRUE(waitUntil([&] {
    return std::ranges::all_of(allPorts, [&](DataPort port) {
      return scanner->dataPorts().server(port).clientCount() == 0;
    });
  }));
  // Nothing reconnects.
  EXPECT_FALSE(waitUntil([&] { return client->isFrameConnected(); }, 300ms));
}

// The cloud payload is split after ten bytes with a pose chunk in between. It must still come out
// whole, so each port needs its own buffer, and the pose bytes must not reach the file. In the
// file each chunk is followed by two newlines, with the markers kept.
TEST_F(SlamCloudPointDataClientTest, savesPointCloudChunksOnlyWhileAskedAndStartsANewFileEachTime) {
  client->setSaveRawData(true);
  const QByteArray first = "#ORVEL#" + cloudPayload().left(10);
  const QByteArray second = cloudPayload().mid(10) + "#ORVEL#";
  client->handleReceiveData(portOf(DataPort::pointCloud), first);
  client->handleReceiveData(portOf(DataPort::pose), "pose bytes");
  client->handleReceiveData(portOf(DataPort::pointCloud), second);
  // The name comes from the fixture's clock with milliseconds last: 09:05:02.041 becomes
  // 09-05-02-041.
  const QString firstFile = QFileInfo(client->rawDataPath()).fileName();
  EXPECT_EQ(firstFile, "tcp_2024-03-07_09-05-02-041.bin");
  EXPECT_EQ(rawFile(firstFile), first + "\n\n" + second + "\n\n");
  EXPECT_THAT(received, ElementsAre(SlamAlgData{SlamDataType::pointCloud, cloudPayload()}));

  // Switching off clears the path at once, while the file already written stays as it was.
  client->setSaveRawData(false);
  client->handleReceiveData(portOf(DataPort::pointCloud), "unsaved");
  EXPECT_EQ(rawFile(firstFile), first + "\n\n" + second + "\n\n");
  EXPECT_TRUE(client->rawDataPath().isEmpty());

  // The clock moves on by five seconds so that the second file gets a name of its own, ending in
  // 09-05-07-041.
  clock = clock.addSecs(5);
  client->setSaveRawData(true);
  client->handleReceiveData(portOf(DataPort::pointCloud), "again");
  EXPECT_EQ(rawFile("tcp_2024-03-07_09-05-07-041.bin"), "again\n\n");
}

// setSaveRawData() is not called here; the development flag alone turns saving on.
TEST_F(SlamCloudPointDataClientTest, developmentBuildsSaveEveryPointCloudChunk) {
  makeClient(true);
  client->handleReceiveData(portOf(DataPort::pointCloud), "chunk");
  EXPECT_EQ(rawFile("tcp_2024-03-07_09-05-02-041.bin"), "chunk\n\n");
}

// The kind and the size are both padded on the right to five characters, so 40 gets three spaces
// and 7 gets four. The six digits of 123456 exceed that width and must not be cut. Chunks from the
// frame port are logged as "all".
TEST_F(SlamCloudPointDataClientTest, logsEveryChunkWithItsKindAndPaddedSize) {
  client->handleReceiveData(portOf(DataPort::pose), QByteArray(40, 'p'));
  client->handleReceiveData(portOf(DataPort::frame), QByteArray(123456, 'f'));
  client->handleReceiveData(portOf(DataPort::pointCloud), QByteArray(7, 'c'));

  QStringList lines;
  for (const QString& line : test::logLines(folders.get().appSupport)) {
    if (line.contains("SlamTcp::received")) lines << line;
  }
  ASSERT_EQ(lines.size(), 3);
  EXPECT_TRUE(lines[0].endsWith("pose , bytes: 40   ")) << lines[0].toStdString();
  EXPECT_TRUE(lines[1].endsWith("all  , bytes: 123456")) << lines[1].toStdString();
  EXPECT_TRUE(lines[2].endsWith("cloud, bytes: 7    ")) << lines[2].toStdString();
}

// The first pose arrives while no callback is set and must be gone for good: only the second may
// reach the callback installed afterwards, so nothing is held back for later.
TEST_F(SlamCloudPointDataClientTest, payloadsWithoutACallbackAreDropped) {
  client->setPayloadCallback({});
  client->handleReceiveData(portOf(DataPort::pose), payloads::markerEnvelope(posePayload(1)));
  client->setPayloadCallback([this](SlamDataType type, const QByteArray& payload) {
    received.push_back({type, payload});
  });
  client->handleReceiveData(portOf(DataPort::pose), payloads::markerEnvelope(posePayload(2)));
  EXPECT_THAT(received, ElementsAre(SlamAlgData{SlamDataType::pose, posePayload(2)}));
}

}  // namespace
}  // namespace veyrun
