#include <memory>

#include <QDir>
#include <QFile>
#include <QNetworkDatagram>
#include <QSignalSpy>
#include <QUdpSocket>

#include <gtest/gtest.h>

#include "RtkDatagramService.h"
#include "kavo/common/log/OvLogWriter.h"
#include "slam/src/rtk/RtkManager.h"
#include "support/LogLines.h"
#include "support/ManualTimerSource.h"
#include "support/TempFolders.h"
#include "support/TestTimeout.h"

namespace veyrun {
namespace {

using emulator::RtkDatagramService;
using namespace std::chrono_literals;

// Fields: utc, lat, N/S, lon, E/W, quality, sats, hdop, alt, M, undulation, M, age, station.
const QByteArray gga4x12 =
    "$GPGGA,063000.00,3030.0000000,N,11430.0000000,E,4,12,0.8,30.1,M,-10.2,M,,*5C\r\n";
const QByteArray gga1x07 =
    "$GNGGA,063001.00,3030.0000000,S,11430.0000000,W,1,07,1.5,30.1,M,-10.2,M,,*5C\r\n";
// Carries no position: sent behind a GGA it must be published along with it, yet leave the fix as
// the GGA set it.
const QByteArray gsv = "$GPGSV,3,1,12,01,40,083,46,02,17,308,41,12,07,344,39,14,22,228,45*75\r\n";

class FakeScanner final : public RtkLinkDevice {
 public:
  FakeScanner(QString serial, SlamDeviceType model, QString address)
      : serialNumber(std::move(serial)), model(model), address(std::move(address)) {}
  QString serial() const override { return serialNumber; }
  SlamDeviceType deviceType() const override { return model; }
  bool isConnected() const override { return connected; }
  QString targetAddress() const override { return address; }

  QString serialNumber;
  SlamDeviceType model;
  QString address;
  bool connected = true;
};

bool loopbackDatagram(const QHostAddress& address, quint16) {
  if (!address.isLoopback()) {
    ADD_FAILURE() << "datagram to a non-loopback host: " << address.toString().toStdString();
    return false;
  }
  return true;
}

// Members are destroyed in reverse order, so the manager goes before the scanner, the timers and
// the time that its clock lambda reads.
class RtkManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Port 0 lets the system pick a free port, which is known only after listen; targetPort must
    // therefore be filled in afterwards.
    ASSERT_TRUE(scanner.listen(QHostAddress("127.0.0.2"), 0));
    RtkLinkSettings settings;
    settings.bindAddress = QHostAddress::LocalHost;
    settings.targetPort = scanner.port();
    settings.datagramCheck = loopbackDatagram;
    manager = std::make_unique<RtkManager>(timers, settings, [this] { return now; });
  }

  std::shared_ptr<FakeScanner> quillon(const QString& serial = "Q1",
                                       const QString& address = "127.0.0.2") {
    return std::make_shared<FakeScanner>(serial, SlamDeviceType::quillon, address);
  }
  // The clock moves before the timers, so a tick fired by this step already reads the new time.
  void advance(std::chrono::milliseconds by) {
    now = now.addMSecs(by.count());
    timers.advance(by);
  }
  // Waits for at least count datagrams, then demands exactly that many, so a doubled Hello fails.
  // The count runs from the start of the test, not from the last call.
  bool helloCount(qsizetype count) {
    return test::waitUntil([&] { return scanner.received().size() >= count; }) &&
           scanner.received().size() == count;
  }
  // Sends the datagram, then one GGA as a marker, and waits until the marker was decoded.
  void deliverThenMark(RtkModule& module, const QByteArray& bytes) {
    // The spy exists before anything is sent, so no signal is missed. The port is asked for at
    // each call because the link can reopen on another one.
    QSignalSpy marked(&module, &RtkModule::data);
    scanner.sendUnprompted(bytes, QHostAddress::LocalHost, manager->localPort());
    scanner.sendUnprompted(marker, QHostAddress::LocalHost, manager->localPort());
    // Once the marker is decoded, the datagram before it has been dealt with, so a dropped one is
    // recognised without a time-out. ASSERT_TRUE needs a void function, hence the result goes to
    // delivered.
    ASSERT_TRUE(test::waitUntil([&] {
      return !marked.isEmpty() && marked.last().at(0).toString().startsWith("$GPGGA,235959");
    }));
    delivered.clear();
    for (qsizetype i = 0; i + 1 < marked.size(); ++i) delivered << marked.at(i).at(0).toString();
  }

