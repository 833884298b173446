/*
 * Runs the second-generation SLAM controllers against an in-process scanner emulator and checks
 * what they send, return, cache and store. A test scripts the emulator's answers by path, awaits a
 * controller call, then looks at the result, the controller's cached state, the requests the
 * emulator received, or the stored device list. The emulator must be running and the shared
 * context aimed at its port before a controller is built from that context. Behaviour that differs
 * by model runs once for each of three models, and the rest runs on the sorvik model alone.
 */
#include "slam/controllers/SlamSeries2nd.h"

#include <functional>
#include <map>

#include "slam/controllers/ControllerFixture.h"
#include "slam/controllers/Gen2Controllers.h"

namespace veyrun {
namespace {

using emulator::ScannerModel;
using test::ControllerFixture;

// Ties a controller type to the emulator model that answers for it. The prefix starts the model's
// own keys in the stored entry, as in sorvik_firmware_version, while typeText is the stored
// device_type and the start of the Wi-Fi name.
struct Model {
  SlamDeviceType type;
  ScannerModel emulated;
  const char* serial;
  const char* prefix;
  const char* typeText;
};

const Model quillon{SlamDeviceType::quillon, ScannerModel::quillon, "QUILLON2204001", "quillon",
                    "QUILLON"};
const Model tormund{SlamDeviceType::tormund, ScannerModel::tormund, "TORMUND2204001", "tormund",
                    "TORMUND"};
const Model sorvik{SlamDeviceType::sorvik, ScannerModel::sorvik, "SORVIK123456", "sorvik",
                   "SORVIK"};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Model.
// Without it a failing parameterised test would print the struct as raw bytes.
void PrintTo(const Model& model, std::ostream* out) {
  *out << model.prefix;
}

// The newest release per firmware family.
struct FamilyFirmware : FirmwareTools {
  // A family without an entry gives no version at all, which the upgrade test uses as a case of
  // its own beside an equal or a newer release.
  std::optional<qint64> latestVersion(SlamDeviceType family) const override {
    const auto found = latest.find(family);
    if (found == latest.end()) return std::nullopt;
    return found->second;
  }
  // Tests replace this map between calls. The context holds a pointer to the whole object, so a
  // controller that already exists sees the new releases.
  std::map<SlamDeviceType, qint64> latest;
};

// A second-generation emulator on 127.0.0.1 beside the fixture's first-generation one, and
// the controllers' context aimed at it.
class SlamSeries2ndTest : public ControllerFixture {
 protected:
  void SetUp() override {
    ControllerFixture::SetUp();
    useModel(sorvik);
  }

  // Replaces the emulator and points both the HTTP port and the RPC port at it, since one emulator
  // port serves both. Call it before make(), because a controller is built from the context as it
  // stands then.
  void useModel(const Model& model) {
    current = model;
    scanner = std::make_unique<emulator::ScannerEmulator>(emulator::EmulatorConfig{
        .model = model.emulated, .serial = QString::fromLatin1(model.serial)});
    // A fatal assertion leaves only this helper, not its caller. As the helper runs from SetUp,
    // GoogleTest then skips the test body, so no test runs with the ports left unset.
    ASSERT_TRUE(scanner->start()) << scanner->errorString().toStdString();
    context.api.port = scanner->port();
    context.rpcPort = scanner->port();
  }

  // Only an absent serial is replaced by the current model's. A text that is passed in, even
  // "null", goes into the record as it is, which the serial test relies on.
  BaseSlamDevice record(std::optional<QString> sn = std::nullopt) const {
    BaseSlamDevice device;
    device.sn = sn.value_or(QString::fromLatin1(current.serial));
    device.ssid = QString::fromLatin1(current.typeText) + QStringLiteral("_0001");
    device.password = QStringLiteral("wifi-secret");
    return device;
  }

  // Builds a controller through the factory, as production code would, and narrows it to the
  // series type. A value-returning function cannot use ASSERT, so a wrong type is reported with
  // EXPECT and returned as null.
  std::unique_ptr<SlamSeries2nd> make(std::optional<QString> sn = std::nullopt) {
    auto device = SlamControllerFactory::createController(record(sn), context);
    auto* series = dynamic_cast<SlamSeries2nd*>(device.get());
    EXPECT_NE(series, nullptr);
    if (!series) return nullptr;
    // Ownership is given up only after the cast has succeeded. On the early return above, the
    // factory's pointer still owns the controller and destroys it.
    device.release();
    std::unique_ptr<SlamSeries2nd> owned(series);
    // The port came from the context but the host did not. Setting it after construction is early
    // enough because building a controller sends nothing.
    owned->setIp(QStringLiteral("127.0.0.1"));
    return owned;
  }
  // A controller whose connected step has run, so that it sends nothing by itself later.
  std::unique_ptr<SlamSeries2nd> connected() {
    auto device = make();
    if (!device) return nullptr;
    device->setConnectState(SlamConnectErrorState::connected);
    // Waits until four of the cached readings have arrived. If one were still under way, it could
    // use up a one-time reply that the test scripts next, or overwrite a value the test is about
    // to check.
    EXPECT_TRUE(test::waitUntil([&] {
      return device->sdkStatus() && device->camera() && device->runState() &&
             device->storageStatus();
    }));
    return device;
  }

  // A sticky reply goes on answering its path until the script is cleared, while a one-time reply
  // serves a single request. A one-time reply followed by a sticky one on the same path therefore
  // gives a first answer and then a lasting one.
  void reply(const QString& path, const QJsonObject& envelope, bool sticky = true) {
    auto scripted = emulator::ScriptedReply::withEnvelope(envelope);
    scripted.sticky = sticky;
    scanner->script().add(path, scripted);
  }
  void replyOnce(const QString& path, const QJsonObject& envelope) { reply(path, envelope, false); }
  // Counts the requests for the path over the whole life of the emulator. Tests that loop over
  // rows take the count beforehand and compare with it.
  std::size_t sent(const QString& path) const { return scanner->requestsTo(path).size(); }
  // Returns nothing when the path was never requested, so a comparison with an expected text fails
  // instead of reading the back of an empty list.
  std::optional<QString> lastQuery(const QString& path, const QString& key) const {
    const auto requests = scanner->requestsTo(path);
    if (requests.empty()) return std::nullopt;
    return requests.back().queryValue(key);
  }
  // Returns the first entry with this serial. When there is none the object is empty, its lookups
  // are undefined, and the callers' comparisons fail without a separate check.
  QJsonObject storedEntry(const QString& sn) const {
    for (const auto& value : storedList()) {
      if (value.toObject().value("sn") == sn) return value.toObject();
    }
    return {};
  }

