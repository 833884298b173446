/*
 * Checks the chains that DeviceConnectChecks runs after a scanner connects: the RTK and firmware
 * handover, storage, calibration, Wi-Fi and error checks, and the poll of the remaining photo
 * count. The checks talk to the emulator through a real controller, while the recording clock,
 * dialog layer, toasts and callbacks show what came out. A device has to be made current before
 * connect() is called, as checks for any other device do not start. Tests wait for a log line or
 * toast that marks a chain's end, then a little longer, so that one step too many would be seen.
 */
#include "slam/controllers/DeviceConnectChecks.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include <QDir>
#include <QFile>
#include <QHostAddress>

#include <qcoro/qcorotimer.h>

#include "common/webdav/ApacheDav.h"

#include "slam/controllers/ControllerFixture.h"
#include "slam/controllers/RtkDeviceSwitch.h"
#include "slam/controllers/SlamRepositoryClock.h"
#include "slam/helper/CalibrationHelper.h"
#include "support/ManualTimerSource.h"
#include "widgets/dialog/FakeDialogLayer.h"
#include "widgets/dialog/OvDialog.h"
#include "widgets/overlay/ToastService.h"

namespace veyrun {
namespace {

using namespace std::chrono_literals;
using test::ControllerFixture;
using test::waitUntil;

// Distinct short periods, so that the recorded waits tell the chains apart.
constexpr DeviceConnectTimings fastTimings{
    .photoPoll = 29ms, .storageRetry = 3ms, .errorRetry = 5ms, .calibResult = 7ms};

// Waits pass in real time (the test's periods are short) and are recorded.
class RecordingClock final : public SlamRepositoryClock {
 public:
  // Time stays at zero; only the waits take real time.
  std::chrono::microseconds now() const override { return {}; }
  QCoro::Task<> sleep(std::chrono::milliseconds duration) override {
    slept.push_back(duration);
    co_await QCoro::sleepFor(duration);
  }
  // Waits are told apart by their length alone, so this count is meaningful only while the periods
  // in fastTimings differ.
  [[nodiscard]] long count(std::chrono::milliseconds duration) const {
    return std::count(slept.begin(), slept.end(), duration);
  }
  std::vector<std::chrono::milliseconds> slept;
};

struct RecordingRtk final : RtkDeviceSwitch {
  // The list is shared with the firmware callback, so that the order of the two calls can be
  // checked.
  explicit RecordingRtk(QStringList& order) : order(order) {}
  void switchDevice(const SlamDevicePtr& device) override {
    switched.push_back(device.get());
    order << QStringLiteral("rtk");
  }
  QStringList& order;
  std::vector<SlamDevice*> switched;
};

// An empty optional leaves its key out of the reply. That is different from sending 0: a missing
// free space means no reading and leads to retries, while a zero is a reading.
QJsonObject storage(std::optional<qint64> total, std::optional<qint64> free, qint64 status) {
  QJsonObject data{{"usedSpace", 100}, {"status", status}};
  if (total) data.insert("totalSpace", *total);
  if (free) data.insert("freeSpace", *free);
  return data;
}

class DeviceConnectChecksTest : public ControllerFixture {
 protected:
  void SetUp() override {
    ControllerFixture::SetUp();
    dialogs.attachLayer(layer);
  }

