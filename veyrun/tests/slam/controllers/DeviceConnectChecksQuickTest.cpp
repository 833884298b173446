// The dialogs of the checks after opening a scanner on the shell's real dialog layer,
// offscreen: the low-storage dialog's "Ignore" tapped, and the calibration mismatch; each
// saved to test-artifacts.
#include <QDir>
#include <QHostAddress>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>

#include <gtest/gtest.h>

#include <qcoro/qcorotimer.h>

#include "BuildPath.h"
#include "common/webdav/ApacheDav.h"
#include "slam/controllers/ControllerFixture.h"
#include "slam/controllers/DeviceConnectChecks.h"
#include "slam/controllers/SlamRepositoryClock.h"
#include "slam/helper/CalibrationHelper.h"
#include "support/ManualTimerSource.h"
#include "widgets/UiDimens.h"
#include "widgets/dialog/OvDialog.h"
#include "widgets/dialog/QmlDialogLayer.h"
#include "widgets/overlay/ToastService.h"

namespace veyrun {
namespace {

using namespace std::chrono_literals;
using test::waitUntil;

// Each wait lasts 5 ms whatever was asked for, so retries and polls go by quickly but still give
// the event loop a turn.
class ShortClock final : public SlamRepositoryClock {
 public:
  std::chrono::microseconds now() const override { return {}; }
  QCoro::Task<> sleep(std::chrono::milliseconds) override { co_await QCoro::sleepFor(5ms); }
};

// Answers with an empty reply, as CalibrationHelper needs a cloud client even when the test does
// not depend on its answers.
class UnusedCloud final : public CloudHttpClient {
 public:
  QCoro::Task<CloudReply> post(QString, QVariantMap) override { co_return CloudReply{}; }
  QCoro::Task<CloudReply> get(QString, QVariantMap) override { co_return CloudReply{}; }
};

class DeviceConnectChecksQuickTest : public test::ControllerFixture {
 protected:
  void SetUp() override {
    test::ControllerFixture::SetUp();
    dialogs.attachLayer(layer);
    // The objects must be in the engine's context before setSource loads the window, since its
    // bindings look them up while loading.
    provideAll(*view.rootContext()->engine(), layer, toastService, dimens);
    view.setSource(QUrl::fromLocalFile(
        QDir(QString::fromUtf8(VEYRUN_CHECKS_TEST_QML_DIR)).filePath("ConnectChecksWindow.qml")));
    ASSERT_EQ(view.status(), QQuickView::Ready) << view.errors().value(0).toString().toStdString();
    dimens.setWindowSize(900, 640);
    view.show();
    // Mouse clicks and grabWindow need a window that is really shown, so wait until it is exposed.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  }
  // The member layer is declared after dialogs and so destroyed before it; detaching here keeps
  // dialogs from holding on to a layer that is gone.
  void TearDown() override { dialogs.detachLayer(); }

  // Optional parts stay empty here, so the checks have to run without an RTK switch, firmware
  // check or Wi-Fi settings. The current device is read through the lambda, so makeCurrent takes
  // effect even for checks already built.
  DeviceConnectChecksDeps deps() {
    return {.currentDevice = [this] { return current; },
            .clock = clock,
            .toasts = toasts,
            .dialogs = dialogs,
            .rtk = nullptr,
            .checkDeviceUpgradeStatus = {},
            .calibration = {},
            .holdBusy = {},
            .leadToWifiSettings = {},
            .wifiName = {}};
  }
  SlamDevicePtr makeCurrent(const QString& sn) {
    auto device = makePellar(withSerial(sn));
    if (!device) return nullptr;
    device->setConnectState(SlamConnectErrorState::connected);
    EXPECT_TRUE(waitUntil([&] { return device->errorStatus() != nullptr; }));
    current = SlamDevicePtr(std::move(device));
    return current;
  }
  // Finds an item by its QML objectName and gives null if there is none, which text() turns into
  // an empty string.
  [[nodiscard]] QQuickItem* item(const char* name) const {
    return view.rootObject()->findChild<QQuickItem*>(QString::fromLatin1(name));
  }
  [[nodiscard]] QString text(const char* name) const {
    auto* found = item(name);
    return found ? found->property("text").toString() : QString();
  }
  void tap(const char* name) {
    QQuickItem* button = item(name);
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->isVisible()) << name;
    // The click needs window coordinates, so the button's centre is mapped from its own
    // coordinates to the scene.
    const QPointF centre = button->mapToScene(QPointF(button->width() / 2, button->height() / 2));
    QTest::mouseClick(&view, Qt::LeftButton, {}, centre.toPoint());
  }
  bool screenshot(const QString& name) {
    const QString folder = QString::fromUtf8(VEYRUN_TEST_ARTIFACTS_DIR);
    QDir().mkpath(folder);
    return view.grabWindow().save(QDir(folder).filePath(name + ".png"));
  }

