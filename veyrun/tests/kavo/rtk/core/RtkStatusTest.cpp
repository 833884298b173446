/*
 * Feeds decoded records to an RtkStatus and checks the state it then holds and the part it reports
 * as last updated. A record is built from a field list through DecodeManager and applied, and the
 * event loop is run so that queued work ends before the checks. The fixture's listener collects
 * one entry for each publication, so tests can also count them. The last two tests do without the
 * fixture: one uses an APN database that cannot be read, the other checks the change tracking of
 * RtkStatusHelper.
 */
#include <gtest/gtest.h>

#include "RtkTestDoubles.h"
#include "kavo/rtk/core/RtkFraming.h"
#include "kavo/rtk/core/decoder/DecodeManager.h"
#include "kavo/rtk/core/status/ApnCheck.h"
#include "kavo/rtk/core/status/RtkStatus.h"
#include "kavo/rtk/core/status/RtkStatusHelper.h"

namespace kavo {
namespace {

InfoPtr record(const char* name, const QStringList& fields) {
  return DecodeManager::instance().tryDecode(Command{.name = name, .body = fieldsOf(fields)});
}

InfoPtr ecode(const QString& code, const QString& signal, const QString& mode) {
  return record("ECODE", {"19436.4", code, "0", signal, "0.00392", "0.00638", "0.00703", mode});
}

// The header's 12 in view stays fixed whatever the list holds, so the counts checked below come
// from the satellites listed.
InfoPtr gsv(const QString& count, const QString& number, const QStringList& prns) {
  QStringList fields = {count, number, "12"};
  for (const auto& prn : prns)
    fields << prn << "40"
           << "120"
           << "45";
  return record("GPGSV", fields);
}

class RtkStatusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    subscription = status.listen([this](const RtkStatus& published) {
      EXPECT_EQ(&published, &status);
      parts.push_back(published.lastUpdated());
    });
  }
  void apply(const InfoPtr& info) {
    // This ASSERT leaves only apply, not the calling test, which goes on with the status
    // unchanged.
    ASSERT_NE(info, nullptr);
    status.updateStatusFromInfo(info);
    test::drainEvents();
  }

  // The status is built on the database, so the database is declared first. The subscription comes
  // last and is thus destroyed first, before the parts its callback writes to.
  test::FakeApnDatabase database;
  RtkStatus status{database};
  std::vector<std::optional<RtkStatusPart>> parts;
  veyrun::Subscription subscription;
};

TEST_F(RtkStatusTest, ErrorReportSetsNetworkBitsAndWorkMode) {
  EXPECT_EQ(status.workMode(), WorkMode::changing);
  EXPECT_EQ(status.errorInfo().latPh, ErrorInfo::unknownPrecision);
  apply(ecode("32", "20", "2"));
  EXPECT_TRUE(status.network().has(NetworkError::simCard));
  EXPECT_EQ(status.workMode(), WorkMode::static_);
  apply(ecode("64", "27", "1"));
  EXPECT_TRUE(status.network().has(NetworkError::data));
  EXPECT_FALSE(status.network().has(NetworkError::simCard));
  EXPECT_EQ(status.network().quality, 27);
  EXPECT_EQ(status.workMode(), WorkMode::mobile);
  // An empty signal and mode 5 leave the old quality 27 and mobile in place, while code 0 replaces
  // the whole error set and clears the data bit.
  apply(ecode("0", "", "5"));
  EXPECT_EQ(status.workMode(), WorkMode::mobile);
  EXPECT_EQ(status.network().quality, 27);
  EXPECT_FALSE(status.network().has(NetworkError::data));
  apply(ecode("0", "1", ""));
  EXPECT_EQ(status.workMode(), WorkMode::mobile);
  // Mode 0 does set changing, unlike the empty mode and mode 5 above, which keep the last one.
  apply(ecode("0", "1", "0"));
  EXPECT_EQ(status.workMode(), WorkMode::changing);
  EXPECT_EQ(parts, std::vector<std::optional<RtkStatusPart>>(5, RtkStatusPart::ErrorInfo));
}

TEST_F(RtkStatusTest, GgaReplacesTheFixAndKeepsTheDilutions) {
  apply(DecodeManager::instance().tryDecode(
      *decodeToCommand(QStringLiteral("$GNGSA,M,3,30,21,01,07,08,,,,,,,,1.4,0.6,1.3*2F"))));
  apply(record("GPGGA", {"065638.00", "2233.16980787", "N", "11354.15179804", "E", "4", "24", "4.4",
                         "22.6301", "M", "-3.8591", "M", ""}));
  EXPECT_EQ(status.gnss().quality, GpsState::fixedSolution);
  EXPECT_EQ(status.gnss().sats, 24);
  // The dilution is the 0.6 of the GSA record; the 4.4 in the GGA is not taken over.
  EXPECT_EQ(status.gnss().hdop, 0.6);
  EXPECT_EQ(status.gnss().pdop, 1.4);
  apply(record("GPGGA", {"", "", "", "", "", "0", "", "", "", "", "", ""}));
  EXPECT_EQ(status.gnss().latitude, std::nullopt);
  EXPECT_EQ(status.gnss().quality, GpsState::unavailable);
  EXPECT_EQ(status.gnss().vdop, 1.3);
  EXPECT_EQ(parts, std::vector<std::optional<RtkStatusPart>>(3, RtkStatusPart::GnssStatus));
}