  // Builds a complete camera record: a name, the two states and seven settings for each camera, 17
  // keys in all, such as optCamOpen and corCamExpos. Completeness matters because a test removes
  // one key to make the record unreadable.
  static QJsonObject cameraInfo(int optical, int color) {
    QJsonObject info{{"name", "cameras"}, {"optCamState", optical}, {"corCamState", color}};
    for (const char* camera : {"opt", "cor"}) {
      for (const char* key :
           {"CamOpen", "CamRecMode", "CamEncShareMode", "CamYuvShareMode", "CamContShootMode"}) {
        info.insert(QString::fromLatin1(camera) + key, 0);
      }
      info.insert(QString::fromLatin1(camera) + "CamExpos", 2);
      info.insert(QString::fromLatin1(camera) + "CamInter", 2);
    }
    return info;
  }
  // A complete battery record in which only the charge varies. Tests remove or retype rsoc to get
  // a record that must be rejected, so the other fields have to stay valid.
  static QJsonObject battery(int rsoc) {
    return {{"app_version", 3},      {"sn", "BAT0001"},         {"cycle_count", 42},
            {"temperature", 30},     {"voltage", 16250},        {"battery_vol_1", 4060},
            {"battery_vol_2", 4070}, {"battery_vol_3", 4050},   {"current", 1500},
            {"rsoc", rsoc},          {"remain_capacity", 5200}, {"full_charge_capacity", 6000},
            {"safety_status", 0},    {"other_status", 0},       {"power_status", 0}};
  }

