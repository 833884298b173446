/*
 * Checks how a controller sets its scanner's clock: which zone name and time it sends, when it
 * leaves the clock alone, and which failures reach the user as a dialog. A test builds a
 * controller against a fresh emulator, scripts the answers it needs, runs one call and then reads
 * the emulator's recorded requests, the app log and the recorded dialogs. Network time comes
 * through a Global of the fixture's own, whose SNTP servers are local responders. The tests
 * towards the end use the same setup for project paths, mapping info and record points, including
 * the firmware versions from which point lists are available.
 */
#include <cstdlib>
#include <ctime>
#include <map>
#include <memory>

#include <QDateTime>
#include <QJsonArray>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include "ControllerFixture.h"
#include "ScopedState.h"
#include "app/Global.h"
#include "slam/controllers/SlamDialogs.h"
#include "support/SntpResponder.h"
#include "support/TestGlobal.h"

namespace veyrun {
namespace {

using emulator::ScannerModel;
using test::SntpReply;
using test::SntpResponder;

// Keeps what would have been shown. Each call appends to both vectors, so the same index in types
// and shown belongs to the same dialog.
struct RecordingDialogs : SlamDialogs {
  void showSimpleDialog(DialogType type, SimpleDialogOptions options) override {
    types.push_back(type);
    shown.push_back(std::move(options));
  }
  std::vector<DialogType> types;
  std::vector<SimpleDialogOptions> shown;
};

// In milliseconds, the unit setScannerClock takes: 10 * minute is 600000.
constexpr qint64 minute = 60 * 1000;

// Only x8 varies, since that is the number the record-point gate turns on for this model; the
// other parts are fixed filler.
QJsonObject pellarVersion(qint64 x8) {
  return {{"x8", x8}, {"vs405", 120}, {"vs1126", 130}, {"fpga", 140}, {"lidar", 150}};
}

// Here rk_soft_ver is the number that varies between the gate rows.
QJsonObject secondGenerationVersion(qint64 rk) {
  return {{"rk_hard_ver", 1}, {"rk_soft_ver", rk},  {"rk_uuid_0", 1},       {"rk_uuid_1", 2},
          {"rk_uuid_2", 3},   {"fpga_hard_ver", 1}, {"fpga_soft_ver", 200}, {"fpga_uuid_0", 4},
          {"fpga_uuid_1", 5}, {"fpga_uuid_2", 6},   {"mcu_hard_ver", 1},    {"mcu_soft_ver", 300},
          {"mcu_uuid_0", 7},  {"mcu_uuid_1", 8},    {"mcu_uuid_2", 9}};
}

// One scanner of a chosen model on the emulator, the controllers' context aimed at it, the
// app's network-time service asking a silent port and an SNTP responder on 127.0.0.1, and a
// recording dialog queue.
class SlamDeviceClockTest : public test::ControllerFixture {
 protected:
  // The base fixture prepares the context first; the hooks set afterwards replace its own. The
  // zone hook reads the member at each call, so a test may change zone after its controller is
  // built.
  void SetUp() override {
    ControllerFixture::SetUp();
    context.dialogs = &dialogs;
    context.localZone = [this] { return zone; };
    useNetwork(SntpReply::Good, 0);
  }

  // The network time the app's global state answers with, `skewMs` off the local clock.
  void useNetwork(SntpReply reply, qint64 skewMs) {
    // The responder must exist before the settings are filled, because its address goes into the
    // server list. A test may call this again to replace the servers that SetUp chose.
    sntp = std::make_unique<SntpResponder>(reply, skewMs);
    GlobalDeps deps = test::globalDeps(folders, secrets);
    // The silent server comes first, so a good answer also shows that the service gets past a
    // server that never replies.
    deps.settings.ntpList = {silent.address(), sntp->address()};
    global = std::make_unique<Global>(std::move(deps));
    context.networkTime = [this](std::chrono::milliseconds limit) {
      return global->getNetworkTime(limit);
    };
  }

