#include "ui/slam/control/SlamPageController.h"

#include <map>
#include <vector>

#include <QDir>
#include <QFile>
#include <QProcess>

#include "BuildPath.h"
#include "common/database/DatabaseHelper.h"
#include "common/webdav/ApacheDav.h"
#include "route/ControllerRegistry.h"
#include "slam/controllers/ControllerFixture.h"
#include "slam/controllers/SlamSeries2nd.h"
#include "support/ManualTimerSource.h"
#include "ui/slam/control/SlamPagePellarRepo.h"
#include "ui/slam/control/SlamPageSlamGen2Repo.h"

namespace veyrun {
namespace {

using emulator::ScannerModel;
using namespace std::chrono_literals;

// Stands in for the user: an empty answer means backing out of the job configuration, a filled one
// means confirming it. The question is counted either way, so a test can tell that it was asked.
struct ScriptedDialogs : SlamWorkDialogs {
  QCoro::Task<std::optional<SlamJobConfig>> askJobConfig(QPointer<SlamDevice>) override {
    ++asked;
    co_return answer;
  }
  void showNotice(const QString& title, const QString& text, const QString& confirm) override {
    // Joined into one string, so a single comparison covers title, text and button.
    notices << (title + "|" + text + "|" + confirm);
  }
  std::optional<SlamJobConfig> answer;
  int asked = 0;
  QStringList notices;
};

struct ModelCase {
  const char* name;
  ScannerModel emulated;
  const char* ssid;
  const char* serial;
};

const ModelCase pellarCase{"pellar", ScannerModel::pellar, "PELLAR_0089", "PELLAR220400089"};
const ModelCase quillonCase{"quillon", ScannerModel::quillon, "QUILLON_0001", "QUILLON2204001"};
const ModelCase tormundCase{"tormund", ScannerModel::tormund, "TORMUND_0001", "TORMUND2204001"};
const ModelCase sorvikCase{"sorvik", ScannerModel::sorvik, "SORVIK_0001", "SORVIK123456"};

// One scanner emulator of the chosen model, its controller connected, the device table in
// memory and a work page controller on timers the test advances.
class SlamPageControllerTest : public test::ControllerFixture {
 protected:
  // The count-down override is static and shared by all pages, so it is reset on both sides of a
  // test to keep a limit from leaking into the next one.
  void SetUp() override {
    ControllerFixture::SetUp();
    SlamPageSlamRepo::resetCountDownOverride();
    ASSERT_TRUE(test::await(table.initDb()));
  }
  // The page holds a reference to the device, so it must go first. The emulator is still running
  // then and can take the requests sent on closing.
  void TearDown() override {
    page.reset();
    device.reset();
    SlamPageSlamRepo::resetCountDownOverride();
  }

  // The emulator is started first because its port is known only then, and the controller is
  // created from a context that must already carry it. Record and emulator share one serial.
  void useModel(const ModelCase& model) {
    scanner = std::make_unique<emulator::ScannerEmulator>(emulator::EmulatorConfig{
        .model = model.emulated, .serial = QString::fromLatin1(model.serial)});
    ASSERT_TRUE(scanner->start()) << scanner->errorString().toStdString();
    context.api.port = scanner->port();
    context.rpcPort = scanner->port();
    BaseSlamDevice record;
    record.sn = QString::fromLatin1(model.serial);
    record.ssid = QString::fromLatin1(model.ssid);
    record.password = QStringLiteral("wifi-secret");
    device = SlamControllerFactory::createController(record, context);
    ASSERT_TRUE(device);
    device->setIp(QStringLiteral("127.0.0.1"));
  }
  // The WebDAV and retry settings are handed over as the page is made, so a test that changes them
  // has to open a new page. onInit and onReady are called by hand here, as no registry does it.
  void openPage(WebDavSettings webDav = {}) {
    page = std::make_unique<SlamPageController>(*device, SlamPageDeps{.timers = timers,
                                                                      .toasts = toasts,
                                                                      .deviceTable = table,
                                                                      .dialogs = dialogs,
                                                                      .webDav = std::move(webDav),
                                                                      .orientedFileRetry = retry});
    page->onInit();
    page->onReady();
  }
  void connect() {
    device->setConnectState(SlamConnectErrorState::connected);
    // The connected sequence reads the version; wait for the repository's first reads too.
    ASSERT_TRUE(test::waitUntil([&] { return device->versionInfo() != nullptr; }));
  }
  // Starts the job on the device itself, past the page's dialog and toasts. The status read then
  // brings the device's state up to date before it is checked.
  void startJob() {
    ASSERT_TRUE(test::await(device->startWork()).value_or(false));
    ASSERT_TRUE(test::await(device->getWorkStatus()));
    ASSERT_EQ(device->state, DeviceState::Working);
  }
  // One second of the job: the scanner's clock, the connection check's status read, then the
  // page's timers; returns once the page shows the new work time.
  void second(int expected) {
    // The clock moves before the read, so the device learns the new second, and the page's tick
    // comes last, so it copies that value. Calls must therefore pass 1, 2, 3 and so on without a
    // gap.
    scanner->state().advanceJob(1);
    static_cast<void>(test::await(device->getErrorStatus()));
    timers.advance(1s);
    ASSERT_TRUE(test::waitUntil([&] { return page->workTime() == expected; }))
        << "work time " << page->workTime() << " instead of " << expected;
  }
  QStringList scannerPaths() const {
    QStringList all;
    for (const auto& request : scanner->requests()) all << request.path();
    return all;
  }
  // Counts from the emulator's start, not from the page's, so tests that reopen a page or look at
  // one step compare with an earlier count.
  int requestsTo(const char* path) const {
    return static_cast<int>(scanner->requestsTo(QString::fromLatin1(path)).size());
  }