  // Set by useModel and read by record(), which lets the helpers work the same way in plain tests,
  // where there is no GetParam().
  Model current = sorvik;
  // Belongs to the fixture, so it outlives the controllers that are local variables of a test
  // body.
  std::unique_ptr<emulator::ScannerEmulator> scanner;
};

// Runs each TEST_P once per model, with the emulator and the default record both taken from the
// parameter.
class SlamSeries2ndModelTest : public SlamSeries2ndTest,
                               public ::testing::WithParamInterface<Model> {
 protected:
  void SetUp() override {
    // Goes past the direct parent's SetUp on purpose: that one would first start a sorvik
    // emulator, only for the next line to replace it.
    ControllerFixture::SetUp();
    useModel(GetParam());
  }
};

// The prefix becomes the last part of the test name, as in cameraIsOnByTheModelsRule/sorvik.
// GoogleTest requires these suffixes to be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Models, SlamSeries2ndModelTest,
                         ::testing::Values(quillon, tormund, sorvik),
                         [](const auto& info) { return std::string(info.param.prefix); });

TEST_P(SlamSeries2ndModelTest, aRecordOfTheModelGetsItsControllerOnTheDefaultAddress) {
  // Production hosts here: nothing may be sent, and building a controller sends nothing.
  SlamControlContext defaults{.http = http, .deviceInfo = infoList, .lastPosition = {}};
  // Calls the factory directly because make() would overwrite the very address under test. This
  // context names no host or port, so the values checked below are the controller's own defaults.
  auto device = SlamControllerFactory::createController(record(), defaults);
  ASSERT_NE(device, nullptr);
  EXPECT_EQ(device->deviceType(), GetParam().type);
  auto* series = dynamic_cast<SlamSeries2nd*>(device.get());
  ASSERT_NE(series, nullptr);
  switch (GetParam().type) {
    case SlamDeviceType::quillon:
      EXPECT_NE(dynamic_cast<QuillonController*>(series), nullptr);
      break;
    case SlamDeviceType::tormund:
      EXPECT_NE(dynamic_cast<TormundController*>(series), nullptr);
      break;
    // The suite is instantiated with three types, so this branch is reached by sorvik alone.
    default:
      EXPECT_NE(dynamic_cast<SorvikController*>(series), nullptr);
  }
  EXPECT_EQ(series->ip(), "10.201.126.1");
  EXPECT_EQ(series->api().origin(), "http://10.201.126.1:19700");
  // The address is changed on the API object and read back through the controller, which shows
  // that the two cannot drift apart.
  series->api().setIp(QStringLiteral("127.0.0.7"));
  EXPECT_EQ(series->ip(), "127.0.0.7");
  EXPECT_TRUE(scanner->requests().empty());
}

// Nothing is awaited between building the controller and reading the list, so the entry has to be
// written during construction.
TEST_P(SlamSeries2ndModelTest, aNewControllerWritesItsEntryUpToThePositionAtOnce) {
  auto device = make();
  const QJsonObject entry = storedEntry(QString::fromLatin1(GetParam().serial));
  const QString prefix = QString::fromLatin1(GetParam().prefix);
  EXPECT_EQ(entry.value("device_type"), GetParam().typeText);
  EXPECT_EQ(entry.value("id").toString(), device->id());
  EXPECT_EQ(entry.value("isUploaded"), false);
  // The list is exact: work counters and chip versions must be missing until they have been read,
  // while the firmware key is there from the start.
  QStringList keys{"device_type", "id",        "isUploaded",
                   "latitude",    "longitude", prefix + "_firmware_version",
                   "sn"};
  // QJsonObject returns its keys in order, and the place of the prefixed key depends on the model:
  // quillon_firmware_version comes before sn, sorvik_firmware_version after it.
  keys.sort();
  EXPECT_EQ(QStringList(entry.keys()), keys) << QJsonDocument(entry).toJson().toStdString();
  // A second controller for the same serial gets a new id and takes over the existing entry. The
  // first one is still alive here, so the ids are compared between two live objects.
  auto again = make();
  EXPECT_NE(again->id(), device->id());
  EXPECT_EQ(storedEntry(QString::fromLatin1(GetParam().serial)).value("id"), again->id());
}

TEST_P(SlamSeries2ndModelTest, savedStatusCarriesTheModelsVersionsCountersAndPosition) {
  LocationPosition here;
  here.latitude = 31.25;
  here.longitude = 121.5;
  // Set before the controller is built, because the entry written during construction already
  // includes the position.
  position = here;
  auto device = make();
  // The version and the run state must be read before saving. The saved version lists come from
  // the first reading and the two work counters from the second.
  ASSERT_EQ(test::await(device->getVersion()).value(), 30021);
  ASSERT_TRUE(test::await(device->getRunState()).value().has_value());
  test::await(device->saveDeviceStatus());
  const QString prefix = QString::fromLatin1(GetParam().prefix);
  const QJsonObject entry = storedEntry(QString::fromLatin1(GetParam().serial));
  EXPECT_EQ(entry.value(prefix + "_firmware_version"), 30021);
  EXPECT_EQ(entry.value(prefix + "_current_rk"), QJsonArray({"1a2b", "3c4d", "5e6f"}));
  EXPECT_EQ(entry.value(prefix + "_current_fpga"), QJsonArray({"101", "102", "103"}));
  EXPECT_EQ(entry.value(prefix + "_current_mcu"), QJsonArray({"201", "202", "203"}));
  EXPECT_EQ(entry.value("work_time"), 36000);
  EXPECT_EQ(entry.value("work_turn"), 1200);
  EXPECT_EQ(entry.value("latitude"), 31.25);
  EXPECT_EQ(entry.value("longitude"), 121.5);
  // A model may write only its own firmware key, so the entry must not hold a key under another
  // family's prefix.
  for (const char* other : {"pellar", "quillon", "tormund", "sorvik"}) {
    if (prefix == other) continue;
    EXPECT_FALSE(entry.contains(QString::fromLatin1(other) + "_firmware_version")) << other;
  }
  EXPECT_TRUE(appLog().join('\n').contains(prefix + "_current_rk"));

  // The next controller of the scanner knows none of it yet; the stored values stay.
  auto next = make();
  // Building the next controller rewrites the entry with a new id, but values it has not read yet
  // must be merged from the old entry and not blanked. A work_time of 36000 therefore survives
  // although this controller never asked for it.
  const QJsonObject kept = storedEntry(QString::fromLatin1(GetParam().serial));
  EXPECT_EQ(kept.value("id"), next->id());
  EXPECT_EQ(kept.value("work_time"), 36000);
  EXPECT_EQ(kept.value(prefix + "_current_mcu"), QJsonArray({"201", "202", "203"}));
  EXPECT_EQ(kept.value(prefix + "_firmware_version"), 30021);
}

TEST_P(SlamSeries2ndModelTest, upgradeIsJudgedAgainstTheScannersOwnFamilyOnly) {
  FamilyFirmware releases;
  // The controller works with this pointer during its calls. The releases are declared before the
  // device, so they are destroyed after it.
  context.firmware = &releases;
  auto device = make();
  struct Row {
    std::map<SlamDeviceType, qint64> latest;
    bool needed;
  };
  const SlamDeviceType own = GetParam().type;
  // Picks any family that differs from the one under test, so that its releases can act as a
  // decoy.
  const SlamDeviceType other =
      own == SlamDeviceType::sorvik ? SlamDeviceType::quillon : SlamDeviceType::sorvik;
  // The emulator reports 30021. An own release of 30022 is newer and needs an upgrade, an equal
  // 30021 does not, and a 99999 of the other family must not count, whether or not the own family
  // has a release.
  const Row rows[] = {{{{own, 30022}, {other, 1}}, true},
                      {{{own, 30021}, {other, 99999}}, false},
                      {{{other, 99999}}, false},
                      {{}, false}};
  for (const Row& row : rows) {
    releases.latest = row.latest;
    EXPECT_EQ(test::await(device->isUpgradeNeeded()).value(), row.needed);
  }
  // Four judgements cost one request: the first reads the version and the others use the cached
  // one.
  EXPECT_EQ(sent("/slam/get_version"), 1u);
}

TEST_P(SlamSeries2ndModelTest, cameraIsOnByTheModelsRule) {
  struct Row {
    int optical;
    int color;
    bool frontModels;  // quillon and tormund
    bool sorvikModel;
  };
  // Quillon and tormund go by the color camera alone, while sorvik needs both cameras on. In the
  // last row 0x3E ends in a 0 bit and 0x3F in a 1 bit, so optical is off and color on: true for
  // the first two models, false for sorvik.
  const Row rows[] = {{1, 1, true, true},
                      {0, 1, true, false},
                      {1, 0, false, false},
                      {0, 0, false, false},
                      // Only the lowest bit says "on".
                      {0x3E, 0x3F, true, false}};
  auto device = connected();
  for (const Row& row : rows) {
    // Removes the sticky reply of the previous row, so that this row's record is the one that
    // answers.
    scanner->script().clear("/sorvik/get_camera_info");
    reply("/sorvik/get_camera_info", ok(cameraInfo(row.optical, row.color)));
    const bool expected =
        GetParam().type == SlamDeviceType::sorvik ? row.sorvikModel : row.frontModels;
    // The controller has held a camera record since connected(), yet the result has to change with
    // each scripted record, so it must come from a fresh reading.
    EXPECT_EQ(test::await(device->getIsCameraOn()).value(), expected)
        << row.optical << "/" << row.color;
  }
}

TEST_F(SlamSeries2ndTest, connectedStartsFiveRequestsSideBySide) {
  auto device = make();
  // The camera answers late; the other four must not wait for it.
  auto late = emulator::ScriptedReply::withEnvelope(ok(cameraInfo(1, 1)));
  // The delay leaves a window in which the other answers can arrive first. The check below for an
  // empty camera holds only within these 700 ms.
  late.delay = std::chrono::milliseconds(700);
  scanner->script().add("/sorvik/get_camera_info", late);
  // One of the parallel requests fails, and the readings checked below must arrive all the same.
  replyOnce("/sorvik/get_ssd_info", refused("busy"));
  device->setConnectState(SlamConnectErrorState::connected);
  ASSERT_TRUE(test::waitUntil([&] { return device->sdkStatus() && device->runState(); }));
  EXPECT_FALSE(device->camera().has_value());
  ASSERT_TRUE(test::waitUntil([&] { return device->camera().has_value(); }, test::longWait));
  for (const char* path : {"/", "/sorvik/get_camera_info", "/sorvik/get_run_state"}) {
    EXPECT_EQ(sent(path), 1u) << path;
  }
  // A known serial is not asked for; the refused storage reading reached nobody.
  EXPECT_EQ(sent("/slam/get_serial_number"), 0u);
  EXPECT_TRUE(test::waitUntil([&] { return sent("/sorvik/get_ssd_info") >= 1; }));
  // The care information is filled by the run state reading, with no request of its own to wait
  // for.
  EXPECT_TRUE(device->takeCareInfo().has_value());
}

TEST_F(SlamSeries2ndTest, workStatusCodesMapToRunStates) {
  struct Row {
    QJsonValue data;
    std::optional<qint64> code;
    std::optional<DeviceState> state;
  };
  // The order of the rows matters because they share one controller. The last row carries no
  // status, so it succeeds without a code and must find the Initiating state that the -1 row left
  // behind.
  const Row rows[] = {{QJsonObject{{"status", 0}}, 0, DeviceState::StandBy},
                      {QJsonObject{{"status", 1}}, 1, DeviceState::Working},
                      {QJsonObject{{"status", 2}}, 2, DeviceState::Initiating},
                      {QJsonObject{{"status", 3}}, 3, DeviceState::Initiating},
                      {QJsonObject{{"status", -1}}, -1, DeviceState::Initiating},
                      // Nothing to map: the state stays what it was.
                      {QJsonObject{}, std::nullopt, DeviceState::Initiating}};
  auto device = make();
  for (const Row& row : rows) {
    scanner->script().clear("/slam/get_work_status");
    reply("/slam/get_work_status", ok(row.data));
    const auto code = test::await(device->getWorkStatus());
    // There are two levels here: the outer value says the request succeeded, the inner one whether
    // the answer held a status at all.
    ASSERT_TRUE(code.has_value());
    EXPECT_EQ(*code, row.code) << QJsonDocument(QJsonArray{row.data}).toJson().toStdString();
    EXPECT_EQ(device->state, row.state);
  }
}

TEST_F(SlamSeries2ndTest, aWorkStatusOfTheWrongTypeFailsAndKeepsTheCache) {
  auto device = make();
  replyOnce("/slam/get_work_status", ok(QJsonObject{{"status", 1}}));
  ASSERT_EQ(test::await(device->getWorkStatus()).value(), 1);
  // The text "1" is not read as the number 1. A status of the wrong type is an error, unlike a
  // missing one, which is a success without a code.
  replyOnce("/slam/get_work_status", ok(QJsonObject{{"status", "1"}}));
  const auto read = test::await(device->getWorkStatus());
  ASSERT_FALSE(read.has_value());
  EXPECT_EQ(read.error().code, ControlErrorCode::badRecord);
  EXPECT_EQ(device->workStatus, 1);
  EXPECT_EQ(device->state, DeviceState::Working);
}

TEST_F(SlamSeries2ndTest, startAndStopSetTheirWorkStatus) {
  auto device = make();
  ASSERT_TRUE(test::await(device->startWork()).value());
  EXPECT_EQ(device->workStatus, 1);
  EXPECT_EQ(scanner->state().workStatus, 1);
  ASSERT_TRUE(test::await(device->stopWork()).value());
  // A successful stop records 3, not the idle value 0, and does so without a reading in between.
  EXPECT_EQ(device->workStatus, 3);
  // The scanner's report is scripted as 3 so that the reading agrees with the recorded value and
  // shows how it maps to a run state.
  reply("/slam/get_work_status", ok(QJsonObject{{"status", 3}}));
  EXPECT_EQ(test::await(device->getWorkStatus()).value(), 3);
  EXPECT_EQ(device->state, DeviceState::Initiating);
}

TEST_F(SlamSeries2ndTest, aFailedStartOrStopIsTrueOnlyWhenAFreshReadingShowsTheTarget) {
  struct Row {
    const char* name;
    bool start;
    int cachedBefore;                 // the status the controller last knew
    std::optional<int> freshReading;  // none: the reading is refused too
    bool result;
  };
  // Each cached value is the one a successful request would have recorded, 1 for a start and 3 for
  // a stop. An answer taken from the cache would therefore be true in every row, so the false rows
  // prove that a fresh reading decides. For a stop, a reading of 0 counts as reached.
  const Row rows[] = {
      {"start, scanner still idle", true, 1, 0, false},
      {"start, scanner working", true, 1, 1, true},
      {"start, reading refused", true, 1, std::nullopt, false},
      {"stop, scanner still working", false, 3, 1, false},
      {"stop, scanner idle", false, 3, 0, true},
      {"stop, reading refused", false, 3, std::nullopt, false},
  };
  for (const Row& row : rows) {
    scanner->script().clearAll();
    auto device = make();
    // Serves only the reading on the next line, which puts the value into the cache. The lasting
    // replies added below then answer the check that follows the refused request.
    reply("/slam/get_work_status", ok(QJsonObject{{"status", row.cachedBefore}}), false);
    ASSERT_EQ(test::await(device->getWorkStatus()).value(), row.cachedBefore) << row.name;
    // An empty refusal is no failure text: the request ends in a result without success.
    reply(row.start ? "/slam/start_work" : "/slam/end_work", refused(""));
    if (row.freshReading) {
      reply("/slam/get_work_status", ok(QJsonObject{{"status", *row.freshReading}}));
    } else {
      reply("/slam/get_work_status", refused(""));
    }
    const auto changed = test::await(row.start ? device->startWork() : device->stopWork());
    ASSERT_TRUE(changed.has_value()) << row.name;
    EXPECT_EQ(*changed, row.result) << row.name;
  }
}

TEST_F(SlamSeries2ndTest, aLostAnswerToAStartOrStopIsFollowedByAReadingNeverBySendingAgain) {
  using Lost = emulator::ScriptedReply::Action;
  struct Row {
    const char* name;
    bool start;
    Lost lost;                    // how the answer is lost after the scanner acted
    std::optional<int> reported;  // none: the scanner reports what the lost request did
    bool changed;                 // else the request's failure reaches the caller
  };
  const Row rows[] = {
      {"start taken, answer cut", true, Lost::closeMidBody, std::nullopt, true},
      {"start taken, no answer", true, Lost::silent, std::nullopt, true},
      {"stop taken, answer cut", false, Lost::closeMidBody, std::nullopt, true},
      {"start not taken", true, Lost::closeMidBody, 0, false},
      {"stop not taken", false, Lost::closeMidBody, 1, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    scanner->script().clearAll();
    // Puts the emulator in the state opposite to the target, so that a change seen afterwards can
    // only come from the lost request.
    scanner->state().workStatus = row.start ? 0 : 1;
    auto device = make();
    const QString path = row.start ? "/slam/start_work" : "/slam/end_work";
    const std::size_t before = sent(path);
    scanner->script().add(path, emulator::ScriptedReply::doing(row.lost));
    // Scripted only for the rows where the scanner did not take the request. In the others the
    // emulator reports its real state, which the lost request has already changed.
    if (row.reported) reply("/slam/get_work_status", ok(QJsonObject{{"status", *row.reported}}));
    const auto result = test::await(row.start ? device->startWork() : device->stopWork());
    // Exactly one request may go out. The scanner may have acted on it already, so the doubt has
    // to be settled by reading the status and not by repeating the command.
    EXPECT_EQ(sent(path) - before, 1u);
    if (row.changed) {
      ASSERT_TRUE(result.has_value());
      EXPECT_TRUE(*result);
    } else {
      // A lost answer with the target not reached keeps the request's own error. That differs from
      // a refused request, which ends in a plain false.
      ASSERT_FALSE(result.has_value());
      EXPECT_EQ(result.error().code, ControlErrorCode::requestFailed);
    }
  }
}

TEST_F(SlamSeries2ndTest, anUnreachableScannerNeverStartsOrStops) {
  auto device = make();
  // Leaves a cached status of 1, so the second start in the loop would look successful to code
  // that trusted the cache.
  ASSERT_TRUE(test::await(device->startWork()).value());
  scanner->stop();
  for (bool start : {true, false}) {
    const auto changed = test::await(start ? device->startWork() : device->stopWork());
    // Either an error or false is accepted. What is ruled out is reporting true for a scanner that
    // cannot be reached.
    EXPECT_TRUE(!changed.has_value() || !*changed) << start;
    if (!changed) {
      EXPECT_EQ(changed.error().code, ControlErrorCode::requestFailed);
    }
  }
}

TEST_F(SlamSeries2ndTest, theSerialIsAskedForOnlyWhenUnknown) {
  struct Row {
    const char* stored;
    bool asked;
    const char* result;
  };
  const Row rows[] = {{"SORVIK123456", false, "SORVIK123456"},
                      {"null", true, "SORVIK999"},
                      {"", true, "SORVIK999"}};
  // The emulator's serial differs from the one in the first row, so the result tells whether the
  // record or the scanner supplied it.
  scanner->state().serial = QStringLiteral("SORVIK999");
  for (const Row& row : rows) {
    const std::size_t before = sent("/slam/get_serial_number");
    auto device = make(QString::fromLatin1(row.stored));
    EXPECT_EQ(test::await(device->getSnCode()).value(), row.result) << row.stored;
    // The first answer also marks the scanner connected, whose own steps may ask once more.
    EXPECT_EQ(sent("/slam/get_serial_number") > before, row.asked) << row.stored;
  }
}

TEST_F(SlamSeries2ndTest, onlyABatteryAbove20PercentClearsTheLowPowerWarning) {
  struct Row {
    int rsoc;
    bool warnedAfter;
  };
  auto device = make();
  // The limit is exclusive: 20 keeps the warning and 21 clears it. The warning is raised again for
  // each row because the row before may have cleared it.
  for (const Row row : {Row{20, true}, Row{21, false}, Row{5, true}, Row{100, false}}) {
    device->setLowPowerWarned(true);
    scanner->script().clear("/sorvik/get_battery_state");
    reply("/sorvik/get_battery_state", ok(battery(row.rsoc)));
    const auto read = test::await(device->getBatteryStatus());
    ASSERT_TRUE(read.has_value() && read->has_value()) << row.rsoc;
    EXPECT_EQ((*read)->rsoc, row.rsoc);
    EXPECT_EQ(device->isLowPowerWarned(), row.warnedAfter) << row.rsoc;
  }
  // A notified battery is kept but judges no warning.
  device->setLowPowerWarned(true);
  device->onNotification({"OnBattery", battery(64)});
  EXPECT_EQ(device->battery()->rsoc, 64);
  EXPECT_TRUE(device->isLowPowerWarned());
  // A notification with only part of the battery fields is dropped whole, so the charge stays at
  // 64 and does not become 10.
  device->onNotification({"OnBattery", QJsonObject{{"rsoc", 10}}});
  EXPECT_EQ(device->battery()->rsoc, 64);
}

TEST_F(SlamSeries2ndTest, unreadableAnswersFailAndKeepTheLastRecord) {
  using Read = std::function<bool(SlamSeries2nd&)>;  // true when the read succeeded
  using Kept = std::function<bool(const SlamSeries2nd&)>;
  struct Row {
    const char* path;
    QJsonValue bad;
    Read read;
    Kept kept;
  };
  // The altered battery records must be built before the local reader named battery is declared,
  // because from there on that name hides the fixture's helper.
  QJsonObject noRsoc = battery(50);
  noRsoc.remove("rsoc");
  QJsonObject textRsoc = battery(50);
  textRsoc.insert("rsoc", "50");
  QJsonObject cameraNoName = cameraInfo(1, 1);
  cameraNoName.remove("name");
  const Read battery = [](SlamSeries2nd& d) {
    return test::await(d.getBatteryStatus()).has_value();
  };
  const Read runState = [](SlamSeries2nd& d) { return test::await(d.getRunState()).has_value(); };
  const Read motor = [](SlamSeries2nd& d) { return test::await(d.getMotorStatus()).has_value(); };
  const Read camera = [](SlamSeries2nd& d) {
    return test::await(d.getCameraConfigs()).has_value();
  };
  const Read wifi = [](SlamSeries2nd& d) { return test::await(d.getWifiStatus()).has_value(); };
  const Read status = [](SlamSeries2nd& d) { return test::await(d.getErrorStatus()).has_value(); };
  const Read storage = [](SlamSeries2nd& d) {
    return test::await(d.getStorageStatus()).has_value();
  };
  // Each bad answer breaks its record in one way, by a missing field, a wrong type or the wrong
  // JSON shape. The last column looks for the value from the emulator's regular answer, such as a
  // charge of 87, which must still be cached.
  const Row rows[] = {
      {"/sorvik/get_battery_state", noRsoc, battery,
       [](const SlamSeries2nd& d) { return d.battery()->rsoc == 87; }},
      {"/sorvik/get_battery_state", textRsoc, battery,
       [](const SlamSeries2nd& d) { return d.battery()->rsoc == 87; }},
      {"/sorvik/get_battery_state", QJsonArray{1}, battery,
       [](const SlamSeries2nd& d) { return d.battery()->rsoc == 87; }},
      {"/sorvik/get_run_state", QJsonObject{{"name", "x"}, {"run_time", "long"}}, runState,
       [](const SlamSeries2nd& d) {
         // The care information is derived from the run state, so a failed reading must leave both
         // unchanged.
         return d.runState()->runTime == 36000 && d.takeCareInfo()->workTime == 36000;
       }},
      {"/sorvik/get_motor_board_state", QJsonObject{{"total_voltage", 1}}, motor,
       [](const SlamSeries2nd& d) { return d.motorBoard()->rotateSpeed == 0.8; }},
      {"/sorvik/get_camera_info", cameraNoName, camera,
       [](const SlamSeries2nd& d) { return d.camera()->name == "cameras"; }},
      {"/slam/get_wifi_status", QJsonObject{{"country", 7}}, wifi,
       [](const SlamSeries2nd& d) { return d.wifiStatus()->country == "CN"; }},
      {"/slam/get_error_status", QJsonObject{{"code_mcu", "0"}}, status,
       [](const SlamSeries2nd& d) { return d.errorStatus() != nullptr; }},
      {"/sorvik/get_ssd_info", QJsonObject{{"total_space", "big"}}, storage,
       [](const SlamSeries2nd& d) { return d.storageStatus()->totalSpace == 976762; }},
  };
  auto device = connected();
  for (const Row& row : rows) {
    // Removing the script brings back the emulator's regular answers, so the first reading
    // succeeds and fills the cache with the record that has to survive the bad one.
    scanner->script().clearAll();
    ASSERT_TRUE(row.read(*device)) << row.path;
    reply(row.path, ok(row.bad));
    EXPECT_FALSE(row.read(*device))
        << row.path << " " << QJsonDocument(QJsonArray{row.bad}).toJson().toStdString();
    EXPECT_TRUE(row.kept(*device)) << row.path;
  }
}

TEST_F(SlamSeries2ndTest, storageComesFromTheSsdWithStatusReady) {
  auto device = connected();
  const auto read = test::await(device->getStorageStatus());
  ASSERT_TRUE(read.has_value() && read->has_value());
  EXPECT_EQ((*read)->totalSpace, 976762);
  EXPECT_EQ((*read)->freeSpace, 800000);
  // The used space fits the other two figures: 976762 - 800000 = 176762.
  EXPECT_EQ((*read)->usedSpace, 176762);
  EXPECT_EQ((*read)->status, 1);
  // Storage fields are optional, so a record with only the free space is accepted and replaces the
  // former one entirely, leaving the total empty. Only a field of the wrong type makes the reading
  // fail.
  reply("/sorvik/get_ssd_info", ok(QJsonObject{{"free_space", 5}}), false);
  const auto partial = test::await(device->getStorageStatus());
  EXPECT_EQ((*partial)->freeSpace, 5);
  EXPECT_FALSE((*partial)->totalSpace.has_value());
  reply("/sorvik/get_ssd_info", refused(""));
  // A refused reading is no error here: it hands back the last record, the partial one with 5
  // free.
  EXPECT_EQ(test::await(device->getStorageStatus()).value()->freeSpace, 5);
}

TEST_F(SlamSeries2ndTest, captureNamesTheCameraOrAll) {
  struct Row {
    std::optional<CameraType> camera;
    const char* sent;
  };
  auto device = connected();
  // Without a camera the request still names one, using the word all, so the parameter is never
  // left out.
  for (const Row row : {Row{std::nullopt, "all"}, Row{CameraType::optical, "optical"},
                        Row{CameraType::color, "color"}}) {
    EXPECT_TRUE(test::await(device->capture(row.camera)).value()) << row.sent;
    EXPECT_EQ(lastQuery("/slam/capture", "camera"), row.sent);
  }
  // An answered request is not yet a taken picture. A status of 0 and an answer without data both
  // give false, and neither is an error.
  reply("/slam/capture", ok(QJsonObject{{"status", 0}}), false);
  EXPECT_FALSE(test::await(device->capture(std::nullopt)).value());
  reply("/slam/capture", ok(QJsonValue()), false);
  EXPECT_FALSE(test::await(device->capture(std::nullopt)).value());
}

TEST_F(SlamSeries2ndTest, cameraSettingsSendCameraNumberSettingNumberAndParam) {
  struct Row {
    CameraType camera;
    CameraControlType control;
    int param;
    const char* camType;
    const char* controlType;
  };
  // Optical is sent as 4 and color as 2, while the settings used here go out as 1 for open, 6 for
  // exposure and 7 for interval. The first row must give camType=4&controlType=6&param=3.
  const Row rows[] = {{CameraType::optical, CameraControlType::exposure, 3, "4", "6"},
                      {CameraType::color, CameraControlType::exposure, 1, "2", "6"},
                      {CameraType::color, CameraControlType::open, 0, "2", "1"},
                      {CameraType::optical, CameraControlType::interval, 5, "4", "7"}};
  auto device = connected();
  for (const Row& row : rows) {
    EXPECT_TRUE(test::await(device->setCameraConfigs(row.camera, row.control, row.param)).value());
    const auto requests = scanner->requestsTo("/sorvik/set_camera_configs");
    ASSERT_FALSE(requests.empty());
    // The whole raw query is compared, so the order of the parameters and any extra one count too.
    EXPECT_EQ(QString::fromUtf8(requests.back().rawQuery()),
              QStringLiteral("camType=%1&controlType=%2&param=%3")
                  .arg(row.camType, row.controlType)
                  .arg(row.param));
  }
}

TEST_F(SlamSeries2ndTest, formatAndWifiCountryAreTrueOnlyForTheirSuccessValue) {
  struct Row {
    const char* path;
    QJsonObject envelope;
    bool result;
  };
  const Row rows[] = {
      {"/sorvik/format_storage", ok(1), true},
      {"/sorvik/format_storage", ok(0), false},
      {"/sorvik/format_storage", ok(QJsonValue()), false},
      {"/sorvik/format_storage", refused(""), false},
      {"/sorvik/set_wifi_country_mode", ok(QJsonObject{{"setWifi", 1}}), true},
      {"/sorvik/set_wifi_country_mode", ok(QJsonObject{{"setWifi", 0}}), false},
      {"/sorvik/set_wifi_country_mode", ok(QJsonValue()), false},
      {"/sorvik/set_wifi_country_mode", refused("no band"), false},
  };
  auto device = connected();
  for (const Row& row : rows) {
    scanner->script().clearAll();
    reply(row.path, row.envelope);
    // The two calls report failure differently. Formatting can return an error, which is folded
    // into false here, while the country call already yields a plain bool.
    const bool result = QString::fromLatin1(row.path).contains("format")
                            ? test::await(device->formatSsd()).value_or(false)
                            : test::await(device->setWifiCountryMode("DE", 5));
    EXPECT_EQ(result, row.result) << row.path << " "
                                  << QJsonDocument(row.envelope).toJson().toStdString();
  }
  // The last rows set the country, so these values come from a refused request: the parameters
  // were sent even though the result was false.
  EXPECT_EQ(lastQuery("/sorvik/set_wifi_country_mode", "countryCode"), "DE");
  EXPECT_EQ(lastQuery("/sorvik/set_wifi_country_mode", "freq"), "5");
}

TEST_F(SlamSeries2ndTest, recordPointsAreAlwaysOpenAndPlainRecordingIsRefused) {
  auto device = make();
  EXPECT_EQ(test::await(device->getRecordPointStatus()).value(), true);
  EXPECT_TRUE(test::await(device->openRecordPoint()).value());
  EXPECT_TRUE(test::await(device->closeRecordPoint()).value());
  // Closing the record point a moment ago changed nothing; the status stays true.
  EXPECT_TRUE(device->recordPointStatus());
  const auto recorded = test::await(device->recordPoint());
  ASSERT_FALSE(recorded.has_value());
  EXPECT_EQ(recorded.error().code, ControlErrorCode::unimplemented);
  EXPECT_EQ(recorded.error().detail, "unimplemented recordPoint");
  // All the calls so far were answered locally, including the refused recording. make() is used
  // instead of connected() because the latter would already have sent requests.
  EXPECT_TRUE(scanner->requests().empty());
  const auto base = test::await(device->getBaseStatus());
  EXPECT_EQ(base.value(), BaseStatus{});
}

TEST_F(SlamSeries2ndTest, rotateSpeedIsSentAsItStandsAndNotCounted) {
  auto device = connected();
  // Both speeds must arrive exactly as given, without rounding or limiting, and the check after
  // the loop makes sure that no message was shown for them.
  for (double speed : {0.2, 1.7}) {
    EXPECT_TRUE(test::await(device->setRotateSpeed(speed)).value()) << speed;
    EXPECT_EQ(lastQuery("/sorvik/set_motor_speed", "speed")->toDouble(), speed);
  }
  EXPECT_TRUE(toasts.shown.isEmpty());
  reply("/sorvik/set_motor_speed", refused(""));
  EXPECT_FALSE(test::await(device->setRotateSpeed(0.8)).value());
  // Its answers are not counted as the device's request failures.
  EXPECT_EQ(device->failCount(), 0);
}

TEST_F(SlamSeries2ndTest, errorsLeaveOutTheTextsOfACameraThatIsOff) {
  struct Row {
    int optical;
    int color;
    int colorTexts;
    int opticalTexts;
  };
  // With all fault bits set, each camera contributes six texts, and a camera that is off loses its
  // six while the other keeps its own.
  const Row rows[] = {{1, 1, 6, 6}, {1, 0, 0, 6}, {0, 1, 6, 0}, {0, 0, 0, 0}};
  auto device = connected();
  // Every camera fault bit set.
  reply("/slam/get_error_status", ok(QJsonObject{{"code_command", 0},
                                                 {"code_mcu", 0},
                                                 {"code_fpga", 0},
                                                 {"code_i2000", 0},
                                                 {"code_imu", 0},
                                                 {"code_raster", 0},
                                                 {"code_time_sync", 0},
                                                 {"code_lidar", 0},
                                                 {"code_camera", 0x3F003F}}));
  ASSERT_TRUE(test::await(device->getErrorStatus()).has_value());
  const auto count = [](const QStringList& texts, const char* camera) {
    return std::count_if(texts.begin(), texts.end(),
                         [camera](const QString& text) { return text.startsWith(camera); });
  };
  // This is the unfiltered list of the status itself. The controller's errors() further down
  // applies the camera states to it, so the two can be compared.
  const QStringList all = device->errorStatus()->errors();
  ASSERT_EQ(count(all, "Color Cam"), 6);
  ASSERT_EQ(count(all, "Optical Cam"), 6);
  for (const Row& row : rows) {
    scanner->script().clear("/sorvik/get_camera_info");
    reply("/sorvik/get_camera_info", ok(cameraInfo(row.optical, row.color)));
    // Only the camera record is read again. The error status stays the same for all rows, so any
    // difference in the texts comes from the camera states.
    ASSERT_TRUE(test::await(device->getCameraConfigs()).has_value());
    const QStringList texts = device->errors();
    EXPECT_EQ(count(texts, "Color Cam"), row.colorTexts) << row.optical << "/" << row.color;
    EXPECT_EQ(count(texts, "Optical Cam"), row.opticalTexts) << row.optical << "/" << row.color;
    // Texts that belong to neither camera must not disappear. With color off, 12 - 0 - 6 = 6, so
    // the list is exactly six shorter than the full one.
    EXPECT_EQ(texts.size(), all.size() - (12 - row.colorTexts - row.opticalTexts));
  }
}

TEST_F(SlamSeries2ndTest, errorStatusAndNotificationsFeedTheStatusStream) {
  auto device = connected();
  ASSERT_TRUE(test::await(device->getErrorStatus()).has_value());
  const auto first = device->errorStatus();
  ASSERT_NE(first, nullptr);
  reply("/slam/get_error_status", refused(""));
  // Compares the pointers, not the contents: a refused reading returns the very object that was
  // cached before.
  EXPECT_EQ(test::await(device->getErrorStatus()).value().get(), first.get());

  QJsonObject lidarFault{{"code_command", 0},   {"code_mcu", 0},     {"code_fpga", 0},
                         {"code_i2000", 0},     {"code_imu", 0},     {"code_raster", 0},
                         {"code_time_sync", 0}, {"code_lidar", 0x1}, {"code_camera", 0}};
  device->onNotification({"OnDeviceStatus", lidarFault});
  const auto notified = device->errorStatus();
  ASSERT_NE(notified, nullptr);
  ASSERT_NE(notified, first);
  // A status notification with only one of its codes is dropped, and so is a complete one under an
  // unknown name on the next line. The object from the first notification must remain in place.
  device->onNotification({"OnDeviceStatus", QJsonObject{{"code_lidar", 1}}});
  device->onNotification({"OnSomethingElse", lidarFault});
  EXPECT_EQ(device->errorStatus(), notified);
}

TEST_F(SlamSeries2ndTest, theScannersLinkDeliversStatusesAndBatteries) {
  test::CountingPool pool;
  // The pool has to be in the context before make(), since the controller receives it when it is
  // built. It is declared before the device and so outlives it.
  context.rpcPool = &pool;
  auto device = make();
  ASSERT_NE(device->rpc(), nullptr);
  // The emulator needs a connected client before it notifies, otherwise the message would have no
  // one to reach.
  ASSERT_TRUE(test::waitUntil([&] { return scanner->rpc().clientCount() == 1; }, test::longWait));
  // The test never sets the connection state itself, so a run state that arrives here shows that
  // the link alone started the connected step.
  ASSERT_TRUE(test::waitUntil([&] { return device->runState().has_value(); }));
  scanner->rpc().notify("OnBattery", battery(33));
  ASSERT_TRUE(test::waitUntil([&] { return device->battery().has_value(); }));
  EXPECT_EQ(device->battery()->rsoc, 33);
  scanner->rpc().notify("OnDeviceStatus", QJsonObject{{"code_command", 0},
                                                      {"code_mcu", 0},
                                                      {"code_fpga", 0},
                                                      {"code_i2000", 0},
                                                      {"code_imu", 0},
                                                      {"code_raster", 0},
                                                      {"code_time_sync", 0},
                                                      {"code_lidar", 0},
                                                      {"code_camera", 0x10}});
  ASSERT_TRUE(test::waitUntil([&] { return device->errorStatus() != nullptr; }));
  EXPECT_TRUE(device->errorStatus()->hasCameraError());
}

TEST_F(SlamSeries2ndTest, aDisconnectionForgetsOnlyTheShortLivedStates) {
  auto device = connected();
  // Raised before a battery of 15 is read, which is too low to clear it. The warning must then
  // outlast the disconnection as well.
  device->setLowPowerWarned(true);
  reply("/sorvik/get_battery_state", ok(battery(15)));
  // Every state is filled first. An empty one at the end is then due to the disconnection and not
  // to a reading that never took place.
  ASSERT_TRUE(test::await(device->getBatteryStatus()).has_value());
  ASSERT_TRUE(test::await(device->getMotorStatus()).value().has_value());
  ASSERT_TRUE(test::await(device->getSdkStatus()).value().has_value());
  ASSERT_TRUE(test::await(device->getStorageStatus()).value().has_value());
  ASSERT_TRUE(test::await(device->getCameraConfigs()).value().has_value());
  ASSERT_TRUE(test::await(device->getRunState()).value().has_value());
  ASSERT_TRUE(test::await(device->getWifiStatus()).value().has_value());
  ASSERT_TRUE(test::await(device->getVersion()).value().has_value());
  ASSERT_TRUE(test::await(device->getErrorStatus()).has_value());
  device->setConnectState(SlamConnectErrorState::disconnected);
  // The states may be dropped a little after the state change, so the test waits for the first of
  // them before it checks the others.
  ASSERT_TRUE(test::waitUntil([&] { return !device->battery().has_value(); }));
  EXPECT_FALSE(device->motorBoard().has_value());
  EXPECT_FALSE(device->sdkStatus().has_value());
  EXPECT_FALSE(device->storageStatus().has_value());
  EXPECT_EQ(device->status(), nullptr);
  EXPECT_TRUE(device->camera().has_value());
  EXPECT_TRUE(device->runState().has_value());
  EXPECT_TRUE(device->wifiStatus().has_value());
  EXPECT_EQ(device->version(), 30021);
  EXPECT_TRUE(device->isLowPowerWarned());
  // The version lists are reached through the concrete sorvik class, so the cast comes first. They
  // belong to the values that are kept.
  auto* sorvikDevice = dynamic_cast<SorvikController*>(device.get());
  ASSERT_NE(sorvikDevice, nullptr);
  EXPECT_TRUE(sorvikDevice->versions().has_value());
}

TEST_F(SlamSeries2ndTest, aVersionAnswerOfAnotherShapeFailsAndKeepsTheVersion) {
  auto device = make();
  ASSERT_EQ(test::await(device->getVersion()).value(), 30021);
  reply("/slam/get_version", ok(QJsonObject{{"x8", 1464}}));
  // Force bypasses the cached version. Without it the known 30021 would answer and the malformed
  // reply would never be requested.
  const auto forced = test::await(device->getVersion(true));
  ASSERT_FALSE(forced.has_value());
  EXPECT_EQ(forced.error().code, ControlErrorCode::badRecord);
  EXPECT_EQ(device->version(), 30021);
  // Without force the known version answers and nothing is sent.
  EXPECT_EQ(test::await(device->getVersion()).value(), 30021);
  // Two requests in all: the first reading and the forced one. The unforced call after the failure
  // was answered from the cache.
  EXPECT_EQ(sent("/slam/get_version"), 2u);
}

}  // namespace
}  // namespace veyrun
