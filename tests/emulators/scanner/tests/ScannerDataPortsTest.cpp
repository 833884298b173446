/*
 * Connects TCP clients to the emulator's data ports and compares the bytes they receive with the
 * payloads sent. The fixture starts three ports in the order pointCloud, pose, frame, and a test
 * waits until its clients are counted before it sends. The last test drives the built program
 * through a script file and reads the port numbers from its output.
 */
#include "ScannerDataPorts.h"

#include <memory>
#include <vector>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "BuildPath.h"
#include "support/TestTimeout.h"

namespace veyrun::emulator {
namespace {

using namespace std::chrono_literals;

// A client of one data port that keeps every byte and counts the reads.
struct PortReader {
  // The lambda holds this, so a reader must stay where it was built. It is connected before the
  // socket opens, so no early bytes are missed.
  explicit PortReader(quint16 port) {
    QObject::connect(&socket, &QTcpSocket::readyRead, [this] {
      bytes += socket.readAll();
      ++reads;
    });
    socket.connectToHost(QHostAddress::LocalHost, port);
  }
  QTcpSocket socket;
  QByteArray bytes;
  int reads = 0;
};

class ScannerDataPortsTest : public ::testing::Test {
 protected:
  ScannerDataPortsTest() {
    // Port 0 lets the system pick free ports, so parallel runs do not collide; tests ask port()
    // for the real numbers.
    EXPECT_TRUE(ports.start(QHostAddress::LocalHost, {0, 0, 0}))
        << ports.errorString().toStdString();
  }
  void waitForClients(DataPort which, int count) {
    ASSERT_TRUE(test::waitUntil([&] { return ports.server(which).clientCount() == count; }));
  }

  ScannerDataPorts ports;
};

TEST_F(ScannerDataPortsTest, encloseEachPayloadInMarkersForEveryClient) {
  PortReader first(ports.port(DataPort::pose));
  PortReader second(ports.port(DataPort::pose));
  waitForClients(DataPort::pose, 2);
  // The length is given because the second payload starts with a zero byte, where a C string would
  // end.
  ports.sendPayloads(DataPort::pose, {"p1", QByteArray("\x00\x01", 2)});

  const QByteArray expected = "#ORVEL#p1#ORVEL##ORVEL#" + QByteArray("\x00\x01", 2) + "#ORVEL#";
  for (PortReader* reader : {&first, &second}) {
    EXPECT_TRUE(test::waitUntil([&] { return reader->bytes.size() >= expected.size(); }));
    EXPECT_EQ(reader->bytes, expected);
  }
}

TEST_F(ScannerDataPortsTest, garbageComesFirstAndChunksLeaveSeparately) {
  PortReader reader(ports.port(DataPort::frame));
  waitForClients(DataPort::frame, 1);
  ports.sendPayloads(DataPort::frame, {QByteArray(30, 'f')},
                     {.garbage = "junk", .chunkSize = 16, .gap = 100ms});

  // The garbage stands outside the markers: 4 bytes of it, two markers of 7 and 30 of payload make
  // 48.
  const QByteArray expected = "junk#ORVEL#" + QByteArray(30, 'f') + "#ORVEL#";
  ASSERT_TRUE(test::waitUntil([&] { return reader.bytes.size() >= expected.size(); }));
  EXPECT_EQ(reader.bytes, expected);
  // Three pieces leave, but TCP may merge neighbours into one read, so two reads are enough.
  EXPECT_GE(reader.reads, 2);  // 48 bytes in pieces of 16, 100 ms apart
  EXPECT_FALSE(ports.server(DataPort::frame).isSending());
}

TEST_F(ScannerDataPortsTest, portInUseFailsTheStartAndLeavesNothingOpen) {
  ScannerDataPorts clash;
  // The middle entry asks for the pose port the fixture already holds. pointCloud must not stay
  // open after that, so its port reads 0.
  EXPECT_FALSE(clash.start(QHostAddress::LocalHost, {0, ports.port(DataPort::pose), 0}));
  EXPECT_TRUE(clash.errorString().contains(QString::number(ports.port(DataPort::pose))));
  EXPECT_EQ(clash.port(DataPort::pointCloud), 0);
}

#ifdef SCANNER_EMULATOR_PATH
TEST(ScannerDataPortsProgramTest, scriptSendsPayloadsOnThePrintedPorts) {
  QTemporaryDir dir;
  // Payloads and garbage are base64 in the script, since JSON text cannot carry arbitrary bytes.
  const QJsonObject cue{
      {"port", "pointCloud"},
      {"payloads", QJsonArray{QString::fromLatin1(QByteArray("cloud").toBase64())}},
      {"garbage", QString::fromLatin1(QByteArray("xx").toBase64())},
      {"everyMs", 50}};
  QFile script(dir.filePath("script.json"));
  ASSERT_TRUE(script.open(QIODevice::WriteOnly));
  script.write(QJsonDocument(QJsonObject{{"data", QJsonArray{cue}}}).toJson());
  script.close();

  QProcess program;
  program.start(SCANNER_EMULATOR_PATH, {"--listen", "127.0.0.1:0", "--data-ports", "0,0,0",
                                        "--script", script.fileName()});
  ASSERT_TRUE(program.waitForStarted());
  QByteArray printed;
  const QRegularExpression portsLine(R"(data ports (\d+) (\d+) (\d+))");
  ASSERT_TRUE(test::waitUntil(
      [&] {
        // Output may arrive in parts, so it is collected and searched as a whole.
        printed += program.readAllStandardOutput();
        return portsLine.match(QString::fromUtf8(printed)).hasMatch();
      },
      test::longWait))
      << printed.toStdString();
  const auto match = portsLine.match(QString::fromUtf8(printed));

  PortReader reader(static_cast<quint16>(match.captured(1).toUInt()));
  // The cue repeats every 50 ms, so a reader that joins late still gets a full round; contains
  // allows for whatever came before it.
  EXPECT_TRUE(test::waitUntil([&] { return reader.bytes.contains("xx#ORVEL#cloud#ORVEL#"); },
                              test::longWait));
  program.terminate();
  EXPECT_TRUE(program.waitForFinished(veyrun_test::scaledMs(5000)));
}
#endif

}  // namespace
}  // namespace veyrun::emulator