  // The current device is looked up at each call, so after makeCurrent the same
  // DeviceConnectChecks object sees the new scanner. The calibration parts stay empty; the
  // calibration tests fill them in.
  DeviceConnectChecksDeps deps() {
    return {
        .currentDevice = [this] { return current; },
        .clock = clock,
        .toasts = toasts,
        .dialogs = dialogs,
        .rtk = &rtk,
        .checkDeviceUpgradeStatus = [this]() -> QCoro::Task<> {
          order << QStringLiteral("firmware");
          co_return;
        },
        .calibration = {},
        .holdBusy = {},
        .leadToWifiSettings =
            [this](const SlamDevicePtr& device) { leads.push_back(device.get()); },
        .wifiName = [] { return std::optional<QString>(); },
    };
  }
  // A connected first-generation controller made current.
  SlamDevicePtr makeCurrent(const QString& sn = QString::fromLatin1(serial)) {
    auto device = makePellar(withSerial(sn));
    if (!device) return nullptr;
    device->setConnectState(SlamConnectErrorState::connected);
    // Waits until the controller's own connected sequence is over, so that its requests do not mix
    // with those of the checks.
    EXPECT_TRUE(waitUntil([&] { return device->errorStatus() != nullptr; }));
    current = SlamDevicePtr(std::move(device));
    return current;
  }
  [[nodiscard]] long requestsTo(const QString& path) const {
    const QStringList all = paths();
    return std::count(all.begin(), all.end(), path);
  }
  // Counts lines over the whole log of the test, so the number adds up over several connects and
  // scanners.
  [[nodiscard]] long linesWith(const QString& text) const {
    const QStringList lines = appLog();
    return std::count_if(lines.begin(), lines.end(),
                         [&](const QString& line) { return line.contains(text); });
  }
  [[nodiscard]] std::vector<DialogType> dialogTypes() const {
    std::vector<DialogType> types;
    for (const auto& shown : layer.shown) types.push_back(shown.type);
    return types;
  }
  void scriptStorage(const QJsonObject& data) {
    // Earlier replies for the path are removed first; a sticky one left in place could go on
    // answering.
    emulator.script().clear("/slam/get_sd_card_status");
    script("/slam/get_sd_card_status", ok(data));
  }