  OrientedFileRetry retry;
  test::ManualTimerSource timers;
  DatabaseHelper table;
  ScriptedDialogs dialogs;
  std::unique_ptr<emulator::ScannerEmulator> scanner;
  std::unique_ptr<SlamDevice> device;
  std::unique_ptr<SlamPageController> page;
};

// One job and what the page should show in it. A limit beyond the seconds run, such as 99,
// switches the checks at the limit off.
struct CountDownCase {
  const char* name;
  ModelCase model;
  // Empty for a scanner that does not report its data as ready during the job.
  std::optional<int> dataReadyAt;
  int seconds;           // how long the job runs
  int firstReadySecond;  // the first second with isDataReady
  int limit;             // the second at which countDown is 0
  // The count-down stands still once it is at or below 0. With a limit of 22 a run of 24 s ends at
  // 0, not -2; with a limit of 20 set at 25 s it ends at 20 - 25 = -5, also after second 26.
  int finalCountDown;
};

// GoogleTest finds this by its name and prints the case's name in failures instead of the struct's
// raw bytes.
void PrintTo(const CountDownCase& row, std::ostream* out) {
  *out << row.name;
}

class SlamPageCountDownTest : public SlamPageControllerTest,
                              public ::testing::WithParamInterface<CountDownCase> {};

TEST_P(SlamPageCountDownTest, followsTheJobClock) {
  const auto& row = GetParam();
  useModel(row.model);
  scanner->state().dataReadyAt = row.dataReadyAt;
  openPage();
  connect();
  startJob();
  std::vector<int> countDowns;
  std::vector<bool> ready;
  for (int s = 1; s <= row.seconds; ++s) {
    second(s);
    countDowns.push_back(page->countDown());
    ready.push_back(page->isDataReady());
  }
  for (int s = 1; s <= row.seconds; ++s) {
    // Element s - 1 belongs to second s, as recording began at second 1.
    EXPECT_EQ(ready[s - 1], s >= row.firstReadySecond) << "second " << s;
  }
  if (row.limit <= row.seconds) {
    EXPECT_EQ(countDowns[row.limit - 1], 0) << "at the limit";
    EXPECT_EQ(countDowns[row.limit - 2], 1) << "a second before";
  }
  EXPECT_EQ(countDowns.back(), row.finalCountDown);
}

// Without a report, the data counts as ready from second 30 and the model's own limit applies: 75
// s for sorvik, 60 s for the other three. Those jobs run one second past the limit, 76 or 61, to
// show that the count-down stays at 0.
INSTANTIATE_TEST_SUITE_P(
    Jobs, SlamPageCountDownTest,
    ::testing::Values(
        // Ready at 12 s: ten seconds of count-down, 10 at 12 s, 0 at 22 s, then it stays.
        CountDownCase{"sorvikReadyAt12", sorvikCase, 12, 24, 12, 22, 0},
        // Ready only at 25 s: the limit becomes 20 and the count-down is over at once.
        CountDownCase{"sorvikReadyAt25", sorvikCase, 25, 26, 25, 99, -5},
        CountDownCase{"sorvikNeverReady", sorvikCase, std::nullopt, 76, 30, 75, 0},
        CountDownCase{"quillonNeverReady", quillonCase, std::nullopt, 61, 30, 60, 0},
        CountDownCase{"tormundNeverReady", tormundCase, std::nullopt, 61, 30, 60, 0},
        CountDownCase{"pellar", pellarCase, std::nullopt, 61, 30, 60, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SlamPageControllerTest, theCountDownOfAReadyAt12JobRunsTenToZero) {
  useModel(sorvikCase);
  scanner->state().dataReadyAt = 12;
  openPage();
  connect();
  startJob();
  std::vector<int> shown;
  for (int s = 1; s <= 23; ++s) {
    second(s);
    // Keeps seconds 12 to 23, twelve values. The limit is 12 + 10 = 22, so second 12 shows 10,
    // second 22 shows 0 and second 23 repeats the 0.
    if (s >= 12) shown.push_back(page->countDown());
  }
  QStringList log;
  for (std::size_t i = 0; i < shown.size(); ++i) {
    log << QStringLiteral("%1s:%2").arg(12 + static_cast<int>(i)).arg(shown[i]);
  }
  // The values as the work page saw them, work second by work second.
  RecordProperty("countDown", log.join(' ').toStdString());
  EXPECT_EQ(shown, (std::vector<int>{10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 0}))
      << log.join(' ').toStdString();
  EXPECT_EQ(page->repository().maxCountDownSeconds(), 22);
}

TEST_F(SlamPageControllerTest, aLimitEqualToTheModelDefaultLeavesNoOverride) {
  useModel(quillonCase);
  openPage();
  auto& repo = page->repository();
  // 60 is the default of this model, so setting it and then setting nothing must both leave the
  // limit at 60. Only the 22 below differs from the default.
  repo.setMaxCountDownSeconds(60);
  repo.setMaxCountDownSeconds(std::nullopt);
  EXPECT_EQ(repo.maxCountDownSeconds(), 60);
  repo.setMaxCountDownSeconds(22);
  EXPECT_EQ(repo.maxCountDownSeconds(), 22);
  // One value for every page of the app.
  SlamPageSlamRepo::resetCountDownOverride();
  EXPECT_EQ(repo.maxCountDownSeconds(), 60);
}

TEST_F(SlamPageControllerTest, connectionSendsStartCloudPointAndDisconnectionClearsTheJob) {
  useModel(sorvikCase);
  // Keeps the emulator in its saving phase long enough for the page to be seen saving when the
  // link drops.
  scanner->state().savingFor = 4;
  openPage();
  connect();
  ASSERT_TRUE(test::waitUntil([&] { return requestsTo("/slam/start_cloud_point") == 1; }));
  startJob();
  second(1);
  timers.advance(1s);
  ASSERT_TRUE(test::waitUntil([&] { return page->isWorking(); }));
  ASSERT_TRUE(test::await(device->stopWork()).value_or(false));
  static_cast<void>(test::await(device->getWorkStatus()));
  timers.advance(1s);
  ASSERT_TRUE(test::waitUntil([&] { return page->isSaving(); }));
  // The page clears its job within this call, so the checks that follow need no tick. Only the
  // stop request has to be waited for, as it travels to the emulator.
  device->setConnectState(SlamConnectErrorState::disconnected);
  EXPECT_FALSE(page->deviceState().has_value());
  EXPECT_FALSE(page->isSaving());
  EXPECT_EQ(page->workTime(), 0);
  EXPECT_EQ(page->countDown(), 0);
  ASSERT_TRUE(test::waitUntil([&] { return requestsTo("/slam/stop_cloud_point") >= 1; }));
}

TEST_F(SlamPageControllerTest, aRegisteredControllerFollowsTheScannerUntilItIsRemoved) {
  useModel(sorvikCase);
  ControllerRegistry registry;
  // The factory returns a controller that has already been through onInit and onReady, so
  // findOrCreate hands out a running one.
  registry.registerFactory("SlamPageController", [this]() -> std::unique_ptr<QObject> {
    auto made =
        std::make_unique<SlamPageController>(*device, SlamPageDeps{.timers = timers,
                                                                   .toasts = toasts,
                                                                   .deviceTable = table,
                                                                   .dialogs = dialogs,
                                                                   .webDav = {},
                                                                   .orientedFileRetry = {}});
    made->onInit();
    made->onReady();
    return made;
  });
  // The scanner is connected before the controller exists, so the controller must act on the state
  // it finds and not only on a change.
  device->setConnectState(SlamConnectErrorState::connected);
  auto* found = qobject_cast<SlamPageController*>(registry.findOrCreate("SlamPageController"));
  ASSERT_NE(found, nullptr);
  ASSERT_TRUE(test::waitUntil([&] { return requestsTo("/slam/start_cloud_point") == 1; }));
  startJob();
  timers.advance(1s);
  EXPECT_TRUE(found->isWorking()) << "the run state is copied every second";
  // Taken before the removal, so that exactly one further stop request is counted as the
  // controller's farewell.
  const int stops = requestsTo("/slam/stop_cloud_point");
  registry.remove("SlamPageController");
  EXPECT_EQ(timers.pendingCount(), 0u) << "no timer outlives the controller";
  EXPECT_TRUE(test::waitUntil([&] { return requestsTo("/slam/stop_cloud_point") == stops + 1; }));
}

TEST_F(SlamPageControllerTest, savingFollowsMappingStates4And5) {
  useModel(sorvikCase);
  scanner->state().savingFor = 2;
  openPage();
  connect();
  startJob();
  ASSERT_TRUE(test::await(device->stopWork()).value_or(false));
  static_cast<void>(test::await(device->getWorkStatus()));
  std::vector<bool> saving;
  // Each round ticks the page, waits for its mapping read, compares it with the emulator's own
  // state and only then moves the scanner's clock. With savingFor at 2 the first two rounds are
  // saving and the next two are not.
  for (int s = 0; s < 4; ++s) {
    const int before = requestsTo("/slam/get_mapping_info");
    timers.advance(1s);
    ASSERT_TRUE(test::waitUntil([&] { return requestsTo("/slam/get_mapping_info") > before; }));
    // The answer is in before the next tick, whose read would otherwise be skipped.
    test::waitUntil([] { return false; }, 50ms);
    ASSERT_TRUE(test::waitUntil([&] {
      return page->isSaving() ==
             (scanner->state().mappingState() == 4 || scanner->state().mappingState() == 5);
    }));
    saving.push_back(page->isSaving());
    scanner->state().advanceJob(1);
  }
  EXPECT_EQ(saving, (std::vector<bool>{true, true, false, false}));
}

TEST_F(SlamPageControllerTest, deviceNameIsTheRowsNameOrItsSsidAndFollowsRenames) {
  useModel(sorvikCase);
  // The row has an empty name, so the page falls back to the ssid.
  ASSERT_TRUE(test::await(table.saveDevice(
      {{"sn", "SORVIK123456"}, {"ssid", "SORVIK_0001"}, {"password", "p"}, {"name", ""}})));
  openPage();
  ASSERT_TRUE(test::waitUntil([&] { return page->deviceName() == "SORVIK_0001"; }));
  ASSERT_TRUE(test::await(
      table.updateDeviceByKeyValue("SORVIK123456", "name", QStringLiteral("North wing"))));
  // The page follows the table through its listeners, so they are told after the row has changed.
  table.notifyListeners();
  EXPECT_TRUE(test::waitUntil([&] { return page->deviceName() == "North wing"; }));
}

TEST_F(SlamPageControllerTest, repositoriesReadTemperatureAndBatteryEveryFifthTick) {
  useModel(sorvikCase);
  // With no temperature to report, the page shows -9990 below. A charge of 20 is the highest value
  // that still counts as low, which brings up the notice.
  scanner->state().deviceTemp.reset();
  scanner->state().rsoc = 20;
  openPage();
  connect();
  for (int tick = 1; tick <= 5; ++tick) timers.advance(1s);
  // One read belongs to the connection and one to the fifth tick; the tenth tick makes it three.
  ASSERT_TRUE(test::waitUntil([&] { return requestsTo("/sorvik/get_battery_state") >= 2; }));
  ASSERT_TRUE(test::waitUntil([&] { return page->deviceTemperature() == -9990; }))
      << page->deviceTemperature();
  // The battery answer lands on its own, after or before the temperature.
  ASSERT_TRUE(test::waitUntil([&] { return page->batteryPercent() == 20; }))
      << page->batteryPercent();
  EXPECT_EQ(page->batteryStage(), BatteryStage::low);
  ASSERT_TRUE(test::waitUntil([&] { return !dialogs.notices.isEmpty(); }));
  EXPECT_EQ(dialogs.notices.first(),
            "Low battery|The battery is too low, please charge it in time.|Confirm");
  // The fifth tick's reads answer before the tenth asks again.
  test::waitUntil([] { return false; }, 200ms);
  for (int tick = 6; tick <= 10; ++tick) timers.advance(1s);
  ASSERT_TRUE(test::waitUntil([&] { return requestsTo("/sorvik/get_battery_state") >= 3; }));
  // The second reading is low as well, yet it adds no notice.
  EXPECT_EQ(dialogs.notices.size(), 1) << "once until the charge was above 20 % again";
}

// The same readings go through both tables. In the first, 12.3 is low, 14 is still mid and 14.1 is
// high; in the second, 20 is low, 80 is still mid and 81 is high. A reading of 0 gives high in
// both.
TEST(SlamPageBatteryStages, followTheTablesOfBothGenerations) {
  struct Row {
    double reading;
    BatteryStage first;
    BatteryStage second;
  };
  const std::vector<Row> rows{
      {14, BatteryStage::mid, BatteryStage::low},   {14.1, BatteryStage::high, BatteryStage::low},
      {12.3, BatteryStage::low, BatteryStage::low}, {0, BatteryStage::high, BatteryStage::high},
      {80, BatteryStage::high, BatteryStage::mid},  {81, BatteryStage::high, BatteryStage::high},
      {20, BatteryStage::high, BatteryStage::low}};
  for (const Row& row : rows) {
    EXPECT_EQ(SlamPagePellarRepo::getBatteryStage(row.reading), row.first) << row.reading;
    EXPECT_EQ(SlamPageSlamGen2Repo::getSorvikBatteryState(row.reading), row.second) << row.reading;
  }
}

TEST_F(SlamPageControllerTest, aFirstGenerationBaseStatusWithoutBatteryVoltageUsesTheExternal) {
  useModel(pellarCase);
  // The battery's 0 would give the stage high, so mid can only come from the external 13.0.
  scanner->state().batterVoltage = 0;
  scanner->state().extVoltage = 13.0;
  openPage();
  connect();
  ASSERT_TRUE(test::waitUntil([&] { return page->batteryStage() == BatteryStage::mid; }));
}

TEST_F(SlamPageControllerTest, backingOutOfTheJobConfigurationSendsNothing) {
  useModel(quillonCase);
  openPage();
  connect();
  // The dialogs' answer is empty here, which ends the start before any request or toast.
  test::await(page->startJob(QPointer<SlamDevice>(device.get())));
  EXPECT_EQ(dialogs.asked, 1);
  EXPECT_EQ(requestsTo("/slam/start_work"), 0);
  EXPECT_TRUE(toasts.shown.isEmpty());
}

TEST_F(SlamPageControllerTest, startAndStopToastTheirOutcome) {
  useModel(sorvikCase);
  openPage();
  connect();
  // This model starts although the dialogs' answer is empty, unlike the quillon scanner in the
  // test above.
  test::await(page->startJob(QPointer<SlamDevice>(device.get())));
  test::await(page->stopJob(QPointer<SlamDevice>(device.get())));
  // A stop whose request fails is a failed stop, not a silent one.
  static_cast<void>(test::await(device->startWork()));
  // The job was started on the device itself, which adds no toast. With the emulator stopped, the
  // request of the next stop fails and gives the third toast.
  scanner->stop();
  test::await(page->stopJob(QPointer<SlamDevice>(device.get())));
  EXPECT_EQ(toasts.shown, (QStringList{"Succeed!", "Succeed!", "Operation failed!"}));
}

TEST_F(SlamPageControllerTest, aFirstGenerationStartWithoutStorageShowsBothToasts) {
  useModel(pellarCase);
  openPage();
  connect();
  auto reply = emulator::ScriptedReply::withEnvelope(ok(QJsonObject{{"message", "NO_SD_CARD"}}));
  reply.sticky = true;
  scanner->script().add("/slam/start_work", reply);
  // Drops toasts from opening and connecting. Only the last two are compared below, the one naming
  // the storage before the general failure.
  toasts.shown.clear();
  test::await(page->startJob(QPointer<SlamDevice>(device.get())));
  ASSERT_GE(toasts.shown.size(), 2);
  EXPECT_EQ(toasts.shown.mid(toasts.shown.size() - 2),
            (QStringList{"Error reading the storage. Please insert the storage device or format "
                         "it and try again.",
                         "Operation failed!"}));
}

TEST_F(SlamPageControllerTest, aSlowScannerHasAtMostOneRequestOfEachKindOutstanding) {
  useModel(sorvikCase);
  openPage();
  connect();
  startJob();
  for (const char* path : {"/sorvik/get_run_state", "/sorvik/get_battery_state", "/",
                           "/sorvik/get_ssd_info", "/slam/get_mapping_info"}) {
    auto slow = emulator::ScriptedReply::withEnvelope(ok(QJsonObject{}));
    // This delay runs in real time while the ticks are manual. Ten ticks pass at once and the wait
    // afterwards lasts 500 ms, so no answer of 3 s can arrive and free the way for a second
    // request.
    slow.delay = 3000ms;
    slow.sticky = true;
    scanner->script().add(QString::fromLatin1(path), slow);
  }
  std::map<QString, int> before;
  for (const char* path : {"/sorvik/get_run_state", "/slam/get_mapping_info"}) {
    before[path] = requestsTo(path);
  }
  // Ten ticks while every answer is still out.
  for (int tick = 0; tick < 10; ++tick) timers.advance(1s);
  test::waitUntil([] { return false; }, 500ms);
  for (const char* path : {"/sorvik/get_run_state", "/slam/get_mapping_info"}) {
    EXPECT_EQ(requestsTo(path) - before[path], 1) << path;
  }
}

// A path is tidied before use: "data//project/P001/" gains a leading slash and loses the doubled
// and the last one. Parts of "." or "..", a backslash, a line break, the bare root and an empty
// path give no target at all.
TEST(OrientedFileTargets, refuseTraversalAndKeepTheFileInTheProjectFolder) {
  struct Row {
    const char* path;
    const char* file;  // nullptr: refused
  };
  const std::vector<Row> rows{{"/data/project/P001", "/data/project/P001/oriented.txt"},
                              {"data//project/P001/", "/data/project/P001/oriented.txt"},
                              {"/data/../etc", nullptr},
                              {"/data/./x", nullptr},
                              {"/data\\x", nullptr},
                              {"/data/a\nb", nullptr},
                              {"/", nullptr},
                              {"", nullptr}};
  for (const Row& row : rows) {
    const auto target = OrientedFileTarget::of(QString::fromLatin1(row.path));
    if (!row.file) {
      EXPECT_FALSE(target) << row.path;
    } else {
      ASSERT_TRUE(target) << row.path;
      EXPECT_EQ(target->file, QString::fromLatin1(row.file)) << row.path;
    }
  }
}

// "oriented.txt" on Apache's WebDAV, in a project folder the quillon emulator reports.
class OrientedFileTest : public SlamPageControllerTest {
 protected:
  void SetUp() override {
    SlamPageControllerTest::SetUp();
    ASSERT_TRUE(dav.isRunning()) << dav.errorLog().toStdString();
    folder = dav.makeTestFolder();
    QDir(dav.documentRoot()).mkpath(folder + "/project/P001");
    dav.handOver(dav.documentRoot() + "/" + folder + "/project");
    dav.handOver(dav.documentRoot() + "/" + folder + "/project/P001");
    useModel(quillonCase);
    // The scanner's project path and the folder on disk are the same place: the path reported
    // here, put after the server's document root, is the folder made above.
    scanner->state().projectPath = "/" + folder + "/project/P001";
    webDav.port = dav.port();
    // Lets requests go to loopback addresses only, which the test server has.
    webDav.dav.allowRequest = [](const QUrl& url) { return QHostAddress(url.host()).isLoopback(); };
    openPage(webDav);
    connect();
  }
  void reopen() {
    // The old page is closed before the new one is built. Assigning over the pointer would build
    // the new page first and have two at work on the same device.
    page.reset();
    openPage(webDav);
  }
  // The writer has taken its last answer: it is done or waits for its next try.
  bool writerSettled() const {
    // The emulator counts a request before the page has its answer, so a request count alone does
    // not show that the next tick will reach the writer.
    return !page->orientedFile().isPending() || page->orientedFile().isWaitingToRetry();
  }
  // Ticks the page's timers until `asked` project-path requests came, the last one answered.
  void untilAsked(int asked) {
    // The first ask needs no tick and each later one needs one. For three asks the loop ticks
    // twice and leaves in its third round; the two extra rounds bound a writer that has stopped
    // asking.
    const auto count = [this] { return requestsTo("/sorvik/get_proj_state"); };
    for (int s = 0; s < asked + 2; ++s) {
      // An ask under way is awaited and its answer taken, so a tick reaches the next try.
      test::waitUntil([&] { return count() >= asked || writerSettled(); });
      if (count() >= asked) break;
      const int before = count();
      timers.advance(1s);
      test::waitUntil([&] { return count() > before; });
    }
    test::waitUntil([&] { return writerSettled(); });
  }
  QString written() const {
    return dav.documentRoot() + "/" + folder + "/project/P001/oriented.txt";
  }
  // The projection is filled in even with the switch off, so the switch alone decides whether a
  // file is written.
  static SlamJobConfig chosen(bool on) {
    return {on, RtkProjectionConfig{ProjText{"WGS 84", "+proj=longlat +datum=WGS84 +no_defs"},
                                    ProjText{"WGS 84 / UTM zone 50N",
                                             "+proj=utm +zone=50 +datum=WGS84 +units=m +no_defs"}}};
  }
  // Each attempt is answered before the scanner's clock moves on.
  void runUntilSettled() {
    // Moves the scanner's clock and the page's timers together, one second per attempt, for at
    // most eight rounds. It ends early once the writer has nothing pending, whether it wrote the
    // file or gave up.
    int asked = 0;
    for (int s = 0; s < 8; ++s) {
      ASSERT_TRUE(test::waitUntil([&] { return requestsTo("/sorvik/get_proj_state") > asked; }));
      asked = requestsTo("/sorvik/get_proj_state");
      ASSERT_TRUE(test::waitUntil([&] { return writerSettled(); }));
      if (!page->orientedFile().isPending()) break;
      scanner->state().advanceJob(1);
      timers.advance(1s);
    }
    ASSERT_TRUE(test::waitUntil([&] { return !page->orientedFile().isPending(); }));
  }

  // One server is shared by the tests, so each test works in a folder of its own.
  test::ApacheDav& dav = test::ApacheDav::shared();
  WebDavSettings webDav;
  QString folder;
};

TEST_F(OrientedFileTest, aConfirmedJobGetsTheFileAtTheFourthAttempt) {
  scanner->state().projectPathAfter = 3;
  std::vector<int> askedAt;
  QObject::connect(scanner.get(), &emulator::ScannerEmulator::requestReceived,
                   [&](const emulator::HttpRequest& request) {
                     if (request.path() == "/sorvik/get_proj_state") {
                       askedAt.push_back(scanner->state().workSeconds);
                     }
                   });
  dialogs.answer = chosen(true);
  test::await(page->startJob(QPointer<SlamDevice>(device.get())));
  runUntilSettled();
  ASSERT_TRUE(test::waitUntil([&] { return QFile::exists(written()); }));
  // The path is there from work second 3. The attempts at 0, 1 and 2 come back without it and the
  // fourth, at 3, succeeds.
  EXPECT_EQ(askedAt, (std::vector<int>{0, 1, 2, 3}));
  const QString expected = QString::fromUtf8(VEYRUN_WORK_TEST_DATA) + "/oriented-utm50.txt";
  // cmp compares byte for byte and returns 0 only for equal files, so line ends and spacing count
  // too.
  EXPECT_EQ(QProcess::execute("cmp", {expected, written()}), 0);
  EXPECT_EQ(toasts.shown, QStringList{"Succeed!"});
}

TEST_F(OrientedFileTest, theSwitchOffWritesNothing) {
  dialogs.answer = chosen(false);
  test::await(page->startJob(QPointer<SlamDevice>(device.get())));
  for (int s = 0; s < 3; ++s) timers.advance(1s);
  test::waitUntil([&] { return false; }, 300ms);
  EXPECT_FALSE(QFile::exists(written()));
  EXPECT_EQ(requestsTo("/sorvik/get_proj_state"), 0);
}

TEST_F(OrientedFileTest, aRefusedPathOrAStoppedServerIsToldAndTheJobGoesOn) {
  // The ".." makes the target refused, so nothing is written. The start keeps its own success
  // toast and the file's failure follows as a second one.
  scanner->state().projectPath = "/" + folder + "/../escape";
  dialogs.answer = chosen(true);
  test::await(page->startJob(QPointer<SlamDevice>(device.get())));
  runUntilSettled();
  EXPECT_EQ(toasts.shown, (QStringList{"Succeed!", "Operation failed!"}));
  EXPECT_TRUE(scanner->state().isWorking());
  EXPECT_EQ(requestsTo("/slam/end_work"), 0);
}

TEST_F(OrientedFileTest, aRefusedPutIsToldAndTheJobGoesOn) {
  webDav.defaultAccount.password = "not-the-password";
  // The page already open was given the old password, so a new one is needed for the change to
  // count.
  reopen();
  dialogs.answer = chosen(true);
  test::await(page->startJob(QPointer<SlamDevice>(device.get())));
  // No timer is advanced here, so a refused write must end the writer at once instead of waiting
  // for another try.
  ASSERT_TRUE(test::waitUntil([&] { return !page->orientedFile().isPending(); }));
  EXPECT_FALSE(QFile::exists(written()));
  EXPECT_EQ(toasts.shown, (QStringList{"Succeed!", "Operation failed!"}));
  EXPECT_TRUE(scanner->state().isWorking());
}

TEST_F(OrientedFileTest, aPathThatNeverComesEndsAfterTheLastAttempt) {
  // Three attempts keep the test short, and a path due after 1000 cannot arrive within them.
  retry.maxAttempts = 3;
  reopen();
  scanner->state().projectPathAfter = 1000;
  dialogs.answer = chosen(true);
  test::await(page->startJob(QPointer<SlamDevice>(device.get())));
  untilAsked(3);
  ASSERT_TRUE(test::waitUntil([&] { return !page->orientedFile().isPending(); }));
  EXPECT_EQ(toasts.shown, (QStringList{"Succeed!", "Operation failed!"}));
  // Five more ticks would bring further attempts if the writer were still waiting for one.
  for (int s = 0; s < 5; ++s) timers.advance(1s);
  test::waitUntil([] { return false; }, 100ms);
  EXPECT_EQ(requestsTo("/sorvik/get_proj_state"), 3);
}

TEST_F(OrientedFileTest, retriesEndWhenThePageClosesOrTheLinkDrops) {
  scanner->state().projectPathAfter = 1000;
  dialogs.answer = chosen(true);
  test::await(page->startJob(QPointer<SlamDevice>(device.get())));
  untilAsked(2);
  // The second attempt has been answered, so the writer is waiting for its next try as the page
  // closes.
  page->onClose();
  for (int s = 0; s < 5; ++s) timers.advance(1s);
  test::waitUntil([] { return false; }, 100ms);
  EXPECT_EQ(requestsTo("/sorvik/get_proj_state"), 2);
  EXPECT_EQ(toasts.shown, QStringList{"Succeed!"}) << "a closed page tells nobody";

  reopen();
  connect();
  toasts.shown.clear();
  // The job from the first half is still running on the scanner and has to end before a new one
  // starts.
  static_cast<void>(test::await(device->stopWork()));
  test::await(page->startJob(QPointer<SlamDevice>(device.get())));
  // The count includes the two asks of the closed page, so three means the new page has asked
  // once.
  untilAsked(3);
  device->setConnectState(SlamConnectErrorState::disconnected);
  EXPECT_FALSE(page->orientedFile().isPending());
  EXPECT_EQ(toasts.shown, (QStringList{"Succeed!", "Operation failed!"}));
  for (int s = 0; s < 5; ++s) timers.advance(1s);
  test::waitUntil([] { return false; }, 100ms);
  EXPECT_EQ(requestsTo("/sorvik/get_proj_state"), 3);
}

TEST_F(OrientedFileTest, aProjectionTextWithALineBreakIsAFailedWrite) {
  SlamJobConfig config = chosen(true);
  // The line break makes the text unusable for the file, so the write fails without a tick while
  // the start itself still succeeds.
  config.projectionConfig->targetProjText->text = "+proj=utm\n+zone=50";
  dialogs.answer = config;
  test::await(page->startJob(QPointer<SlamDevice>(device.get())));
  ASSERT_TRUE(test::waitUntil([&] { return !page->orientedFile().isPending(); }));
  EXPECT_FALSE(QFile::exists(written()));
  EXPECT_EQ(toasts.shown, (QStringList{"Succeed!", "Operation failed!"}));
}

}  // namespace
}  // namespace veyrun