  // No other sentence here has the time 235959, and quality 2 with 9 satellites tells its fix from
  // the others.
  const QByteArray marker =
      "$GPGGA,235959.00,3030.0000000,N,11430.0000000,E,2,09,0.9,30.1,M,-10.2,M,,*5C\r\n";
  test::TempFolders folders;
  test::ManualTimerSource timers;
  QDateTime now = QDateTime(QDate(2026, 5, 1), QTime(8, 0));
  RtkDatagramService scanner;
  std::unique_ptr<RtkManager> manager;
  QStringList delivered;
};

// The first Hello goes out at 3 s and its reply sets the fix. The ticks at 6, 9 and 12 s keep it,
// the one at 15 s clears it, 12 s after the GGA, and the one at 18 s sends from a new port.
TEST_F(RtkManagerTest, helloEveryTickDecodesTheFixAndSilenceReopensOnANewPort) {
  scanner.setHelloReplies({gga4x12 + gsv});
  const auto device = quillon();
  manager->switchDevice(device);
  RtkModule* module = manager->getRtkModule(*device);
  ASSERT_NE(module, nullptr);
  QSignalSpy published(module, &RtkModule::data);

  advance(2999ms);
  EXPECT_TRUE(scanner.received().isEmpty());
  advance(1ms);
  ASSERT_TRUE(helloCount(1));
  EXPECT_EQ(scanner.received().at(0).data, "Hello");
  EXPECT_EQ(scanner.received().at(0).sender, QHostAddress::LocalHost);
  const quint16 firstPort = scanner.received().at(0).senderPort;
  ASSERT_TRUE(test::waitUntil([&] { return published.size() == 1; }));
  EXPECT_EQ(module->gnss().quality, kavo::GpsState::fixedSolution);
  EXPECT_EQ(module->gnss().sats, 12);
  // The sentence holds degrees and minutes: 3030.0 is 30 + 30/60 = 30.5, and 11430.0 is 114 +
  // 30/60 = 114.5.
  EXPECT_DOUBLE_EQ(*module->gnss().latitude, 30.5);
  EXPECT_DOUBLE_EQ(*module->gnss().longitude, 114.5);
  EXPECT_DOUBLE_EQ(*module->gnss().hdop, 0.8);
  // The cut ends before the last carriage return; both sentences are in it.
  EXPECT_EQ(published.at(0).at(0).toString(), QString(gga4x12 + gsv).chopped(2));

  scanner.setHelloReplies({});
  for (int tick = 2; tick <= 4; ++tick) {
    advance(3s);  // 9 s of silence at most: the fix stays
    ASSERT_TRUE(helloCount(tick));
    EXPECT_FALSE(module->gnss().isEmpty());
  }
  advance(3s);  // 12 s since the GGA
  ASSERT_TRUE(helloCount(5));
  EXPECT_TRUE(module->gnss().isEmpty());
  // The tick that clears the fix still sends from the old port; the new one first shows in the
  // sixth Hello.
  EXPECT_EQ(scanner.received().at(4).senderPort, firstPort);
  advance(3s);
  ASSERT_TRUE(helloCount(6));
  EXPECT_NE(scanner.received().at(5).senderPort, firstPort);
  EXPECT_EQ(scanner.received().at(5).senderPort, manager->localPort());
  EXPECT_EQ(timers.pendingCount(), 1u);
  const QString log = test::logLines(folders.get().appSupport).join('\n');
  EXPECT_TRUE(log.contains("device Q1")) << log.toStdString();
  EXPECT_TRUE(log.contains("send message"));
  EXPECT_TRUE(log.contains("clear rtk data lastTime:"));
}