  ShortClock clock;
  test::ManualTimerSource timers;
  OvDialog dialogs{timers};
  QmlDialogLayer layer;
  ToastService toastService{timers};
  UiDimens dimens;
  SlamDevicePtr current;
  // Declared last and so destroyed first, before the objects its QML refers to.
  QQuickView view;
};

// Taps the real Ignore button, then connects a second scanner with the same low reading and
// expects no dialog. The choice belongs to the DeviceConnectChecks object and not to one scanner.
TEST_F(DeviceConnectChecksQuickTest, theLowStorageDialogsIgnoreHoldsForTheRun) {
  // A free space of 4095 is one below 4096, which still counts as enough.
  auto reply = emulator::ScriptedReply::withEnvelope(
      ok(QJsonObject{{"totalSpace", 61035}, {"freeSpace", 4095}, {"usedSpace", 1}, {"status", 1}}));
  reply.sticky = true;
  emulator.script().add("/slam/get_sd_card_status", reply);
  auto first = makeCurrent(QString::fromLatin1(serial));
  ASSERT_TRUE(first);
  DeviceConnectChecks checks(deps());

  checks.connect(*first);

  ASSERT_TRUE(waitUntil([&] { return layer.showing(); }));
  EXPECT_EQ(text("dialogTitle"), "No enough memory");
  EXPECT_EQ(text("dialogContent"),
            "The current remaining storage capacity is less than 4GB. When the memory card is "
            "full, data cannot be stored. It is recommended to replace the memory card with a "
            "larger remaining capacity in advance.");
  EXPECT_EQ(text("dialogCancel"), "Ignore");
  EXPECT_TRUE(screenshot("connect_checks_low_storage"));
  tap("dialogCancel");
  ASSERT_TRUE(waitUntil([&] { return !layer.showing(); }));
  EXPECT_TRUE(checks.isSdCardShortageIgnored());

  auto second = makeCurrent(QStringLiteral("PELLAR220400090"));
  ASSERT_TRUE(second);
  checks.connect(*second);
  // Once ignored, even the short reading is logged as normal capacity. This line shows that the
  // second scanner has passed the storage step.
  ASSERT_TRUE(
      waitUntil([&] { return appLog().filter("PELLAR220400090 SD卡容量正常,").size() == 1; },
                test::longWait));
  // The condition is never true, so this simply runs the event loop for 100 ms and gives an
  // unwanted dialog time to appear.
  waitUntil([] { return false; }, 100ms);
  EXPECT_FALSE(layer.showing());
}

// The file on the scanner names serial PELLAR220400001 while the connected device is
// PELLAR220400089, so the checks must show the mismatch dialog.
TEST_F(DeviceConnectChecksQuickTest, aCalibrationFileOfAnotherScannerShowsTheMismatch) {
  test::ApacheDav& dav = test::ApacheDav::shared();
  ASSERT_TRUE(dav.isRunning()) << dav.errorLog().toStdString();
  const QString onScanner = QDir(dav.calibrationRoot()).filePath("orvel_pellar_calib.yaml");
  {
    QFile file(onScanner);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("version: 7\nparameters:\n  hardware:\n    sn: PELLAR220400001\n");
  }
  // Done after the inner block has closed the file, so that its content is completely written.
  dav.handOver(onScanner);
  WebDavSettings webDav;
  webDav.port = dav.calibrationPort();
  // Only literal loopback addresses pass: QHostAddress does not resolve names, so a host such as
  // "localhost" would be refused.
  webDav.dav.allowRequest = [](const QUrl& url) { return QHostAddress(url.host()).isLoopback(); };
  UnusedCloud cloud;
  // Declared before checks, which gets a bare pointer to it, so the helper outlives its user.
  CalibrationHelper helper(CalibrationHelperDeps{
      .preferences = prefs,
      .cloud = cloud,
      .deviceTypeOf = [](const QString&) { return SlamDeviceType::pellar; },
      .documents = folders.get().documents,
      .webDav = webDav,
  });
  auto device = makeCurrent(QString::fromLatin1(serial));
  ASSERT_TRUE(device);
  auto made = deps();
  made.calibration = [&helper]() -> QCoro::Task<CalibrationHelper*> { co_return &helper; };
  DeviceConnectChecks checks(made);

  checks.connect(*device);

  ASSERT_TRUE(waitUntil([&] { return layer.showing(); }, test::longWait));
  EXPECT_EQ(text("dialogTitle"), "Calibration file");
  EXPECT_EQ(text("dialogContent"),
            "Calibration file does not match the device, please contact the support team for the "
            "details.");
  EXPECT_TRUE(screenshot("connect_checks_calibration_mismatch"));
  // The dialog is still open here: the Wi-Fi step does not wait for an answer to it.
  ASSERT_TRUE(waitUntil([&] { return checks.isWifiLeadChecked(); }, test::longWait));
}

}  // namespace
}  // namespace veyrun
