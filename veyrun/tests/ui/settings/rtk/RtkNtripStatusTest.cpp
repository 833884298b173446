// The NTRIP status panel's controller over the scanner emulator's HTTP API: the settings the
// scanner holds, reloads after saves, and the RTK bits of its status.
#include "ui/settings/rtk/RtkNtripStatusController.h"

#include <gtest/gtest.h>

#include <QJsonObject>

#include "slam/controllers/ControllerFixture.h"
#include "slam/controllers/SlamSeries2nd.h"
#include "support/ManualTimerSource.h"
#include "ui/settings/rtk/RtkEventBus.h"

namespace veyrun {
namespace {

using namespace std::chrono_literals;
using emulator::ScriptedReply;

// A quillon controller on an emulated second-generation scanner; the fixture's pellar emulator
// plays the first generation.
class RtkNtripStatusTest : public test::ControllerFixture {
 protected:
  // The base fixture is set up first. A fatal failure in SetUp() keeps the test body from running,
  // so no test goes on with an emulator that did not start.
  void SetUp() override {
    ControllerFixture::SetUp();
    ASSERT_TRUE(quillonStarted) << quillon.errorString().toStdString();
  }
  // The ports go into the shared context before the factory reads it. From then on the context
  // points at the quillon emulator and not at the fixture's pellar one.
  std::unique_ptr<SlamDevice> quillonController() {
    context.api.port = quillon.port();
    context.rpcPort = quillon.port();
    BaseSlamDevice record;
    record.sn = QStringLiteral("QUILLON2204001");
    auto device = SlamControllerFactory::createController(record, context);
    device->setIp(QStringLiteral("127.0.0.1"));
    return device;
  }
  // A delay holds the answer back, so that a later request can be answered before an earlier one.
  void scriptSettings(const QJsonObject& envelope, std::chrono::milliseconds delay = 0ms) {
    auto reply = ScriptedReply::withEnvelope(envelope);
    reply.delay = delay;
    quillon.script().add("/rtk/get_ntrip_settings", reply);
  }
  // The other codes are sent as 0, so that whatever the panel shows comes from `code_command`
  // alone.
  void scriptCommandCode(qint64 code) {
    QJsonObject status;
    for (const char* key : {"code_mcu", "code_fpga", "code_i2000", "code_imu", "code_raster",
                            "code_time_sync", "code_lidar", "code_camera"}) {
      status.insert(QLatin1String(key), 0);
    }
    status.insert("code_command", code);
    quillon.script().add("/slam/get_error_status", ScriptedReply::withEnvelope(ok(status)));
  }
  // The scanner's status as its status stream holds it after one read.
  void readStatus(SlamDevice& device) {
    // The panel's poll sends no request of its own in these tests: it looks at the status the
    // device holds. A new code therefore has to be read here before the timers are advanced.
    auto read = device.getErrorStatus();
    const auto done = test::await(std::move(read));
    ASSERT_TRUE(done) << done.error().detail.toStdString();
  }
  std::size_t settingsReads() const { return quillon.requestsTo("/rtk/get_ntrip_settings").size(); }