  // Each call replaces the emulator, so request counts start again at zero and scripted replies
  // are gone. Finish with an earlier controller before making the next one. The Wi-Fi name is the
  // serial without its trailing digits plus a suffix: TORMUND2204001 gives TORMUND_0001.
  std::unique_ptr<SlamDevice> make(ScannerModel model, const QString& serial,
                                   std::optional<QJsonObject> version = std::nullopt) {
    scanner = std::make_unique<emulator::ScannerEmulator>(
        emulator::EmulatorConfig{.model = model, .serial = serial});
    EXPECT_TRUE(scanner->start()) << scanner->errorString().toStdString();
    // Both links are aimed at the new emulator before the factory is handed the context.
    context.api.port = scanner->port();
    context.rpcPort = scanner->port();
    if (version) reply("/slam/get_version", ok(*version));
    // No address, so no JSON-RPC link and no connected sequence: only the calls under test.
    BaseSlamDevice record = withSerial(serial);
    // The model follows the Wi-Fi name's prefix.
    record.ssid = QString(serial).remove(QRegularExpression("[0-9]+$")) + "_0001";
    return SlamControllerFactory::createController(record, context);
  }
  std::unique_ptr<SlamDevice> pellar(qint64 x8 = 1464) {
    return make(ScannerModel::pellar, "PELLAR220400089", pellarVersion(x8));
  }
  std::unique_ptr<SlamDevice> tormund() {
    return make(ScannerModel::tormund, "TORMUND2204001", secondGenerationVersion(30021));
  }

  // Replaces what the path answered before.
  void reply(const QString& path, const QJsonObject& envelope, bool sticky = true) {
    // Earlier replies are cleared first so that they cannot answer ahead of the new one. A sticky
    // reply keeps answering, which matters where a refused call is tried again.
    scanner->script().clear(path);
    auto scripted = emulator::ScriptedReply::withEnvelope(envelope);
    scripted.sticky = sticky;
    scanner->script().add(path, scripted);
  }
  // Counts requests and not calls, so every retry adds one.
  [[nodiscard]] std::size_t sent(const QString& path) const {
    return scanner->requestsTo(path).size();
  }
  [[nodiscard]] QStringList sentPaths() const {
    QStringList all;
    for (const auto& request : scanner->requests()) all << request.path();
    return all;
  }
  // Reads the latest request to the path; no request at all gives nullopt, which equals no
  // expected value.
  [[nodiscard]] std::optional<QString> lastQuery(const QString& path, const QString& key) const {
    const auto requests = scanner->requestsTo(path);
    if (requests.empty()) return std::nullopt;
    return requests.back().queryValue(key);
  }
  // The scanner's clock `skewMs` off the local clock, in `timezone`.
  void setScannerClock(qint64 skewMs, const QString& timezone) {
    // The division drops the milliseconds, so the scanner can be up to a second behind the
    // requested skew. The tests stay far enough from the thirty-second limit for that not to
    // matter. Call this after the controller is made, since making one replaces the emulator.
    scanner->state().clockTimestamp = (QDateTime::currentMSecsSinceEpoch() + skewMs) / 1000;
    scanner->state().timezone = timezone;
  }
  // Picks the log lines of failed synchronizations; the error type follows this prefix, so tests
  // filter the result further by type.
  [[nodiscard]] QStringList syncErrors() const {
    return appLog().filter("SlamManager::syncTime sync time error: ");
  }