  QStringList order;
  RecordingRtk rtk{order};
  RecordingClock clock;
  test::ManualTimerSource timers;
  // Declared before dialogs, so the layer outlives it and needs no detaching in a TearDown.
  test::FakeDialogLayer layer;
  OvDialog dialogs{timers};
  std::vector<SlamDevice*> leads;
  SlamDevicePtr current;
};

// The good case: RTK is switched before the firmware check, each check logs its result once, and
// neither a dialog nor a toast appears. The Wi-Fi step counts as done although it opened no
// settings page.
TEST_F(DeviceConnectChecksTest, connectHandsOverChecksAndPollsInOrder) {
  auto device = makeCurrent();
  ASSERT_TRUE(device);
  std::vector<qint64> counts;
  DeviceConnectChecks checks(deps(), fastTimings);
  checks.setRemainPhotoCountCallback([&](qint64 count) { counts.push_back(count); });

  checks.connect(*device);

  EXPECT_TRUE(waitUntil([&] { return linesWith(" 当前设备无异常") == 1; }));
  // Two counts show that the poll repeats and is not a single request.
  EXPECT_TRUE(waitUntil([&] { return counts.size() >= 2; }));
  EXPECT_EQ(rtk.switched, std::vector<SlamDevice*>{device.get()});
  EXPECT_EQ(order, (QStringList{"rtk", "firmware"}));
  EXPECT_EQ(counts.front(), 512);
  EXPECT_EQ(linesWith(QStringLiteral(" 连接成功！")), 1);
  EXPECT_EQ(linesWith(QStringLiteral(" SD卡容量正常,")), 1);
  EXPECT_TRUE(checks.isWifiLeadChecked());
  EXPECT_TRUE(leads.empty());
  EXPECT_TRUE(layer.shown.empty());
  EXPECT_TRUE(toasts.shown.isEmpty());
}

// The device other is a valid controller but current still points to device, so connect() must
// neither hand it over nor start the poll.
TEST_F(DeviceConnectChecksTest, aDeviceThatIsNotCurrentIsNotChecked) {
  auto device = makeCurrent();
  ASSERT_TRUE(device);
  auto other = makePellar(withSerial(QStringLiteral("PELLAR220400090")));
  ASSERT_TRUE(other);
  DeviceConnectChecks checks(deps(), fastTimings);

  checks.connect(*other);
  // Longer than one 29 ms poll period, so a wrongly started chain would have shown itself.
  QCoro::waitFor(QCoro::sleepFor(50ms));

  EXPECT_TRUE(rtk.switched.empty());
  EXPECT_FALSE(checks.isPolling());
}

// One storage reading with its outcome. The field retries is the number of waits between passes,
// so 9 means ten passes in all.
struct StorageCase {
  const char* name;
  QJsonObject data;
  bool lowStorageDialog;
  bool noStorageToast;
  long retries;
};

class StorageTest : public DeviceConnectChecksTest,
                    public ::testing::WithParamInterface<StorageCase> {};

TEST_P(StorageTest, readingDecidesDialogToastAndRetries) {
  scriptStorage(GetParam().data);
  auto device = makeCurrent();
  ASSERT_TRUE(device);
  DeviceConnectChecks checks(deps(), fastTimings);

  checks.connect(*device);

  // Every case ends with either the error check (after onOk) or the no-storage toast.
  ASSERT_TRUE(
      waitUntil([&] { return linesWith(" 当前设备无异常") == 1 || !toasts.shown.isEmpty(); },
                test::longWait));
  // Ten storage retry periods of 3 ms: enough for a second dialog or one more retry to turn up
  // before the counts are read.
  QCoro::waitFor(QCoro::sleepFor(30ms));
  const std::vector<DialogType> types = dialogTypes();
  const bool dialog = std::count(types.begin(), types.end(), DialogType::memoryShortage) == 1;
  EXPECT_EQ(dialog, GetParam().lowStorageDialog);
  EXPECT_EQ(toasts.shown.contains(QStringLiteral(
                "No storage is detected, please check if the device has inserted the storage "
                "device.")),
            GetParam().noStorageToast);
  EXPECT_EQ(clock.count(fastTimings.storageRetry), GetParam().retries);
  // The wording of the log line is fixed and says 3 s, although the test waits 3 ms.
  EXPECT_EQ(linesWith(QStringLiteral(" 内存卡容量获取失败，3s后重试")), GetParam().retries);
}

INSTANTIATE_TEST_SUITE_P(
    Readings, StorageTest,
    ::testing::Values(
        StorageCase{"enough", storage(61035, 4096, 1), false, false, 0},
        StorageCase{"short", storage(61035, 4095, 1), true, false, 0},
        StorageCase{"notReady", storage(61035, 0, 0), false, true, 0},
        // Ready without a free-space figure is no reading: nine retries, then the toast.
        StorageCase{"readyWithoutFree", storage(61035, std::nullopt, 1), false, true, 9},
        StorageCase{"nothingAtAll", storage(std::nullopt, std::nullopt, 0), false, true, 9}),
    [](const auto& info) { return std::string(info.param.name); });

// Ignoring the dialog for one scanner holds for the next one too, as long as the same
// DeviceConnectChecks object is used.
TEST_F(DeviceConnectChecksTest, ignoredLowStorageDialogStaysAwayForLaterScanners) {
  scriptStorage(storage(61035, 4095, 1));
  auto first = makeCurrent();
  ASSERT_TRUE(first);
  DeviceConnectChecks checks(deps(), fastTimings);

  checks.connect(*first);
  ASSERT_TRUE(waitUntil([&] { return layer.shown.size() == 1; }));
  EXPECT_EQ(layer.top().cancelText(), QStringLiteral("Ignore"));
  layer.top().cancel();
  EXPECT_TRUE(checks.isSdCardShortageIgnored());
  EXPECT_EQ(linesWith(QStringLiteral("忽略内存提醒")), 1);

  auto second = makeCurrent(QStringLiteral("PELLAR220400090"));
  ASSERT_TRUE(second);
  checks.connect(*second);
  // Each scanner's error check writes this line once, so two lines mean that both runs got past
  // the storage step.
  ASSERT_TRUE(waitUntil([&] { return linesWith(" 当前设备无异常") == 2; }));
  QCoro::waitFor(QCoro::sleepFor(30ms));
  EXPECT_EQ(layer.shown.size(), 1u);
  // The reading is still 4095, but after Ignore it is treated and logged as normal.
  EXPECT_EQ(linesWith(QStringLiteral("PELLAR220400090 SD卡容量正常,")), 1);
}

// Calls the storage check directly, without connect(). With free space missing, it passes ten
// times with nine waits between, and then has to call the error callback exactly once, even though
// disconnect() ran meanwhile.
TEST_F(DeviceConnectChecksTest, outsideStorageCheckAlwaysEndsWithAnOutcome) {
  auto device = makeCurrent();
  ASSERT_TRUE(device);
  DeviceConnectChecks checks(deps(), fastTimings);
  scriptStorage(storage(61035, std::nullopt, 1));
  int oks = 0;
  QStringList errors;

  checks.checkSdCard(
      device, [&] { ++oks; }, [&](const QString& text) { errors << text; });
  // A connect meanwhile cancels its own chains, not the outside caller's.
  checks.disconnect();

  ASSERT_TRUE(waitUntil([&] { return !errors.isEmpty(); }, test::longWait));
  EXPECT_EQ(oks, 0);
  EXPECT_EQ(clock.count(fastTimings.storageRetry), 9);
  // The caller's error text is the same one that the toast shows.
  EXPECT_EQ(errors, QStringList{toasts.shown.value(0)});
}

// A reply that never lets the error check finish well, and the log line that marks the end of its
// passes.
struct ErrorCase {
  const char* name;
  emulator::ScriptedReply reply;
  const char* lastLine;
};

class ErrorStatusTest : public DeviceConnectChecksTest,
                        public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(ErrorStatusTest, passesAreBounded) {
  auto device = makeCurrent();
  ASSERT_TRUE(device);
  auto reply = GetParam().reply;
  // Without this the reply would serve only one pass and the next would get the emulator's normal
  // answer.
  reply.sticky = true;
  emulator.script().add("/slam/get_error_status", reply);
  DeviceConnectChecks checks(deps(), fastTimings);

  checks.connect(*device);

  // The line must appear once in total, not once per pass, so it also marks the end of the chain.
  ASSERT_TRUE(waitUntil([&] { return linesWith(GetParam().lastLine) == 1; }, test::longWait));
  // Ten error retry periods of 5 ms, in which a tenth wait would be recorded if the chain went on.
  QCoro::waitFor(QCoro::sleepFor(50ms));
  // Nine more passes after the first, then the chain ends.
  EXPECT_EQ(clock.count(fastTimings.errorRetry), 9);
}

// Both kinds of trouble are bounded alike: an answer full of error flags, and no usable answer at
// all because the server replies with 500.
INSTANTIATE_TEST_SUITE_P(
    Answers, ErrorStatusTest,
    ::testing::Values(ErrorCase{"everyFlag",
                                emulator::ScriptedReply::withEnvelope(
                                    {{"status", 0},
                                     {"message", "success"},
                                     {"data", QJsonObject{{"statusCode1", 0},
                                                          {"statusCode2", 0},
                                                          {"statusCode3", 2175},
                                                          {"statusCode4", 256},
                                                          {"statusCode5", 65535}}}}),
                                " 当前设备存在异常:\n"},
                      ErrorCase{"noAnswer", emulator::ScriptedReply::withStatus(500), "不再重试"}),
    [](const auto& info) { return std::string(info.param.name); });

// Covers the whole life of the photo poll: it stops for good on disconnect, starts again on
// connect, and a quick series of both leaves a single chain running.
TEST_F(DeviceConnectChecksTest, disconnectStopsThePollAndTheNextConnectStartsIt) {
  auto device = makeCurrent();
  ASSERT_TRUE(device);
  std::vector<qint64> counts;
  DeviceConnectChecks checks(deps(), fastTimings);
  checks.setRemainPhotoCountCallback([&](qint64 count) { counts.push_back(count); });

  checks.connect(*device);
  ASSERT_TRUE(waitUntil([&] { return !counts.empty(); }));
  checks.disconnect();
  // A disconnect reports a count of 0, so that no old number stays on display.
  EXPECT_EQ(counts.back(), 0);
  EXPECT_FALSE(checks.isPolling());
  EXPECT_EQ(current, device);
  EXPECT_EQ(linesWith(QStringLiteral("设备断开连接, ") + QString::fromLatin1(serial)), 1);
  const long polled = requestsTo("/slam/get_remain_photo_count");
  // About five poll periods of 29 ms, during which no further request may reach the emulator.
  QCoro::waitFor(QCoro::sleepFor(150ms));
  EXPECT_EQ(requestsTo("/slam/get_remain_photo_count"), polled);

  // Network changes on this desktop disconnect again and again; one poll runs after connect.
  checks.connect(*device);
  checks.disconnect();
  checks.connect(*device);
  // Drops the zero reported by the disconnect just before, so that the three counts awaited next
  // come from the running poll.
  counts.clear();
  ASSERT_TRUE(waitUntil([&] { return counts.size() >= 3; }));
  const auto before = requestsTo("/slam/get_remain_photo_count");
  QCoro::waitFor(QCoro::sleepFor(145ms));
  // One chain at 29 ms makes about five requests here; two side by side would make ten.
  EXPECT_LE(requestsTo("/slam/get_remain_photo_count") - before, 7);
}

// The 500 is not sticky and so hits only the first request. No count is reported for it, neither 0
// nor an error, and the next tick delivers the emulator's 512.
TEST_F(DeviceConnectChecksTest, aFailedPhotoCountSkipsTheTick) {
  auto device = makeCurrent();
  ASSERT_TRUE(device);
  emulator.script().add("/slam/get_remain_photo_count", emulator::ScriptedReply::withStatus(500));
  std::vector<qint64> counts;
  DeviceConnectChecks checks(deps(), fastTimings);
  checks.setRemainPhotoCountCallback([&](qint64 count) { counts.push_back(count); });

  checks.connect(*device);

  ASSERT_TRUE(waitUntil([&] { return !counts.empty(); }));
  EXPECT_EQ(counts.front(), 512);
  EXPECT_TRUE(checks.isPolling());
}

TEST_F(DeviceConnectChecksTest, switchingScannersEndsTheEarlierChecks) {
  // Storage never reads: each chain would toast after its tenth pass.
  scriptStorage(storage(std::nullopt, std::nullopt, 0));
  auto first = makeCurrent();
  ASSERT_TRUE(first);
  DeviceConnectChecks checks(deps(), fastTimings);
  checks.connect(*first);
  // Two waits prove that the first scanner's storage chain is in the middle of its retries when
  // the second one takes over.
  ASSERT_TRUE(waitUntil([&] { return clock.count(fastTimings.storageRetry) >= 2; }));

  auto second = makeCurrent(QStringLiteral("PELLAR220400090"));
  ASSERT_TRUE(second);
  checks.connect(*second);

  ASSERT_TRUE(waitUntil([&] { return !toasts.shown.isEmpty(); }, test::longWait));
  // Longer than a full set of retries at 3 ms, so a chain of the first scanner that was still
  // alive would add its own toast.
  QCoro::waitFor(QCoro::sleepFor(100ms));
  EXPECT_EQ(toasts.shown.size(), 1);
  // The second scanner runs all its passes and logs nine retries, while the first must stop short
  // of nine because its chain was ended.
  EXPECT_EQ(linesWith(QStringLiteral("PELLAR220400090 内存卡容量获取失败")), 9);
  EXPECT_LT(linesWith(QString::fromLatin1(serial) + QStringLiteral(" 内存卡容量获取失败")), 9);
}

// Connects the same scanner twice. The second run must neither open the settings page again nor
// even ask for the Wi-Fi status, hence a single request in total.
TEST_F(DeviceConnectChecksTest, wifiLeadOpensSettingsOncePerRun) {
  script("/slam/get_wifi_status",
         ok(QJsonObject{{"shouldLeadWifi", true}, {"countryCode", "CN"}, {"wifiMode", 0}}));
  auto device = makeCurrent();
  ASSERT_TRUE(device);
  DeviceConnectChecks checks(deps(), fastTimings);

  checks.connect(*device);
  ASSERT_TRUE(waitUntil([&] { return !leads.empty() && linesWith(" 当前设备无异常") == 1; }));
  checks.connect(*device);
  ASSERT_TRUE(waitUntil([&] { return linesWith(" 当前设备无异常") == 2; }));
  // Leaves time for a late second lead after the error check has ended.
  QCoro::waitFor(QCoro::sleepFor(30ms));

  EXPECT_EQ(leads, std::vector<SlamDevice*>{device.get()});
  EXPECT_EQ(requestsTo("/slam/get_wifi_status"), 1);
}

// The device cloud is never asked here: the cloud's version is already cached.
class NoCloud final : public CloudHttpClient {
 public:
  QCoro::Task<CloudReply> post(QString, QVariantMap) override { co_return CloudReply{}; }
  QCoro::Task<CloudReply> get(QString, QVariantMap) override { co_return CloudReply{}; }
};

// Builds a small calibration file from the two values the tests vary: the version, which decides
// about an update, and the serial number, which decides about a mismatch.
QByteArray calibFile(int version, const QString& serial) {
  return QString("# calibration\nversion: %1\nparameters:\n  hardware:\n    sn: %2\n")
      .arg(version)
      .arg(serial)
      .toUtf8();
}

// The scanner's calibration root on Apache and the calibration helper as the app builds it.
class CalibrationCheckTest : public DeviceConnectChecksTest {
 protected:
  static constexpr const char* fileName = "orvel_pellar_calib.yaml";