TEST_F(RtkStatusTest, SatelliteListsFollowTheGsvCycles) {
  const auto count = [&] {
    const auto it = status.satelliteInfo().find(SatellitePositioningSystem::gps);
    return it == status.satelliteInfo().end() ? -1 : int(it->second.size());
  };
  apply(gsv("3", "1", {"1", "2", "3", "4"}));
  apply(gsv("3", "2", {"5", "6", "7", "8"}));
  apply(gsv("3", "3", {"9", "10"}));
  EXPECT_EQ(count(), 10);
  // Message 1 starts a new cycle: the ten satellites (4 + 4 + 2) give way to its one.
  apply(gsv("3", "1", {"1"}));
  EXPECT_EQ(count(), 1);
  apply(gsv("3", "2", {"2", "3"}));
  // Message 2 arrives twice, and afterwards only as many satellites remain as this last message
  // lists. The same holds below for message 2 of a different total: {4, 5} leaves 2.
  apply(gsv("3", "2", {"4"}));
  EXPECT_EQ(count(), 1);
  apply(gsv("2", "2", {"4", "5"}));
  EXPECT_EQ(count(), 2);
  apply(record("GLGSV", {"1", "1", "1", "7", "1", "2", "3"}));
  EXPECT_EQ(count(), 2);
  EXPECT_EQ(status.satelliteInfo().at(SatellitePositioningSystem::glonass).size(), 1);
  EXPECT_EQ(parts.back(), RtkStatusPart::GSV);
}

TEST_F(RtkStatusTest, RecordsTheStatusDoesNotUsePublishNothing) {
  apply(record("VER", {"", "172"}));
  apply(record("NTRIPSRT", {"x", "1", "1", "STR;A;B;C"}));
  apply(std::make_shared<const AckInfo>());
  EXPECT_TRUE(parts.empty());
  EXPECT_EQ(status.lastUpdated(), std::nullopt);
}

struct ApnCase {
  const char* label;
  QStringList apn;
  QString operatorCode;
  bool apnError;
};

TEST_F(RtkStatusTest, ApnCheckAgainstTheOperator) {
  // One status runs through all cases, so a false row after a true one also shows that the bit is
  // cleared. Operator 46000 passes only with an empty APN; 26201 has no database entry and takes
  // anything; 22201 needs one of its listed names, and the one used sits in the second item.
  const std::vector<ApnCase> cases = {
      {"china wants none", {"0", "", "", ""}, "46000", false},
      {"china with an apn", {"0", "cmnet", "", ""}, "46000", true},
      {"unknown operator takes any", {"0", "anything", "", ""}, "26201", false},
      {"listed name", {"0", "iot.vodafone.it", "", ""}, "22201", false},
      {"unlisted name", {"0", "cmnet", "", ""}, "22201", true},
      {"listed operator, empty apn", {"0", "", "", ""}, "22201", true},
  };
  for (const auto& c : cases) {
    apply(record("APN", c.apn));
    apply(record("COPS", {"0", c.operatorCode}));
    EXPECT_EQ(status.network().has(NetworkError::apn), c.apnError) << c.label;
    EXPECT_EQ(status.lastUpdated(), RtkStatusPart::NetworkState) << c.label;
  }
  const std::size_t published = parts.size();
  // Each record publishes once, and the APN check adds nothing to that: 2 records times 6 cases is
  // 12.
  EXPECT_EQ(published, 2 * cases.size());
}

TEST(RtkStatusApnTest, AnUnreadableDatabaseLeavesTheApnBit) {
  test::FakeApnDatabase broken(true);
  RtkStatus status(broken);
  status.updateStatusFromInfo(record("COPS", {"0", "46000"}));
  status.updateStatusFromInfo(record("APN", {"0", "cmnet", "", ""}));
  test::drainEvents();
  EXPECT_TRUE(status.network().has(NetworkError::apn));
  // The lookup for operator 22201 fails in this database, and the bit set before stays.
  status.updateStatusFromInfo(record("COPS", {"0", "22201"}));
  status.updateStatusFromInfo(record("APN", {"0", "", "", ""}));
  test::drainEvents();
  EXPECT_TRUE(status.network().has(NetworkError::apn));
  auto direct =
      checkApnConfig(ApnInfo{}, *test::recordAs<MccMnc>(record("COPS", {"0", "22201"})), &broken);
  EXPECT_FALSE(QCoro::waitFor(direct));
}

TEST(RtkStatusHelperTest, EachCheckIsTrueFirstAndThenOnlyOnChange) {
  RtkStatusHelper helper;
  EXPECT_TRUE(helper.connectStateChanged(ConnectState::disconnected));
  EXPECT_FALSE(helper.connectStateChanged(ConnectState::disconnected));
  EXPECT_TRUE(helper.connectStateChanged(ConnectState::connected));
  // No value counts as a value too: the first call with nullopt is a change, the second is not.
  EXPECT_TRUE(helper.gpsStateChanged(std::nullopt));
  EXPECT_FALSE(helper.gpsStateChanged(std::nullopt));
  EXPECT_TRUE(helper.gpsStateChanged(GpsState::fixedSolution));
  EXPECT_FALSE(helper.gpsStateChanged(GpsState::fixedSolution));
  const auto mobile = test::recordAs<ErrorInfo>(ecode("0", "1", "1"));
  const auto base = test::recordAs<ErrorInfo>(ecode("0", "1", "2"));
  EXPECT_TRUE(helper.isStaticBaseChanged(*mobile));
  EXPECT_FALSE(helper.isStaticBaseChanged(*mobile));
  EXPECT_TRUE(helper.isStaticBaseChanged(*base));
  EXPECT_FALSE(helper.isStaticBaseChanged(*base));
}

}  // namespace
}  // namespace kavo
