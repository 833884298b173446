/*
 * Decodes receiver sentences and checks the typed records that come out, field by field. Input
 * goes in two ways: a whole sentence is framed into a Command first, while a bare field list is
 * put into a Command directly, so those cases need no checksum. Both end in
 * DecodeManager::tryDecode, which gives a null record on a bad body. A few tests call a record's
 * own fromArr instead, for equality, time stamps and masking.
 */
#include <gtest/gtest.h>

#include <limits>

#include <QHash>

#include "RtkTestDoubles.h"
#include "kavo/rtk/core/RtkFraming.h"
#include "kavo/rtk/core/decoder/DecodeManager.h"
#include "kavo/rtk/core/model/NmeaRecords.h"
#include "kavo/rtk/core/model/OrvelRecords.h"
#include "kavo/rtk/core/model/SatelliteInfo.h"

namespace kavo {
namespace {

InfoPtr decodeText(const QString& piece) {
  const auto command = decodeToCommand(piece);
  if (!command) return nullptr;
  return DecodeManager::instance().tryDecode(*command);
}

InfoPtr decodeBody(const char* name, const QStringList& fields) {
  return DecodeManager::instance().tryDecode(Command{.name = name, .body = fieldsOf(fields)});
}

// Only the first six fields vary. The row has 13 fields: the last one is the empty age, and no
// station id follows it, which is why the quality cases expect both age and stnId to be unset.
QStringList gga(const QString& time, const QString& lat, const QString& ns, const QString& lon,
                const QString& ew, const QString& quality) {
  return {time, lat, ns, lon, ew, quality, "24", "4.4", "22.6301", "M", "-3.8591", "M", ""};
}

TEST(RtkRecordsTest, GgaQualityPositionAndTime) {
  struct Case {
    const char* label;
    QStringList body;
    GpsState quality;
    std::optional<double> latitude;
    std::optional<double> longitude;
    std::optional<QString> utc;
  };
  // NMEA writes degrees and minutes run together: 2233.16980787 is 22 degrees and 33.16980787
  // minutes, so 22 + 33.16980787 / 60, about 22.5528.
  const double lat = 22 + 33.16980787 / 60;
  const double lon = 113 + 54.15179804 / 60;
  // South and west negate the value. Qualities 3, 8, -1 and empty still give a record, with the
  // state unavailable; a quality such as 1.5 gives no record at all and is covered with the bad
  // bodies.
  const std::vector<Case> cases = {
      {"fixed", gga("065638.00", "2233.16980787", "N", "11354.15179804", "E", "4"),
       GpsState::fixedSolution, lat, lon, QString("06:56:38.00")},
      {"west and south", gga("065638.00", "2233.16980787", "S", "11354.15179804", "W", "5"),
       GpsState::floatSolution, -lat, -lon, QString("06:56:38.00")},
      {"quality 3", gga("", "", "", "", "", "3"), GpsState::unavailable, {}, {}, {}},
      {"quality empty", gga("", "2233", "N", "11354", "E", ""), GpsState::unavailable, {}, {}, {}},
      {"quality 8", gga("1", "", "", "", "", "8"), GpsState::unavailable, {}, {}, {}},
      {"quality negative", gga("", "", "", "", "", "-1"), GpsState::unavailable, {}, {}, {}},
  };
  for (const auto& c : cases) {
    const InfoPtr record = decodeBody("GNGGA", c.body);
    ASSERT_NE(record, nullptr) << c.label;
    const auto* fix = exactly<GPGGA>(*record);
    ASSERT_NE(fix, nullptr) << c.label;
    EXPECT_EQ(fix->quality, c.quality) << c.label;
    EXPECT_EQ(fix->utc, c.utc) << c.label;
    ASSERT_EQ(fix->latitude.has_value(), c.latitude.has_value()) << c.label;
    if (c.latitude) {
      EXPECT_NEAR(*fix->latitude, *c.latitude, 1e-12) << c.label;
    }
    ASSERT_EQ(fix->longitude.has_value(), c.longitude.has_value()) << c.label;
    if (c.longitude) {
      EXPECT_NEAR(*fix->longitude, *c.longitude, 1e-12) << c.label;
    }
    EXPECT_EQ(fix->age, std::nullopt);
    EXPECT_EQ(fix->stnId, std::nullopt);
  }
  // North with west shows that each sign follows its own hemisphere letter: latitude stays
  // positive, longitude turns negative. The name GPGGA gives the same record type as GNGGA above.
  const auto fix = test::recordAs<GPGGA>(
      decodeBody("GPGGA", gga("065638.00", "2233.16980787", "N", "11354.15179804", "W", "4")));
  EXPECT_NEAR(*fix->latitude, 22.5528, 1e-4);
  EXPECT_NEAR(*fix->longitude, -113.9025, 1e-4);
  EXPECT_EQ(fix->sats, 24);
  EXPECT_EQ(fix->hdop, 4.4);
  EXPECT_EQ(fix->antennaAltitude, 22.6301);
  EXPECT_EQ(fix->undulation, -3.8591);
}

TEST(RtkRecordsTest, GsaOfTheSimulator) {
  const InfoPtr record = decodeText("$GNGSA,M,3,30,21,01,07,08,,,,,,,,1.4,0.6,1.3*2F");
  ASSERT_NE(record, nullptr);
  const auto* gsa = exactly<Gpgsa>(*record);
  ASSERT_NE(gsa, nullptr);
  EXPECT_EQ(gsa->modeType, "M");
  EXPECT_EQ(gsa->modeValue, 3);
  // The list keeps all 12 slots, five filled and seven empty, and holds text, so 01 keeps its
  // zero.
  EXPECT_EQ(gsa->prnIds, (QStringList{"30", "21", "01", "07", "08", "", "", "", "", "", "", ""}));
  EXPECT_EQ(gsa->pdop, 1.4);
  EXPECT_EQ(gsa->hdop, 0.6);
  EXPECT_EQ(gsa->vdop, 1.3);
}

TEST(RtkRecordsTest, GsvGroupsOfFour) {
  const InfoPtr record = decodeBody("GLGSV", {"3", "1", "11", "65", "40", "120", "45", "66", "",
                                              "200", "30", "67", "20", "310", "", "68", "12"});
  ASSERT_NE(record, nullptr);
  const auto* gsv = exactly<GSV>(*record);
  ASSERT_NE(gsv, nullptr);
  EXPECT_EQ(gsv->system, SatellitePositioningSystem::glonass);
  EXPECT_EQ(gsv->messageCount, 3);
  EXPECT_EQ(gsv->messageNumber, 1);
  EXPECT_EQ(gsv->satellitesInView, 11);
  // The group with an empty elevation is skipped and the trailing two fields are incomplete.
  ASSERT_EQ(gsv->satellites.size(), 2);
  EXPECT_EQ(gsv->satellites[0].prn, "65");
  EXPECT_EQ(gsv->satellites[1].prn, "67");
  // An empty signal strength, unlike an empty elevation, does not cost the satellite its place.
  EXPECT_EQ(gsv->satellites[1].snr, std::nullopt);

  const auto nine = test::recordAs<GSV>(
      decodeBody("GPGSV", {"3", "2", "9", "1", "10", "20", "30", "2", "11", "21", "31", "3"}));
  EXPECT_EQ(nine->satellites.size(), 2);
}

TEST(RtkRecordsTest, ErrorReportBitsAndPrecisions) {
  const auto ecode = [](const QString& code, const QString& lat) {
    return test::recordAs<ErrorInfo>(
        decodeBody("ECODE", {"19436.4", code, "0", "27", lat, "0.00638", "0.00703", "1"}));
  };
  const auto info = ecode("64", "0.00392");
  // 64 is 2 to the power 6, so only bit 6 is set. The loop runs one step past both ends of the
  // range, as bits -1 and 64 must answer false.
  for (int bit = -1; bit <= 64; ++bit) EXPECT_EQ(info->hasError(bit), bit == 6) << bit;
  EXPECT_EQ(info->signal, 27);
  EXPECT_EQ(info->mode, 1);
  EXPECT_EQ(info->latPh, 0.00392);
  // An empty precision becomes the largest double, so it ranks worse than a measured one.
  EXPECT_EQ(ecode("64", "")->latPh, std::numeric_limits<double>::max());
  // 18446744073709551616 is 2 to the power 64, one more than 64 bits can hold. An unreadable code
  // still gives a record, just with no bit set.
  for (const char* code : {"abc", "", "18446744073709551616", "99999999999999999999999"}) {
    const auto bad = ecode(code, "1");
    for (int bit = 0; bit < 64; ++bit) EXPECT_FALSE(bad->hasError(bit)) << code << " " << bit;
  }
  EXPECT_TRUE(ecode("2048", "1")->isCorsAccountError());
  // The smallest signed 64-bit number has just its top bit set, so a code sent as a negative
  // number still reports bit 63.
  EXPECT_TRUE(ecode("-9223372036854775808", "1")->hasError(63));
}

TEST(RtkRecordsTest, SourceTableRowOperatorAndApn) {
  const auto row = test::recordAs<MountPointInfo>(
      decodeBody("NTRIPSRT", {"x", "3", "2", "STR;RTCM32;RTCM32;RTCM 3.2;1005(10)"}));
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->count, "3");
  EXPECT_EQ(row->index, "2");
  EXPECT_EQ(row->type(), "STR");
  EXPECT_EQ(row->mountPoint(), "RTCM32");
  EXPECT_EQ(row->format(), "RTCM 3.2");
  EXPECT_TRUE(row->isFormDevice);
  // A row with only two parts still gives a record, but no mount point.
  const auto thin =
      test::recordAs<MountPointInfo>(decodeBody("NTRIPSRT", {"x", "3", "2", "STR;A"}));
  EXPECT_EQ(thin->mountPoint(), std::nullopt);