  emulator::ScannerEmulator quillon{
      {.model = emulator::ScannerModel::quillon, .serial = QStringLiteral("QUILLON2204001")}};
  bool quillonStarted = quillon.start();
  // Time for the panel moves only when a test calls advance(), so polling can be checked to the
  // millisecond without real waiting.
  test::ManualTimerSource timers;
};

// Tells a partly filled record from an unusable one. With only a host, the address is
// "caster.example:" and the other rows are empty. A port that is no number spoils the whole
// record, so even the valid host "h" gives way to "--".
TEST_F(RtkNtripStatusTest, rowsShowWhatTheScannerHolds) {
  struct Case {
    const char* name;
    QJsonObject envelope;
    QString address;
    QString user;
    QString mount;
  };
  const Case cases[] = {
      {"the whole record",
       ok(QJsonObject{{"host", "caster.example"},
                      {"port", 2101},
                      {"username", "alice"},
                      {"password", "s3cret"},
                      {"mount_point", "RTCM33"}}),
       "caster.example:2101", "alice", "RTCM33"},
      {"a host without a port", ok(QJsonObject{{"host", "caster.example"}}), "caster.example:", "",
       ""},
      {"a port that is no number", ok(QJsonObject{{"host", "h"}, {"port", "abc"}}), "--", "--",
       "--"},
      {"no data", QJsonObject{{"status", 0}, {"message", "success"}}, "--", "--", "--"},
      {"a refused request", refused("busy"), "--", "--", "--"},
  };
  auto device = quillonController();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RtkNtripStatusController panel(device.get(), timers);
    EXPECT_EQ(panel.serverAddress(), "--");
    scriptSettings(c.envelope);
    // The emulator counts requests across all cases, so each case compares with the count it
    // started from.
    const auto before = settingsReads();
    panel.onInit();
    ASSERT_TRUE(test::waitUntil([&] { return settingsReads() == before + 1; }));
    // The result is ignored on purpose. In the last three cases no settings ever arrive, and the
    // short limit just gives the answer time to come in before the rows are compared.
    test::waitUntil([&] { return panel.rtkSettings().has_value(); }, test::scaled(300ms));
    EXPECT_EQ(panel.serverAddress(), c.address);
    EXPECT_EQ(panel.username(), c.user);
    EXPECT_EQ(panel.mountPoint(), c.mount);
    panel.onClose();
  }
}

// Two reads overlap. The first is held back for 600 ms and carries port 8001; the save starts a
// second one, which answers first with port 8002. The panel must keep the answer to its newest
// request, not the one that arrives last.
TEST_F(RtkNtripStatusTest, aSaveReloadsAndAnOlderAnswerArrivingLaterIsDropped) {
  auto device = quillonController();
  RtkNtripStatusController panel(device.get(), timers);
  // The first read answers late with what the scanner held before the save.
  scriptSettings(ok(QJsonObject{{"host", "old.example"}, {"port", 8001}}), 600ms);
  panel.onInit();
  // The first request must have reached the emulator before the held settings change. That way the
  // scripted old answer belongs to it, and the read after the save gets the new state.
  ASSERT_TRUE(test::waitUntil([&] { return settingsReads() == 1; }));
  quillon.state().ntrip = QJsonObject{
      {"host", "new.example"}, {"port", 8002}, {"username", "bob"}, {"mount_point", "NEAR"}};
  rtkEventBus().add(RtkSettingsChanged{});
  ASSERT_TRUE(test::waitUntil([&] { return panel.serverAddress() == "new.example:8002"; }));
  // Let the late answer arrive.
  test::waitUntil([] { return false; }, 900ms);
  // Exactly two reads: one from onInit() and one from the save. The 900 ms wait above is longer
  // than the 600 ms delay, so the old answer has had its chance to overwrite the rows.
  EXPECT_EQ(settingsReads(), 2u);
  EXPECT_EQ(panel.serverAddress(), "new.example:8002");
  EXPECT_EQ(panel.username(), "bob");
  // After close a save no longer reaches the panel.
  panel.onClose();
  rtkEventBus().add(RtkSettingsChanged{});
  test::waitUntil([&] { return false; }, 200ms);
  EXPECT_EQ(settingsReads(), 2u);
}

// Bit 0x2000 drives the RTCM timeout and bit 0x4000 the account error, so 0x6000 sets both and
// 0x8000 neither. The later cases also show that a flag is cleared again once its bit is gone.
TEST_F(RtkNtripStatusTest, theStatusBitsArePolledEverySecondUntilClose) {
  auto device = quillonController();
  RtkNtripStatusController panel(device.get(), timers);
  scriptSettings(ok(QJsonObject{}));
  panel.onInit();
  panel.onReady();
  EXPECT_FALSE(panel.rtcmTimeout());
  EXPECT_FALSE(panel.nTripError());

  struct Case {
    qint64 code;
    bool timeout;
    bool account;
  };
  for (const Case c : {Case{0x6000, true, true}, Case{0x2000, true, false},
                       Case{0x4000, false, true}, Case{0x8000, false, false}}) {
    SCOPED_TRACE(c.code);
    scriptCommandCode(c.code);
    readStatus(*device);
    // The two steps add up to one full second per case, which is the polling period, so each case
    // gets one fresh look at the status.
    timers.advance(999ms);
    timers.advance(1ms);
    EXPECT_EQ(panel.rtcmTimeout(), c.timeout);
    EXPECT_EQ(panel.nTripError(), c.account);
  }
  panel.onClose();
  // The last case left both flags false. Setting both bits now would turn them on again if a poll
  // still ran after onClose(), and the pending count shows that its timer is gone as well.
  scriptCommandCode(0x6000);
  readStatus(*device);
  timers.advance(3s);
  EXPECT_FALSE(panel.rtcmTimeout());
  EXPECT_EQ(timers.pendingCount(), 0u);
}

// The settings are still requested from a first-generation scanner, but two seconds of polling
// raise neither warning.
TEST_F(RtkNtripStatusTest, aFirstGenerationScannerNeverWarns) {
  auto pellar = connectedPellar();
  ASSERT_NE(pellar, nullptr);
  RtkNtripStatusController panel(pellar.get(), timers);
  panel.onInit();
  panel.onReady();
  timers.advance(2s);
  EXPECT_FALSE(panel.rtcmTimeout());
  EXPECT_FALSE(panel.nTripError());
  ASSERT_TRUE(
      test::waitUntil([&] { return !emulator.requestsTo("/rtk/get_ntrip_settings").empty(); }));
  panel.onClose();
}

// A panel may be built with a null device. Its whole life cycle must then run without touching it,
// and the rows keep their "--".
TEST_F(RtkNtripStatusTest, withoutAScannerNothingIsAsked) {
  RtkNtripStatusController panel(nullptr, timers);
  panel.onInit();
  panel.onReady();
  timers.advance(2s);
  EXPECT_EQ(panel.serverAddress(), "--");
  EXPECT_FALSE(panel.nTripError());
  panel.onClose();
}

// The password is parsed and kept in the record, but toString() omits it, so text made from the
// record does not reveal it. A record survives the trip through toJson() and back unchanged, and a
// JSON value that is no object gives an error.
TEST(RtkSettingsTest, theTextFormLeavesThePasswordOut) {
  const auto read = RtkSettings::fromJson(QJsonObject{{"host", "h"},
                                                      {"port", 2101},
                                                      {"username", "u"},
                                                      {"password", "pa55word"},
                                                      {"mount_point", "M"}});
  ASSERT_TRUE(read);
  EXPECT_EQ(read->password, "pa55word");
  EXPECT_FALSE(read->toString().contains("pa55word"));
  EXPECT_TRUE(read->toString().contains("mount_point: M"));
  EXPECT_EQ(RtkSettings::fromJson(read->toJson()), *read);
  EXPECT_FALSE(RtkSettings::fromJson(QJsonValue(3)));
}

// A fraction is cut off, so 2101.7 gives 2101, and a null port gives a valid record without a
// port. A string is refused even when it holds only digits.
TEST(RtkSettingsTest, aPortBeyondAnIntegerIsABadField) {
  const auto portOf = [](QJsonValue port) {
    return RtkSettings::fromJson(QJsonObject{{"host", "a"}, {"port", port}, {"username", "u"}});
  };
  ASSERT_TRUE(portOf(2101));
  EXPECT_EQ(portOf(2101)->port, 2101);
  ASSERT_TRUE(portOf(2101.7));
  EXPECT_EQ(portOf(2101.7)->port, 2101);
  ASSERT_TRUE(portOf(QJsonValue::Null));
  EXPECT_EQ(portOf(QJsonValue::Null)->port, std::nullopt);
  // 3e9 lies just past the largest 32-bit integer, 2147483647, and 1e300 far beyond it. Converting
  // such a double to an int is undefined in C++, so the range has to be checked before the
  // conversion.
  for (const double far : {1e300, -1e300, 3e9, -3e9}) {
    const auto read = portOf(far);
    ASSERT_FALSE(read) << far;
    EXPECT_EQ(read.error().code, RtkSettingsError::badField) << far;
  }
  EXPECT_FALSE(portOf("2101"));
}

}  // namespace
}  // namespace veyrun
