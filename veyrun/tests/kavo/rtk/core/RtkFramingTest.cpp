/*
 * Checks both directions of the receiver's text protocol. Outgoing commands become a checksummed
 * line. Incoming chunks go into a ReceiveAssembly, which holds incomplete text and gives back
 * pieces whose checksum matches; a piece is then decoded as a command or, when it begins with "#",
 * as a board log. Tests that feed text build their own assembly, so nothing buffered passes
 * between them. The one that goes through a manager must turn the event loop before the pieces
 * arrive.
 */
#include <gtest/gtest.h>

#include <QJsonDocument>

#include "RtkTestDoubles.h"
#include "kavo/rtk/core/Command.h"
#include "kavo/rtk/core/ReceiveAssembly.h"
#include "kavo/rtk/core/RtkFraming.h"
#include "kavo/rtk/core/model/SatelliteInfo.h"
#include "support/ManualTimerSource.h"

namespace kavo {
namespace {

const QString gsa = QStringLiteral("$GNGSA,M,3,30,21,01,07,08,,,,,,,,1.4,0.6,1.3*2F");

struct WireCase {
  const char* label;
  Command command;
  // False for a plain NMEA sentence, whose name already carries its "$"; true puts "$OV," in
  // front.
  bool orvel;
  const char* wire;
};

// The checksum is the XOR of the characters between "$" and "*", in two hex digits. For
// "OV,APNMES" it is 31; an empty body still writes its comma, 2c, which turns 31 into 1d, so no
// body and an empty body can be told apart.
TEST(RtkFramingTest, WritesTheWireFormWithLowerCaseChecksum) {
  const std::vector<WireCase> cases = {
      {"bare", Command{.name = "APNGET", .body = std::nullopt}, true, "$OV,APNGET*3c"},
      {"absent fields", Command{.name = "APNMES", .body = Fields{"12345", {}, {}, {}}}, true,
       "$OV,APNMES,12345,,,*00"},
      {"body none", Command{.name = "APNMES", .body = std::nullopt}, true, "$OV,APNMES*31"},
      {"empty body", Command{.name = "APNMES", .body = Fields{}}, true, "$OV,APNMES,*1d"},
      {"satellites", Command{.name = "SATEGSV", .body = fieldsOf({"15"})}, true,
       "$OV,SATEGSV,15*5c"},
      {"plain NMEA",
       Command{.name = "$GPGST",
               .body = fieldsOf(
                   {"060944.00", "2.000", "1.037", "0.839", "276.812", "0.842", "1.034", "2.192"})},
       false, "$GPGST,060944.00,2.000,1.037,0.839,276.812,0.842,1.034,2.192*55"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(toRtkCmd(c.command, c.orvel), QString::fromLatin1(c.wire)) << c.label;
  }
}

TEST(RtkFramingTest, AcceptsEitherDigitCaseAndDropsAnyOtherChecksum) {
  EXPECT_TRUE(checkSumValid(gsa));
  EXPECT_TRUE(checkSumValid(QString(gsa).replace("*2F", "*2f")));
  // F2 has the digits swapped, 2E and 3F are each wrong in one digit, and 2G is not a hex number.
  for (const char* digits : {"2E", "F2", "00", "3F", "2G"}) {
    ReceiveAssembly assembly;
    const QString wrong = QString(gsa).replace("2F", digits);
    EXPECT_FALSE(checkSumValid(wrong)) << digits;
    EXPECT_TRUE(assembly.feed(wrong).isEmpty()) << digits;
  }
  ReceiveAssembly assembly;
  EXPECT_EQ(assembly.feed(gsa), QStringList{gsa});
  EXPECT_TRUE(assembly.pending().isEmpty());
}

TEST(RtkFramingTest, SentenceInThreeChunksIsDispatchedOnceOnTheLast) {
  ReceiveAssembly assembly;
  const qsizetype star = gsa.indexOf('*');
  EXPECT_TRUE(assembly.feed(gsa.left(10)).isEmpty());
  // This chunk ends with the "*" itself, so the sentence has its star but neither checksum digit
  // and must still wait.
  EXPECT_TRUE(assembly.feed(gsa.mid(10, star + 1 - 10)).isEmpty());
  EXPECT_EQ(assembly.feed(gsa.mid(star + 1)), QStringList{gsa});
  EXPECT_TRUE(assembly.pending().isEmpty());
  EXPECT_TRUE(assembly.feed(QString()).isEmpty());
}

TEST(RtkFramingTest, TwoSentencesInOneChunkComeInOrderAndLeaveNothing) {
  const QString ack = QStringLiteral("$OV,COPSGET,ACK*09");
  ReceiveAssembly assembly;
  EXPECT_EQ(assembly.feed(gsa + ack), (QStringList{gsa, ack}));
  EXPECT_TRUE(assembly.pending().isEmpty());
}

// Text with no "$" or "#" is held and not dropped at once; both stretches of it go when the
// sentence arrives behind them.
TEST(RtkFramingTest, TextWithoutLeadWaitsAndGoesWhenALeadArrives) {
  ReceiveAssembly assembly;
  EXPECT_TRUE(assembly.feed(QStringLiteral("discover services...")).isEmpty());
  EXPECT_EQ(assembly.pending(), QStringLiteral("discover services..."));
  EXPECT_EQ(assembly.feed(QStringLiteral("subscribe services...") + gsa), QStringList{gsa});
  EXPECT_TRUE(assembly.pending().isEmpty());
}

TEST(RtkFramingTest, WhatFollowsTheChecksumStaysAndIsDroppedAtTheNextLead) {
  ReceiveAssembly assembly;
  // The piece runs to the next lead; decoding reads it only up to its last "*".
  EXPECT_EQ(assembly.feed(gsa + "tail"), QStringList{gsa + "tail"});
  EXPECT_EQ(assembly.pending(), QStringLiteral("tail"));
  EXPECT_EQ(assembly.feed(gsa), QStringList{gsa});
  EXPECT_TRUE(assembly.pending().isEmpty());
}

// Each chunk has 204 characters, so the fifth would bring "noise," to 6 + 5 * 204 = 1026, past the
// cap of 1024. About a million characters follow, yet one console line is all that may appear, and
// it must not quote the payload.
TEST(RtkFramingTest, BufferStaysWithinItsCapAndRecovers) {
  struct Case {
    const char* label;
    QString start;
  };
  const std::vector<Case> cases = {{"no lead", QStringLiteral("noise,")},
                                   {"no checksum", QStringLiteral("$GPGGA,1")}};
  for (const auto& c : cases) {
    test::ConsoleCapture console;
    ReceiveAssembly assembly(1024);
    EXPECT_TRUE(assembly.feed(c.start).isEmpty());
    const QString chunk = QStringLiteral("abc,") + QString(200, QLatin1Char('x'));
    for (int i = 0; i < 5000; ++i) {
      ASSERT_TRUE(assembly.feed(chunk).isEmpty()) << c.label;
      ASSERT_LE(assembly.pending().size(), 1024) << c.label;
    }
    EXPECT_EQ(console.lines.size(), 1) << c.label;
    for (const auto& line : console.lines) EXPECT_FALSE(line.contains("xxx")) << c.label;
    EXPECT_EQ(assembly.feed(gsa), QStringList{gsa}) << c.label;
    EXPECT_TRUE(assembly.pending().isEmpty()) << c.label;
  }
}

// The "*12" inside the last field looks like a checksum ahead of the real one. The reply is given
// up whole, and the next sentence must still come through.
TEST(RtkFramingTest, AFieldHoldingAStarAndTwoHexDigitsDropsTheWholePiece) {
  const QString reply = toRtkCmd(Command{
      .name = "NTRIPMES", .body = fieldsOf({"0", "caster", "2101", "MP", "user", "ab*12cd"})});
  ReceiveAssembly assembly;
  EXPECT_TRUE(assembly.feed(reply).isEmpty());
  EXPECT_TRUE(assembly.feed(gsa).size() == 1);
}

TEST(RtkFramingTest, DispatchesRunLaterOneTaskEachInOrder) {
  veyrun::test::ManualTimerSource timers;
  test::RoutingManager manager(timers);
  const QString ack = QStringLiteral("$OV,COPSGET,ACK*09");
  // The last five characters open a third sentence and stay buffered, while the two complete ones
  // wait for the event loop.
  manager.onReceivedData(gsa + ack + gsa.left(5));
  EXPECT_TRUE(manager.dispatched.isEmpty());
  QCoreApplication::processEvents();
  EXPECT_EQ(manager.dispatched, (QStringList{gsa, ack}));
  EXPECT_EQ(manager.receiveBuffer().pending(), gsa.left(5));
}

struct CommandCase {
  const char* label;
  const char* piece;
  std::optional<Command> expected;  // none: cannot be decoded
};

// Decoding does not compare the checksum: `$OV,SPPK,ACK*00` would need 48 and still decodes, so
// that check belongs to the assembly before it. After "$OV," a bare name is enough, even an empty
// one, while an NMEA piece needs a comma.
TEST(RtkFramingTest, DecodesPiecesToCommands) {
  const std::vector<CommandCase> cases = {
      {"maker reply", "$OV,COPS,0,22201*39",
       Command{.name = "COPS", .body = fieldsOf({"0", "22201"})}},
      {"bare command", "$OV,GETVER*22", Command{.name = "GETVER", .body = std::nullopt}},
      {"acknowledgement", "$OV,SPPK,ACK*00", Command{.name = "SPPK", .body = fieldsOf({"ACK"})}},
      {"nmea", "$GPGST,060944.00,2.000*55",
       Command{.name = "GPGST", .body = fieldsOf({"060944.00", "2.000"})}},
      {"nmea empty field", "$GPGGA,*00", Command{.name = "GPGGA", .body = fieldsOf({""})}},
      {"no comma", "$GPGGA*56", std::nullopt},
      {"only a lead", "$", std::nullopt},
      {"maker without name", "$OV,*00", Command{.name = "", .body = std::nullopt}},
  };
  for (const auto& c : cases) {
    const auto decoded = decodeToCommand(QString::fromLatin1(c.piece));
    ASSERT_EQ(decoded.has_value(), c.expected.has_value()) << c.label;
    if (decoded) {
      EXPECT_EQ(*decoded, *c.expected) << c.label;
    }
  }
  const auto ack = decodeToCommand(QStringLiteral("$OV,COPSGET,ACK*09"));
  ASSERT_TRUE(ack);
  EXPECT_TRUE(isAck(*ack));
  EXPECT_EQ(ack->name, "COPSGET");
  // NACK counts as well, so isAck alone does not tell acceptance from refusal.
  EXPECT_TRUE(isAck(*decodeToCommand(QStringLiteral("$OV,ROVER,NACK*00"))));
  EXPECT_FALSE(isAck(*decodeToCommand(QStringLiteral("$OV,GETVER*22"))));
}

// A header needs ten comma fields, the name included: a to h make nine with it and fail, 1 to 9
// make ten. A log without a body, or with a name that has no decoder, is still a success but
// leaves `info` null, so callers must test it.
TEST(RtkFramingTest, DecodesBoardLogs) {
  const auto short_ = decodeToMessage(QStringLiteral("#SATVIS2A,a,b,c,d,e,f,g,h;GPS*00"));
  ASSERT_FALSE(short_);
  EXPECT_EQ(short_.error().detail, "decode MessageHeader data length < 10");

  const auto noBody = decodeToMessage(QStringLiteral("#SATVIS2A,1,2,3,4,5,6,7,8,9*00"));
  ASSERT_TRUE(noBody);
  EXPECT_EQ(noBody->info, nullptr);
  EXPECT_EQ(noBody->header.leapSecondForGps, "9");
  const QJsonObject json = noBody->toJson();
  EXPECT_EQ(json.keys(), QStringList{"header"});
  // QJsonObject gives its keys sorted, so the expected names are alphabetical and not in wire
  // order.
  EXPECT_EQ(json["header"].toObject().keys(),
            (QStringList{"idleTime", "leapSecondForGps", "name", "port", "receiverStatus",
                         "reserved", "seconds", "sequence", "timeStatus", "week"}));
  EXPECT_EQ(json["header"]["name"].toString(), "SATVIS2A");
  EXPECT_EQ(json["header"]["sequence"].toString(), "2");

  const auto log = decodeToMessage(
      QStringLiteral("#SATVIS2A,COM1,0,72.0,FINESTEERING,2167,166185.000,02000000,b1f6,16248;"
                     "GPS,TRUE,TRUE,2,2,0,0,61.0,-3539.5,-3538.6,5,0,0,31.0,1053.2,1053.7*00"));
  ASSERT_TRUE(log);
  const auto* info = log->info ? exactly<SatelliteInfo>(*log->info) : nullptr;
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->system, "GPS");
  EXPECT_TRUE(info->isVisible);
  ASSERT_TRUE(info->satellites);
  EXPECT_EQ(info->satellites->size(), 2);

  const auto unknown = decodeToMessage(QStringLiteral("#BESTPOSA,1,2,3,4,5,6,7,8,9;x,y*00"));
  ASSERT_TRUE(unknown);
  EXPECT_EQ(unknown->info, nullptr);
}

// Each piece keeps its lead and runs to the next one; the "x" before the first is lost.
// encodeCheckSum takes the text without lead and star.
TEST(RtkFramingTest, SplitsAtEveryLead) {
  EXPECT_TRUE(dataSplit(u"no lead here").isEmpty());
  EXPECT_EQ(dataSplit(u"x$a#b$c"), (QStringList{"$a", "#b", "$c"}));
  EXPECT_EQ(encodeCheckSum(u"OV,APNGET"), "3c");
}

}  // namespace
}  // namespace kavo