  std::map<QString, QString> secrets;
  SntpResponder silent{SntpReply::Silent, 0};
  std::unique_ptr<SntpResponder> sntp;
  // Declared after the responders and the secrets, so it is destroyed before them.
  std::unique_ptr<Global> global;
  std::unique_ptr<emulator::ScannerEmulator> scanner;
  RecordingDialogs dialogs;
  LocalTimeZone zone{.ianaName = "Asia/Shanghai", .offsetSeconds = 8 * 3600};
};

TEST_F(SlamDeviceClockTest, readsVersionAsksZoneReadsClockThenWritesWholeSecondsAndZone) {
  auto device = pellar();
  // The seconds before and after the call bracket the time that may be written.
  const qint64 before = QDateTime::currentSecsSinceEpoch();
  EXPECT_TRUE(test::await(device->syncInternetTime()));
  const qint64 after = QDateTime::currentSecsSinceEpoch();
  // The first success marks the scanner connected, whose own sequence runs beside these.
  const QStringList steps = sentPaths().filter(
      QRegularExpression("^/slam/(get_version|exists_timezone|get_sys_time|sync_time)$"));
  ASSERT_GE(steps.size(), 4);
  EXPECT_EQ(steps.front(), "/slam/get_version");
  // The filter drops the version requests, however many there are, and leaves the three clock
  // calls, which must come once each and in this order.
  EXPECT_EQ(steps.filter(QRegularExpression("time")),
            (QStringList{"/slam/exists_timezone", "/slam/get_sys_time", "/slam/sync_time"}));
  EXPECT_EQ(lastQuery("/slam/exists_timezone", "timezone"), "Asia/Shanghai");
  EXPECT_EQ(lastQuery("/slam/sync_time", "timezone"), "Asia/Shanghai");
  // The flag fails for a missing timestamp, read as an empty string, and for one with a fraction.
  bool whole = false;
  const qint64 written = lastQuery("/slam/sync_time", "timestamp").value_or("").toLongLong(&whole);
  ASSERT_TRUE(whole);
  // Two seconds of slack cover rounding and the small offset a network answer can have.
  EXPECT_GE(written, before - 2);
  EXPECT_LE(written, after + 2);
  ASSERT_TRUE(device->lastSyncTime());
  EXPECT_EQ(device->lastSyncTime()->toSecsSinceEpoch(), written);
  EXPECT_TRUE(syncErrors().isEmpty());
}

TEST_F(SlamDeviceClockTest, aScannerWithinThirtySecondsInTheSameZoneIsNotWritten) {
  auto device = tormund();
  setScannerClock(10 * 1000, "Asia/Shanghai");
  EXPECT_TRUE(test::await(device->syncInternetTime()));
  // No write is needed, yet the call succeeds and still records a sync time.
  EXPECT_EQ(sent("/slam/sync_time"), 0u);
  EXPECT_TRUE(device->lastSyncTime());
  // The same clock in another zone is written.
  auto other = tormund();
  setScannerClock(10 * 1000, "Europe/Berlin");
  EXPECT_TRUE(test::await(other->syncInternetTime()));
  // The second controller has its own emulator, so this one request is its own.
  EXPECT_EQ(sent("/slam/sync_time"), 1u);
}

TEST_F(SlamDeviceClockTest, aSecondWriteWithinThreeSecondsSendsNothing) {
  auto device = pellar();
  const QDateTime time = QDateTime::currentDateTime();
  EXPECT_TRUE(test::await(device->syncTime(time, "Asia/Shanghai")));
  ASSERT_EQ(sent("/slam/sync_time"), 1u);
  // The window is judged by the times passed in, not by when the calls run: these calls follow
  // each other at once. Exactly 3000 ms later still counts as inside, a time 60 s earlier does
  // too, and 3001 ms later is written.
  EXPECT_TRUE(test::await(device->syncTime(time.addMSecs(3000), "Asia/Shanghai")));
  EXPECT_TRUE(test::await(device->syncTime(time.addSecs(-60), "Asia/Shanghai")));
  EXPECT_EQ(sent("/slam/sync_time"), 1u);
  EXPECT_EQ(appLog().filter("SlamDevice::syncTime synced in last 3 seconds").size(), 2);
  EXPECT_TRUE(test::await(device->syncTime(time.addMSecs(3001), "Asia/Shanghai")));
  EXPECT_EQ(sent("/slam/sync_time"), 2u);
}

TEST_F(SlamDeviceClockTest, aWorkingScannerIsNotWrittenAndKeepsItsState) {
  auto device = pellar();
  // While the scanner works, the write is refused before any request and the state is left alone,
  // unlike the failing write further down, which has already moved the state on.
  device->state = DeviceState::Working;
  EXPECT_FALSE(test::await(device->syncTime(QDateTime::currentDateTime(), "Asia/Shanghai")));
  EXPECT_EQ(device->state, DeviceState::Working);
  EXPECT_EQ(sent("/slam/sync_time"), 0u);
  // A failing write still leaves the scanner initiating.
  device->state = DeviceState::StandBy;
  reply("/slam/sync_time", refused("busy"));
  EXPECT_FALSE(test::await(device->syncTime(QDateTime::currentDateTime(), "Asia/Shanghai")));
  EXPECT_EQ(device->state, DeviceState::Initiating);
  EXPECT_FALSE(device->lastSyncTime());
}

// One offset from UTC, positive to the east, and the zone name the scanner must be sent for it.
struct ZoneCase {
  const char* name;
  int offsetSeconds;
  const char* sent;
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name in its messages
// instead of raw bytes.
void PrintTo(const ZoneCase& row, std::ostream* out) {
  *out << row.name;
}

class SlamDeviceZoneTest : public SlamDeviceClockTest,
                           public ::testing::WithParamInterface<ZoneCase> {};

// The scanner's reading of the "Etc/GMT" names: the sign is the offset's own.
TEST_P(SlamDeviceZoneTest, anUnknownZoneIsSentAsWholeHoursWithTheOffsetsSign) {
  auto device = pellar();
  zone = {.ianaName = "Asia/Somewhere", .offsetSeconds = GetParam().offsetSeconds};
  // The scanner denies knowing the IANA name, which forces the fallback to a name built from the
  // offset.
  reply("/slam/exists_timezone", ok(false));
  EXPECT_TRUE(test::await(device->syncInternetTime()));
  EXPECT_EQ(lastQuery("/slam/sync_time", "timezone"), GetParam().sent);
}

// Whole hours are cut towards zero: 19800 s gives +5, and -12600 s gives -3, not -4. Zero takes
// the plus sign.
INSTANTIATE_TEST_SUITE_P(Rows, SlamDeviceZoneTest,
                         ::testing::Values(ZoneCase{"plusEight", 8 * 3600, "Etc/GMT+8"},
                                           ZoneCase{"plusFiveThirty", 5 * 3600 + 1800, "Etc/GMT+5"},
                                           ZoneCase{"minusThreeThirty", -(3 * 3600 + 1800),
                                                    "Etc/GMT-3"},
                                           ZoneCase{"utc", 0, "Etc/GMT+0"},
                                           ZoneCase{"minusFive", -5 * 3600, "Etc/GMT-5"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SlamDeviceClockTest, anExistsAnswerThatIsNoBooleanCountsAsUnknown) {
  auto device = pellar();
  reply("/slam/exists_timezone", ok("yes"));
  // The string "yes" is not taken as true, so the zone falls back to the offset: 28800 s is eight
  // hours.
  EXPECT_EQ(test::await(device->getSupportedTimezone()), "Etc/GMT+8");
  EXPECT_EQ(test::await(device->existsTimezone("Asia/Shanghai")), std::nullopt);
}

// The platform's zone: TZ names it, as a desktop session does.
TEST_F(SlamDeviceClockTest, theComputersIanaZoneIsSentWhenTheScannerKnowsIt) {
  // Without the hook the controller asks the platform for its zone.
  context.localZone = {};
  // Gone in reverse: the variable is back before the zone is read again.
  const veyrun_test::Restorer zoneRead(::tzset);
  const veyrun_test::Restorer zone = veyrun_test::keepEnvironment("TZ");
  // Two names, so that a match cannot come from the machine's own setting. Kolkata is at +5:30,
  // which also shows that a known zone is sent by name and not rounded to hours.
  for (const char* name : {"Asia/Kolkata", "Asia/Shanghai"}) {
    qputenv("TZ", name);
    ::tzset();
    auto device = pellar();
    EXPECT_TRUE(test::await(device->syncInternetTime()));
    EXPECT_EQ(lastQuery("/slam/sync_time", "timezone"), name);
  }
}

TEST_F(SlamDeviceClockTest, networkTimeBefore2020GivesTheTimeDialogAndFalse) {
  // A negative skew that puts the network answer at noon UTC on 1 June 2019, whatever the local
  // clock says.
  const qint64 toMid2019 = QDateTime(QDate(2019, 6, 1), QTime(12, 0), Qt::UTC).toMSecsSinceEpoch() -
                           QDateTime::currentMSecsSinceEpoch();
  useNetwork(SntpReply::Good, toMid2019);
  auto device = pellar();
  EXPECT_FALSE(test::await(device->syncInternetTime()));
  ASSERT_EQ(dialogs.types, std::vector<DialogType>{DialogType::slamSyncException});
  EXPECT_EQ(dialogs.shown[0].title, "Time Sync");
  EXPECT_TRUE(dialogs.shown[0].content.startsWith(
      "Unable to connect to the SLAM device because your mobile device's time ("));
  // The text must end with a time in the form 2024/01/31 08:05:09 inside the parentheses.
  EXPECT_TRUE(dialogs.shown[0].content.contains(
      QRegularExpression(R"(\(\d{4}/\d{2}/\d{2} \d{2}:\d{2}:\d{2}\) is incorrect$)")));
  EXPECT_EQ(sent("/slam/sync_time"), 0u);
  EXPECT_EQ(syncErrors().filter("SyncErrorType.time_before_2020").size(), 1);
  // Together with the line before: one error was logged in all, and it is of this type.
  EXPECT_EQ(syncErrors().size(), 1);
}

TEST_F(SlamDeviceClockTest, anUnreadableScannerClockGivesItsDialogAndFalse) {
  auto device = tormund();
  // The first reply lacks the timestamp and the second the timezone; either gap makes the clock
  // unreadable.
  for (const QJsonObject& time :
       {QJsonObject{{"offset", 0}, {"timezone", "Asia/Shanghai"}, {"time", "x"}},
        QJsonObject{{"offset", 0}, {"timestamp", 1718000000}, {"time", "x"}}}) {
    // Emptied each round so that the count below covers this round's dialog alone.
    dialogs.types.clear();
    dialogs.shown.clear();
    reply("/slam/get_sys_time", ok(time));
    EXPECT_FALSE(test::await(device->syncInternetTime()));
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].content, "Failed to obtain time on the SLAM device");
    scanner->script().clear("/slam/get_sys_time");
  }
  EXPECT_EQ(sent("/slam/sync_time"), 0u);
  EXPECT_EQ(syncErrors().filter("SyncErrorType.time_not_fetched").size(), 2);
}

TEST_F(SlamDeviceClockTest, aScannerAheadOfTheLocalClockIsLeftWithoutNetworkTime) {
  // Both servers are silent now, so the local clock is all there is to compare with. It must not
  // turn the scanner back ten minutes: the call succeeds without a write and leaves a log entry.
  useNetwork(SntpReply::Silent, 0);
  auto device = tormund();
  setScannerClock(10 * minute, "Asia/Shanghai");
  EXPECT_TRUE(test::await(device->syncInternetTime()));
  EXPECT_TRUE(dialogs.shown.empty());
  EXPECT_EQ(sent("/slam/sync_time"), 0u);
  EXPECT_EQ(syncErrors().filter("SyncErrorType.time_earlier_than_slam").size(), 1);
}

TEST_F(SlamDeviceClockTest, aScannerAheadOfNetworkTimeIsWritten) {
  auto device = tormund();
  // The same ten minutes as in the test before, but with a network answer the scanner is the one
  // corrected.
  setScannerClock(10 * minute, "Asia/Shanghai");
  EXPECT_TRUE(test::await(device->syncInternetTime()));
  EXPECT_EQ(sent("/slam/sync_time"), 1u);
  EXPECT_TRUE(syncErrors().isEmpty());
}

TEST_F(SlamDeviceClockTest, aFailedWriteIsFalseWithoutADialog) {
  auto device = pellar();
  reply("/slam/sync_time", refused("clock locked"));
  EXPECT_FALSE(test::await(device->syncInternetTime()));
  EXPECT_TRUE(dialogs.shown.empty());
  EXPECT_EQ(sent("/slam/sync_time"), 3u);  // every attempt refused
  // Three refused attempts make one logged error, not three.
  EXPECT_EQ(syncErrors().filter("SyncErrorType.time_sync_error").size(), 1);
}

TEST_F(SlamDeviceClockTest, theProjectPathComesFromTheModelsOwnRequest) {
  auto first = pellar();
  // The first controller is questioned before tormund() replaces the emulator it talks to.
  EXPECT_EQ(test::await(first->getCurrentProjectPath()), "/mnt/sd/project/P001");
  EXPECT_EQ(lastQuery("/slam/get_prop", "key"), "pellar.project.path");
  auto second = tormund();
  EXPECT_EQ(test::await(second->getCurrentProjectPath()), "/data/project/P001");
  EXPECT_EQ(sent("/sorvik/get_proj_state"), 1u);
  // A successful envelope with null data means no project is open, so the path is absent.
  reply("/sorvik/get_proj_state", ok(QJsonValue()));
  EXPECT_EQ(test::await(second->getCurrentProjectPath()), std::nullopt);
}

TEST_F(SlamDeviceClockTest, mappingInfoIsAskedDirectly) {
  auto device = tormund();
  const auto mapping = test::await(device->getRealMappingInfo());
  // Two layers are checked before the fields are read: the answer itself, then the mapping info
  // inside it. Nothing is scripted, so 7 and 0.5 are the emulator's own values.
  ASSERT_TRUE(mapping);
  ASSERT_TRUE(*mapping);
  EXPECT_EQ((*mapping)->missionId, 7);
  EXPECT_EQ((*mapping)->progress, 0.5);
}

// One model and firmware version; open says whether that version has the record-point list.
struct GateCase {
  const char* name;
  ScannerModel model;
  const char* serial;
  QJsonObject version;
  bool open;
};

void PrintTo(const GateCase& row, std::ostream* out) {
  *out << row.name;
}

class SlamRecordPointGateTest : public SlamDeviceClockTest,
                                public ::testing::WithParamInterface<GateCase> {};

TEST_P(SlamRecordPointGateTest, listsAndRemovesOnlyFromVersionsThatHaveTheList) {
  auto device = make(GetParam().model, GetParam().serial, GetParam().version);
  // The version is fetched ahead of the gated calls, so the gate has the scripted number to go by.
  const auto version = test::await(device->getVersion());
  ASSERT_TRUE(version) << version.error().detail.toStdString();
  const auto list = test::await(device->getRecordPointList());
  ASSERT_TRUE(list) << list.error().detail.toStdString();
  const auto removed = test::await(device->removeRecordPoint(0));
  if (GetParam().open) {
    EXPECT_TRUE(list->has_value());
    // A removal has three outcomes: true, false when the scanner was asked but removed nothing,
    // and nullopt when the version has no list and no request is sent.
    EXPECT_EQ(removed, false);  // no point 0 yet
  } else {
    // A closed gate is no error: the result succeeds but carries no list.
    EXPECT_FALSE(list->has_value());
    EXPECT_EQ(removed, std::nullopt);
    EXPECT_EQ(sent("/slam/get_record_point_list"), 0u);
    EXPECT_EQ(sent("/slam/remove_record_point"), 0u);
  }
}

// The pairs 1445 and 1446, 30014 and 30015 sit on either side of a model's first version with the
// list. The limit belongs to the model: quillon and tormund are open at 30001, where sorvik would
// still be closed.
INSTANTIATE_TEST_SUITE_P(
    Rows, SlamRecordPointGateTest,
    ::testing::Values(
        GateCase{"pellar1445", ScannerModel::pellar, "PELLAR220400089", pellarVersion(1445), false},
        GateCase{"pellar1446", ScannerModel::pellar, "PELLAR220400089", pellarVersion(1446), true},
        GateCase{"pellar20500", ScannerModel::pellar, "PELLAR220400089", pellarVersion(20500),
                 true},
        GateCase{"sorvik30014", ScannerModel::sorvik, "SORVIK123456",
                 secondGenerationVersion(30014), false},
        GateCase{"sorvik30015", ScannerModel::sorvik, "SORVIK123456",
                 secondGenerationVersion(30015), true},
        GateCase{"quillon", ScannerModel::quillon, "QUILLON2204001", secondGenerationVersion(30001),
                 true},
        GateCase{"tormund", ScannerModel::tormund, "TORMUND2204001", secondGenerationVersion(30001),
                 true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SlamDeviceClockTest, recordPointsAreAddedListedAndRemoved) {
  auto device = tormund();
  // A typed point and a name-only point go to different paths, yet both end up in the one list, in
  // the order they were added.
  const auto control = test::await(device->recordPointByType(SlamRecordPointType::control, "A 1"));
  ASSERT_TRUE(control);
  EXPECT_EQ(lastQuery("/slam/record_point_with_name", "type"), "1");
  EXPECT_EQ(lastQuery("/slam/record_point_with_name", "name"), "A 1");
  ASSERT_TRUE(test::await(device->recordPointWithOnlyName("B")));
  EXPECT_EQ(lastQuery("/sorvik/record_point", "name"), "B");
  const auto list = test::await(device->getRecordPointList());
  ASSERT_TRUE(list && *list);
  ASSERT_EQ((*list)->size(), 2u);
  EXPECT_EQ((**list)[0].name, "A 1");
  EXPECT_EQ((**list)[0].type, SlamRecordPointType::control);
  EXPECT_EQ((**list)[1].name, "B");
  // Points are removed by their index in the list: 0 takes "A 1" away and leaves "B".
  EXPECT_EQ(test::await(device->removeRecordPoint(0)), true);
  EXPECT_EQ(lastQuery("/slam/remove_record_point", "index"), "0");
  const auto after = test::await(device->getRecordPointList());
  ASSERT_TRUE(after && *after);
  EXPECT_EQ((*after)->size(), 1u);
  // A success envelope whose data holds no result does not count as a removal.
  reply("/slam/remove_record_point", ok(QJsonObject{}));
  EXPECT_EQ(test::await(device->removeRecordPoint(0)), false);
}

TEST_F(SlamDeviceClockTest, aListThatDoesNotReadAsPointsIsAnErrorValue) {
  auto device = tormund();
  // In order: no result, a result that is text, a point with a name alone, a number in place of a
  // point, and data that is no object. Each gives badRecord and not a shortened list.
  for (const QJsonValue& data :
       {QJsonValue(QJsonObject{}), QJsonValue(QJsonObject{{"result", "many"}}),
        QJsonValue(QJsonObject{{"result", QJsonArray{QJsonObject{{"name", "a"}}}}}),
        QJsonValue(QJsonObject{{"result", QJsonArray{7}}}), QJsonValue("list")}) {
    reply("/slam/get_record_point_list", ok(data));
    const auto list = test::await(device->getRecordPointList());
    ASSERT_FALSE(list);
    EXPECT_EQ(list.error().code, ControlErrorCode::badRecord);
  }
  // A refusal by the scanner is treated differently from a malformed answer: the caller gets an
  // empty list and no error.
  reply("/slam/get_record_point_list", refused("no list"));
  const auto failed = test::await(device->getRecordPointList());
  ASSERT_TRUE(failed) << failed.error().detail.toStdString();
  ASSERT_TRUE(*failed);
  EXPECT_TRUE((*failed)->empty());
}

}  // namespace
}  // namespace veyrun