  void SetUp() override {
    DeviceConnectChecksTest::SetUp();
    ASSERT_TRUE(dav.isRunning()) << dav.errorLog().toStdString();
    webDav.port = dav.calibrationPort();
    // Limits how long a stuck transfer can hold up a test.
    webDav.dav.transferTimeout = std::chrono::milliseconds(3000);
    webDav.dav.allowRequest = [](const QUrl& url) { return QHostAddress(url.host()).isLoopback(); };
  }
  // Kept out of SetUp so that a test can still change webDav, such as its port, before the helper
  // is built from it.
  void makeHelper() {
    helper = std::make_unique<CalibrationHelper>(CalibrationHelperDeps{
        .preferences = prefs,
        .cloud = cloud,
        .deviceTypeOf = [](const QString&) { return SlamDeviceType::pellar; },
        .documents = folders.get().documents,
        .webDav = webDav,
    });
  }
  // Call it once per test, as each call connects another recorder to the overlay and would double
  // the entries in busy.
  DeviceConnectChecksDeps calibDeps() {
    auto made = deps();
    // The coroutine hands out a bare pointer; the fixture keeps the helper, which must have been
    // made before connect() runs.
    made.calibration = [this]() -> QCoro::Task<CalibrationHelper*> { co_return helper.get(); };
    made.holdBusy = [this](const QObject& owner, const QString& text) {
      return overlay.holdBusy(owner, text);
    };
    QObject::connect(&overlay, &ToastService::busyChanged, [this] {
      // Turns the overlay's changes into a readable history: the text while it is busy, "hidden"
      // when it ends.
      busy << (overlay.busy() ? overlay.busyText() : QStringLiteral("hidden"));
    });
    return made;
  }
  // Closes the file before handing it over, so that the server does not meet half-written content.
  void putOnScanner(const QByteArray& bytes) const {
    const QString path = QDir(dav.calibrationRoot()).filePath(fileName);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
    file.close();
    dav.handOver(path);
  }
  // Reads the file straight from the server's folder, past the helper. An unreadable file gives
  // empty bytes, which match none of the expected contents.
  [[nodiscard]] QByteArray onScanner() const {
    QFile file(QDir(dav.calibrationRoot()).filePath(fileName));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
  // The cloud's file of version 3, downloaded earlier.
  void cloudVersionKnown(const QByteArray& bytes) {
    // The helper looks for a downloaded file under documents, in a folder named after the serial
    // number.
    const QString folder = folders.get().documents + "/calibration/" + serial;
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile file(folder + "/" + fileName);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
    file.close();
    // The cached version and the file belong together: the cache says that version 3 is known, the
    // file supplies the bytes to upload. Needs makeHelper() first.
    helper->cache().setLocalCalibVersion(
        {.version = 3, .serialNo = QString::fromLatin1(serial), .currentVersion = -1});
  }

  test::ApacheDav& dav = test::ApacheDav::shared();
  WebDavSettings webDav;
  NoCloud cloud;
  std::unique_ptr<CalibrationHelper> helper;
  ToastService overlay{timers};
  QStringList busy;
};

TEST_F(CalibrationCheckTest, aFileOfAnotherScannerQueuesTheMismatchDialog) {
  // The blanks around the serial number check that it is trimmed; the log line expected below has
  // none.
  putOnScanner(calibFile(7, QStringLiteral(" PELLAR220400001 ")));
  makeHelper();
  auto device = makeCurrent();
  ASSERT_TRUE(device);
  DeviceConnectChecks checks(calibDeps(), fastTimings);

  checks.connect(*device);

  // The Wi-Fi step comes after the calibration step, so once it is done the calibration result is
  // final.
  ASSERT_TRUE(waitUntil([&] { return checks.isWifiLeadChecked(); }, test::longWait));
  const std::vector<DialogType> types = dialogTypes();
  EXPECT_EQ(std::count(types.begin(), types.end(), DialogType::calibrationSnError), 1);
  EXPECT_EQ(linesWith(QStringLiteral("设备标定文件不匹配, 当前SN: ") + serial +
                      QStringLiteral(", 设备标定SN:PELLAR220400001")),
            1);
  // A mismatch must not start an update, so the busy overlay never appears.
  EXPECT_TRUE(busy.isEmpty());
}

// The scanner has version 2 and the cache knows version 3 for the same serial number, so the newer
// file is uploaded and then confirmed by a toast.
TEST_F(CalibrationCheckTest, anOlderFileIsReplacedWhileTheScannerIsIdle) {
  putOnScanner(calibFile(2, QString::fromLatin1(serial)));
  makeHelper();
  const QByteArray newer = calibFile(3, QString::fromLatin1(serial));
  cloudVersionKnown(newer);
  auto device = makeCurrent();
  ASSERT_TRUE(device);
  DeviceConnectChecks checks(calibDeps(), fastTimings);

  checks.connect(*device);

  ASSERT_TRUE(waitUntil([&] { return !toasts.shown.isEmpty(); }, test::longWait));
  EXPECT_EQ(toasts.shown, QStringList{"Calibration file updated"});
  // The overlay has already gone again by the time the toast is seen.
  EXPECT_EQ(busy, (QStringList{"Updating calibration file, please stay connected...", "hidden"}));
  EXPECT_EQ(clock.count(fastTimings.calibResult), 1);
  // Comparing the bytes on the server proves that the upload took place, which the toast alone
  // would not.
  EXPECT_EQ(onScanner(), newer);
  const std::vector<DialogType> types = dialogTypes();
  EXPECT_EQ(std::count(types.begin(), types.end(), DialogType::calibrationSnError), 0);
}

// The same versions as in the update test, 2 against 3, but the scanner reports that it is
// working. The update is then skipped with one log line and the file stays byte for byte the same.
TEST_F(CalibrationCheckTest, aWorkingScannerKeepsItsFile) {
  const QByteArray older = calibFile(2, QString::fromLatin1(serial));
  putOnScanner(older);
  makeHelper();
  cloudVersionKnown(calibFile(3, QString::fromLatin1(serial)));
  auto device = makeCurrent();
  ASSERT_TRUE(device);
  // Scripted after makeCurrent, so it is in place before the checks ask for the work status.
  script("/slam/get_work_status", ok(QJsonObject{{"status", 2}}));
  DeviceConnectChecks checks(calibDeps(), fastTimings);

  checks.connect(*device);

  ASSERT_TRUE(waitUntil([&] { return checks.isWifiLeadChecked(); }, test::longWait));
  EXPECT_EQ(linesWith(QStringLiteral("设备工作中，跳过更新标定文件")), 1);
  EXPECT_TRUE(busy.isEmpty());
  EXPECT_EQ(onScanner(), older);
}

// A failed read of the calibration file must not stop the chain: it leaves one log line, shows no
// busy overlay, and the Wi-Fi step still follows.
TEST_F(CalibrationCheckTest, anUnreachableFileServiceIsLoggedAndTheWifiStepRuns) {
  // Port 1 is used unless the test server itself has it. This has to come before makeHelper(),
  // which takes the settings from webDav.
  webDav.port = dav.calibrationPort() == 1 ? 2 : 1;  // nothing listens there
  makeHelper();
  auto device = makeCurrent();
  ASSERT_TRUE(device);
  DeviceConnectChecks checks(calibDeps(), fastTimings);

  checks.connect(*device);

  ASSERT_TRUE(waitUntil([&] { return checks.isWifiLeadChecked(); }, test::longWait));
  EXPECT_EQ(linesWith(QStringLiteral("_checkCalibFile, 固件:")), 1);
  EXPECT_TRUE(busy.isEmpty());
}

}  // namespace
}  // namespace veyrun