  // The operator code splits after three digits: 22201 gives 222 and 01, both kept as text so the
  // zero stays.
  const auto cops = test::recordAs<MccMnc>(decodeText("$OV,COPS,0,22201*39"));
  ASSERT_NE(cops, nullptr);
  EXPECT_EQ(cops->mcc, "222");
  EXPECT_EQ(cops->mnc, "01");
  EXPECT_FALSE(cops->isChina());
  EXPECT_TRUE(cops->isValid());

  // The two differ only in the first field and still count as equal, so that field is no part of
  // the identity, while the password is. Equal values must hash alike or a QHash could hold them
  // twice.
  const auto a = ApnInfo::fromArr(fieldsOf({"1", "cmnet", "u", "p"}));
  const auto b = ApnInfo::fromArr(fieldsOf({"2", "cmnet", "u", "p"}));
  ASSERT_TRUE(a && b);
  EXPECT_EQ(*a, *b);
  EXPECT_EQ(qHash(*a), qHash(*b));
  EXPECT_NE(*a, *ApnInfo::fromArr(fieldsOf({"1", "cmnet", "u", "q"})));
  EXPECT_TRUE(ApnInfo::fromArr(Fields{"0", {}, {}, {}})->isEmpty());

  const auto version = test::recordAs<VersionInfo>(decodeBody("VER", {"", "172", "1"}));
  EXPECT_EQ(version->softwareVersion, "172");
  EXPECT_EQ(version->type, std::nullopt);
  EXPECT_NE(decodeText("$OV,ACK*00"), nullptr);
}

// A row read again, even within one millisecond, is a row of the new answer and not the one
// a user picked from the last: the page keeps a pick only while the same row is on the list.
TEST(RtkRecordsTest, TheSameSourceRowReadTwiceIsTwoRows) {
  const auto body = fieldsOf({"x", "3", "2", "STR;A;id;RTCM 3.2"});
  const auto first = MountPointInfo::fromArr(body, true);
  const auto second = MountPointInfo::fromArr(body, true);
  ASSERT_TRUE(first && second);
  // The body is the same for both, so the time stamp is what makes the two rows unequal.
  EXPECT_LT(first->time, second->time);
  EXPECT_NE(*first, *second);
}

TEST(RtkRecordsTest, BadBodiesGiveNoRecordAndOneConsoleLine) {
  struct Case {
    const char* label;
    const char* name;
    std::optional<QStringList> body;
  };
  QStringList gsvCount = {"1x", "1", "4"};
  QStringList ggaQuality = gga("", "", "", "", "", "1.5");
  QStringList ggaSats = gga("", "", "", "", "", "1");
  ggaSats[6] = "1x";
  // Several short bodies are one field below what other tests here decode: 16 for GSA against 17,
  // 7 for ECODE against 8, 3 for APN against 4. Other rows hold text where an integer is needed,
  // or a count that the fields do not cover.
  const std::vector<Case> cases = {
      {"gga short", "GPGGA", QStringList(10, "1")},
      {"gsa short", "GNGSA", QStringList(16, "1")},
      {"gst short", "GPGST", QStringList(7, "1")},
      {"ecode short", "ECODE", QStringList(7, "1")},
      {"ntripmes short", "NTRIPMES", QStringList(5, "1")},
      {"ntripsrt short", "NTRIPSRT", QStringList(3, "1")},
      {"apn short", "APN", QStringList(3, "1")},
      {"cops short", "COPS", QStringList{"0"}},
      {"imsi short", "IMSI", QStringList{"0"}},
      {"imei short", "IMEI", QStringList{"0"}},
      {"gsv short", "GPGSV", QStringList{"1", "1"}},
      {"gsv count", "GPGSV", gsvCount},
      {"gsv number empty", "BDGSV", QStringList{"1", "", "4"}},
      {"gsv dash", "GAGSV", QStringList{"1", "1", "-"}},
      {"gga quality real", "GPGGA", ggaQuality},
      {"gga sats", "GPGGA", ggaSats},
      {"cops code", "COPS", QStringList{"0", "22"}},
      {"no body", "APN", std::nullopt},
      {"version no body", "VER", std::nullopt},
      {"satvis huge count", "SATVIS2A", QStringList{"GPS", "TRUE", "TRUE", "2147483647", "1"}},
      {"satvis one of two", "SATVIS2A",
       QStringList{"GPS", "TRUE", "TRUE", "2", "2", "0", "0", "61.0", "-3539.5", "-3538.6"}},
      {"satvis count real", "SATVIS2A", QStringList{"GPS", "TRUE", "TRUE", "1.5"}},
      {"satvis number", "SATVIS2A",
       QStringList{"GPS", "TRUE", "TRUE", "1", "2", "x", "61.0", "1.0"}},
  };
  for (const auto& c : cases) {
    // A new capture for each case keeps the line count per case. It takes messages of all
    // categories, so another log line during the decode would fail the case too.
    test::ConsoleCapture console;
    const InfoPtr record = DecodeManager::instance().tryDecode(Command{
        .name = c.name, .body = c.body ? std::optional<Fields>(fieldsOf(*c.body)) : std::nullopt});
    EXPECT_EQ(record, nullptr) << c.label;
    ASSERT_EQ(console.lines.size(), 1) << c.label;
    EXPECT_TRUE(
        console.lines[0].startsWith(QStringLiteral("unsupported info type:") + c.name + ",err:"))
        << c.label << " " << console.lines[0].toStdString();
  }
}

TEST(RtkRecordsTest, SecretsShowMaskedInTextForms) {
  const auto ntrip = NTripInfo::fromArr(fieldsOf({"0", "caster", "2101", "MP", "me", "s3cret"}));
  const auto apn = ApnInfo::fromArr(fieldsOf({"0", "cmnet", "me", "s3cret"}));
  ASSERT_TRUE(ntrip && apn);
  EXPECT_EQ(ntrip->password, "s3cret");
  for (const QString& text : {ntrip->toString(), apn->toString()}) {
    EXPECT_FALSE(text.contains("s3cret")) << text.toStdString();
    EXPECT_TRUE(text.contains("password: ***")) << text.toStdString();
  }
  // Six fields go in and five come out: the leading 0 is dropped. This form carries the real
  // password.
  EXPECT_EQ(ntrip->encode(), fieldsOf({"caster", "2101", "MP", "me", "s3cret"}));
}

}  // namespace
}  // namespace kavo