TEST_F(RtkManagerTest, aFixFromAnotherHostChangesNothing) {
  const auto device = quillon();
  manager->switchDevice(device);
  RtkModule& module = *manager->getRtkModule(*device);
  // The sentence itself is as good as the scanner's, so the sender's host alone decides. Had it
  // been taken, delivered would hold it ahead of the marker.
  QUdpSocket foreign;
  ASSERT_TRUE(foreign.bind(QHostAddress("127.0.0.3"), 0));
  foreign.writeDatagram(gga4x12, QHostAddress::LocalHost, manager->localPort());
  deliverThenMark(module, QByteArray());
  EXPECT_EQ(module.gnss().quality, kavo::GpsState::pseudoRange);
  EXPECT_EQ(module.gnss().sats, 9);
  EXPECT_TRUE(delivered.isEmpty());
}

TEST_F(RtkManagerTest, datagramsWithoutACutAreDroppedAndOthersAreCut) {
  const auto device = quillon();
  manager->switchDevice(device);
  RtkModule& module = *manager->getRtkModule(*device);
  struct Case {
    const char* name;
    QByteArray bytes;
    QStringList expected;
  };
  // A cut runs from the first dollar to just before the last carriage return, and exists only if
  // the dollar comes first. In the noise case the dollar is at 2 and the last carriage return at
  // 15, so 13 bytes come out, the inner line end included.
  const Case cases[] = {
      {"no dollar", "GPGGA,1,2,3\r\n", {}},
      {"carriage return only at 0", "\r$GPGGA,1,2*00\n", {}},
      {"dollar after the last carriage return", "abc\r\n$GPGGA,1*00", {}},
      {"noise around the cut", "xx$GPGSV,1*00\r\n\r\nyy", {"$GPGSV,1*00\r\n"}},
      {"a byte 0x80 in the cut", QByteArray("$GPGSV,1,\x80*00\r\n"), {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    deliverThenMark(module, c.bytes);
    EXPECT_EQ(delivered, c.expected);
  }
  // The RTK log takes the non-ASCII cut with a replacement character.
  kavo::OvLogWriter::flushAll();
  QFile log(QDir(folders.get().appSupport).filePath("log/rtk_0.txt"));
  ASSERT_TRUE(log.open(QIODevice::ReadOnly));
  const QString text = QString::fromUtf8(log.readAll());
  EXPECT_TRUE(text.contains(QStringLiteral("$GPGSV,1,\uFFFD*00"))) << text.toStdString();
  EXPECT_FALSE(text.contains(QStringLiteral("GPGGA,1,2,3")));
  EXPECT_TRUE(test::logLines(folders.get().appSupport).join('\n').contains("readUdpMessage"));
}

TEST_F(RtkManagerTest, aMaximalDatagramIsHandledInOnePiece) {
  const auto device = quillon();
  manager->switchDevice(device);
  RtkModule& module = *manager->getRtkModule(*device);
  QByteArray big = gga1x07;
  // 65507 bytes is the largest UDP payload over IPv4: 65535 less 20 for the IP header and 8 for
  // the UDP header. The filler leaves one byte for the closing carriage return.
  big.append(QByteArray(65507 - big.size() - 1, 'x'));
  big.append('\r');
  ASSERT_EQ(big.size(), 65507);
  deliverThenMark(module, big);
  ASSERT_EQ(delivered.size(), 1);
  // The dollar is at 0 and the carriage return at 65506, so an untruncated cut has 65506
  // characters.
  EXPECT_EQ(delivered.at(0).size(), 65506);
}

// The reply arrives while the pellar is current and must not end up in the quillon's module, which
// still exists from the first switch.
TEST_F(RtkManagerTest, aPellarIsGreetedButDecodedNowhere) {
  const auto device = quillon();
  manager->switchDevice(device);
  RtkModule& module = *manager->getRtkModule(*device);
  scanner.setHelloReplies({gga4x12});
  const auto pellar = std::make_shared<FakeScanner>("P1", SlamDeviceType::pellar, "127.0.0.2");
  manager->switchDevice(pellar);
  EXPECT_EQ(manager->current(), pellar);
  EXPECT_EQ(manager->getRtkModule(*pellar), nullptr);
  QSignalSpy published(&module, &RtkModule::data);
  advance(3s);
  ASSERT_TRUE(helloCount(1));
  QCoreApplication::processEvents();
  // The condition never holds, so the wait runs out its time and gives a wrongly routed reply the
  // chance to show.
  test::waitUntil([] { return false; }, 200ms);
  EXPECT_TRUE(published.isEmpty());
  EXPECT_TRUE(module.gnss().isEmpty());
}

TEST_F(RtkManagerTest, switchingBackKeepsTheModuleByItsSerialAndEmptiesItsFix) {
  auto first = quillon("Q7");
  manager->switchDevice(first);
  RtkModule* module = manager->getRtkModule(*first);
  deliverThenMark(*module, QByteArray());
  ASSERT_FALSE(module->gnss().isEmpty());
  // Another object for the same scanner, then a repeat while the link runs: one task.
  manager->switchDevice(quillon("Q7"));
  EXPECT_EQ(manager->getRtkModule(*quillon("Q7")), module);
  EXPECT_TRUE(module->gnss().isEmpty());
  EXPECT_NE(manager->getRtkModule(*quillon("Q8")), module);
  manager->switchDevice(first);
  EXPECT_EQ(timers.pendingCount(), 1u);
  advance(3s);
  ASSERT_TRUE(helloCount(1));
}

TEST_F(RtkManagerTest, noHelloToADisconnectedScannerOrOneWithoutAnIpAddress) {
  auto device = quillon();
  device->connected = false;
  manager->switchDevice(device);
  advance(3s);
  auto named = quillon("Q2", "scanner.local");
  manager->switchDevice(named);
  advance(3s);
  test::waitUntil([] { return false; }, 200ms);
  EXPECT_TRUE(scanner.received().isEmpty());
  // The task goes on.
  manager->switchDevice(quillon("Q3"));
  advance(3s);
  ASSERT_TRUE(helloCount(1));
}

TEST(RtkModuleTest, ggaFieldsFollowTheSentenceAndBrokenPiecesCostOnlyThemselves) {
  QDateTime clock(QDate(2026, 5, 1), QTime(8, 0));
  RtkModule module([&] { return clock; });
  QSignalSpy changed(&module, &RtkModule::gnssChanged);
  // Of the four pieces only the first is a complete GGA; the garbage, the bare $GPGGA and the GSV
  // leave the fix alone, hence a single gnssChanged.
  module.addRtkData(QString(gga4x12 + "garbage\r\n$GPGGA\r\n" + gsv).trimmed());
  EXPECT_EQ(changed.size(), 1);
  EXPECT_EQ(module.gnss().sats, 12);
  EXPECT_EQ(module.lastTime(), clock);
  clock = clock.addSecs(5);
  // Empty satellites keep the count; south and west are negative.
  module.addRtkData("$GNGGA,063002.00,3030.0000000,S,11430.0000000,W,5,,1.1,30.1,M,-10.2,M,,*00");
  EXPECT_EQ(module.gnss().sats, 12);
  EXPECT_EQ(module.gnss().quality, kavo::GpsState::floatSolution);
  EXPECT_DOUBLE_EQ(*module.gnss().latitude, -30.5);
  EXPECT_DOUBLE_EQ(*module.gnss().longitude, -114.5);
  EXPECT_EQ(module.gnss().utc, QStringLiteral("06:30:02.00"));
  EXPECT_EQ(module.lastTime(), clock);
  // An empty quality field means no fix.
  module.addRtkData("$GNGGA,063003.00,3030.0000000,N,11430.0000000,E,,08,1.1,30.1,M,-10.2,M,,*00");
  EXPECT_EQ(module.gnss().quality, kavo::GpsState::unavailable);
  EXPECT_EQ(module.gnss().sats, 8);
  module.clear();
  EXPECT_TRUE(module.gnss().isEmpty());
  // Clearing empties the fix but keeps the time of the last sentence.
  EXPECT_EQ(module.lastTime(), clock);
}

}  // namespace
}  // namespace veyrun
