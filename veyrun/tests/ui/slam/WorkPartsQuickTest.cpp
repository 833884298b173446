// The work page's warning banner and note page, statistics dashboard and settings menu with
// its rename dialog on their real QML files, offscreen, made by WorkPageParts over the
// controller registry as the page does: the scanner emulator's error texts and a scripted
// receiver behind the banner, test copies of Linux's memory files behind the dashboard, and
// the real device store and table behind the rename. Screenshots go to
// test-artifacts/work-page-*.png.
#include <QDir>
#include <QFile>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickView>
#include <QTemporaryDir>
#include <QTest>

#include "BuildPath.h"
#include "common/database/DatabaseDeviceTable.h"
#include "generated/l10n/MessageSeam.h"
#include "route/ControllerRegistry.h"
#include "slam/controllers/CloudHttpClient.h"
#include "slam/controllers/DeviceInfoUploader.h"
#include "slam/controllers/SlamDeviceStore.h"
#include "ui/slam/ProcSystemMemory.h"
#include "ui/slam/WorkPageParts.h"
#include "ui/slam/WorkScreenFixture.h"
#include "ui/slam/settings/SlamSettingsController.h"
#include "ui/slam/waring/ScriptedReceiver.h"
#include "ui/slam/waring/SlamWaringController.h"
#include "ui/slam/waring/WaringSources.h"
#include "widgets/UiDimens.h"

namespace veyrun {
namespace {

using namespace std::chrono_literals;

// Answers each request with a default reply, so the uploader that the device store needs works
// without a network.
struct PartsSilentCloud : CloudHttpClient {
  QCoro::Task<CloudReply> post(QString, QVariantMap) override { co_return CloudReply{}; }
  QCoro::Task<CloudReply> get(QString, QVariantMap) override { co_return CloudReply{}; }
};

// A scripted answer replaces the whole reply, so the healthy state lists each of the nine codes as
// 0. Tests copy this object and set bits in the codes they need.
const QJsonObject noErrors{{"code_command", 0},   {"code_mcu", 0},   {"code_fpga", 0},
                           {"code_i2000", 0},     {"code_imu", 0},   {"code_raster", 0},
                           {"code_time_sync", 0}, {"code_lidar", 0}, {"code_camera", 0}};

// Members are destroyed in reverse order, so the view at the end goes before the dimensions its
// QML was given. TearDown has released parts and sources by then.
class WorkPartsQuickTest : public test::WorkScreenFixture {
 protected:
  // The emulator must run before the store loads its devices, because the store's factory reads
  // the ports that useModel puts in the context, and the row must be saved before that load.
  // HasFatalFailure is asked after useModel and connect, since a failed ASSERT returns only from
  // the helper it stands in.
  void SetUp() override {
    WorkScreenFixture::SetUp();
    l10n::installMessageSeam({}, {});
    // The menu's last page outlives a single controller, so a page chosen in an earlier test would
    // otherwise be the first one shown here.
    SlamSettingsController::resetForTests();
    useModel(test::quillonModel);
    ASSERT_FALSE(HasFatalFailure());
    const QString serial = QString::fromLatin1(test::quillonModel.serial);
    ASSERT_TRUE(test::await(table.saveDevice({{"sn", serial},
                                              {"ssid", test::quillonModel.ssid},
                                              {"name", "Hall scanner"},
                                              {"password", "wifi-secret"}}))
                    .has_value());
    ASSERT_TRUE(test::await(store.updateDeviceList()).has_value());
    // From here on the tests use the store's shared controller in place of the one useModel made.
    // The rename writer looks its device up in the store, so page and writer then work on the same
    // object. As a new object it needs its address set again.
    device = store.findDeviceBySn(serial);
    ASSERT_TRUE(device);
    device->setIp(QStringLiteral("127.0.0.1"));
    connect();
    ASSERT_FALSE(HasFatalFailure());
    openPage();
    ASSERT_TRUE(test::waitUntil([&] { return page->deviceName() == "Hall scanner"; }));
    writeMeminfo(8192000, 2048000);

    // The device and the position are read through the lambdas, not handed over once, so a test
    // changes what the next tick sees by assigning current or position.
    sources = std::make_unique<WaringSources>(
        timers, [this] { return current; }, [this] { return position; }, &receiver);
    parts = std::make_unique<WorkPageParts>(WorkPagePartsDeps{
        .controllers = registry,
        .waringSources = [this]() -> WaringSources& { return *sources; },
        .timers = timers,
        .memory = memory,
        .lossRates = [this](auto fn) { return lossRates.listen(std::move(fn)); },
        .showMemory = true,
        .toasts = toasts,
        .renameWriter =
            [this](SlamDevice& scanner) {
              return DeviceRenameController::storeWriter(
                  store, store.findDeviceBySn(scanner.sn.value_or(QString())));
            },
    });
    auto* context = view.rootContext();
    // The parts and dimensions must be in the engine before setSource, which loads the QML and
    // evaluates its first bindings.
    provideAll(*context->engine(), dimens, *parts);
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.setSource(QUrl::fromLocalFile(
        QDir(QString::fromUtf8(VEYRUN_WORK_PAGE_TEST_QML_DIR)).filePath("WorkPartsWindow.qml")));
    ASSERT_EQ(view.status(), QQuickView::Ready) << view.errors().value(0).toString().toStdString();
    view.resize(1024, 768);
    dimens.setWindowSize(1024, 768);
    view.rootObject()->setProperty("workPage", QVariant::fromValue<QObject*>(page.get()));
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  }
  // Closes whatever a test left open while the registry and the sources still exist. After that
  // the parts go before the registry they refer to and the sources their callback dereferences.
  // The root object is null when SetUp ended before the QML was loaded, hence the check.
  void TearDown() override {
    for (const char* part : {"closeRename", "closeSettings", "closeDashboard", "closeWaring"}) {
      if (view.rootObject()) QMetaObject::invokeMethod(view.rootObject(), part);
    }
    parts.reset();
    registry.clear();
    sources.reset();
    WorkScreenFixture::TearDown();
  }

  // Imitates the format of /proc/meminfo, with both figures in KiB. Truncate drops the earlier
  // content, so a second call stands for a change in memory use.
  void writeMeminfo(int totalKib, int availableKib) {
    QFile file(dir.filePath("meminfo"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QStringLiteral("MemTotal: %1 kB\nMemAvailable: %2 kB\n")
                   .arg(totalKib)
                   .arg(availableKib)
                   .toLatin1());
  }
  // The reply is sticky, so later status reads get the same codes. The read at the end puts them
  // in the device before the call returns; the banner follows only when the timers are advanced.
  void scriptErrors(const QJsonObject& codes) {
    scriptEnvelope("/slam/get_error_status",
                   {{"status", 0}, {"message", "success"}, {"data", codes}});
    ASSERT_TRUE(test::await(device->getErrorStatus()));
  }
  // The window's keyboard takes one key at a time.
  void typeText(const char* typed) {
    for (const char* key = typed; *key; ++key) QTest::keyClick(&view, *key);
  }
  void call(const char* function) { QMetaObject::invokeMethod(view.rootObject(), function); }
  // Walks the visual children with an explicit stack, so delegates made by QML views are found
  // even where the QObject tree does not lead to them. isVisible is also false under a hidden
  // parent. The last child is popped first, so the result is not in declaration order.
  [[nodiscard]] std::vector<QQuickItem*> items(const QString& name) const {
    std::vector<QQuickItem*> found;
    std::vector<QQuickItem*> open{view.contentItem()};
    while (!open.empty()) {
      QQuickItem* next = open.back();
      open.pop_back();
      if (next->objectName() == name && next->isVisible()) found.push_back(next);
      for (QQuickItem* child : next->childItems()) open.push_back(child);
    }
    return found;
  }
  [[nodiscard]] QQuickItem* shown(const QString& name) const {
    const auto found = items(name);
    return found.empty() ? nullptr : found.front();
  }
  // A missing item gives an empty string, so the call can be polled in waitUntil while the item is
  // still being made.
  [[nodiscard]] QString text(const QString& name) const {
    auto* item = shown(name);
    return item ? item->property("text").toString() : QString();
  }
  void tapAt(QQuickItem* item) {
    ASSERT_NE(item, nullptr);
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(&view, Qt::LeftButton, {}, centre.toPoint());
  }
  void tap(const QString& name) {
    QQuickItem* item = shown(name);
    ASSERT_NE(item, nullptr) << name.toStdString();
    tapAt(item);
  }
  void screenshot(const QString& name) {
    const QString folder = QString::fromUtf8(VEYRUN_TEST_ARTIFACTS_DIR);
    QDir().mkpath(folder);
    // The condition cannot hold: this just runs the event loop for 200 ms, to let animations and
    // drawing finish before the grab.
    test::waitUntil([] { return false; }, 200ms);
    EXPECT_TRUE(view.grabWindow().save(QDir(folder).filePath("work-page-" + name + ".png")));
  }

  QTemporaryDir dir;
  // The initialiser calls dir, so it must be declared after it. No test writes statm, which is why
  // the app's own memory shows as 0.
  ProcSystemMemory memory{{.meminfo = dir.filePath("meminfo"), .statm = dir.filePath("statm")}};
  Broadcast<LossRateEvent> lossRates;
  test::ScriptedReceiver receiver;
  std::optional<Point3D> position;
  std::shared_ptr<SlamDevice> current;
  std::unique_ptr<WaringSources> sources;
  ControllerRegistry registry;
  DatabaseDeviceTable deviceTable{table};
  PartsSilentCloud cloud;
  DeviceInfoUploader uploader{infoList, cloud};
  SlamDeviceStore store{deviceTable,
                        [this](const BaseSlamDevice& record) {
                          return SlamControllerFactory::createController(record, context);
                        },
                        uploader};
  std::unique_ptr<WorkPageParts> parts;
  UiDimens dimens;
  QQuickView view;
};

TEST_F(WorkPartsQuickTest, threeErrorTextsShowTheFirstAsACriticalPillAndAllOnTheNotePage) {
  call("openWaring");
  auto* waring =
      qobject_cast<SlamWaringController*>(view.rootObject()->property("waring").value<QObject*>());
  ASSERT_NE(waring, nullptr);
  // Both sources run while the banner is registered.
  EXPECT_TRUE(sources->device().isRunning());
  EXPECT_TRUE(sources->odometry().isRunning());
  // The scanner is not yet set as current, so this tick has nothing to show.
  timers.advance(1s);
  EXPECT_EQ(shown("waringPill"), nullptr);

  QJsonObject codes = noErrors;
  // Each set bit is one error: two in code_mcu and one in code_lidar make the three expected
  // below.
  codes.insert("code_mcu", 0x8 | 0x100);
  codes.insert("code_lidar", 0x20);
  scriptErrors(codes);
  ASSERT_FALSE(HasFatalFailure());
  current = device;
  const QStringList errors = device->errors();
  ASSERT_EQ(errors.size(), 3);
  timers.advance(1s);
  ASSERT_TRUE(test::waitUntil([&] { return shown("waringPill") != nullptr; }));
  EXPECT_EQ(text("waringTitle"), errors.first());
  EXPECT_EQ(shown("waringPill")->property("color").value<QColor>(),
            waringLevelColor(WaringLevel::critical));
  screenshot("banner");

  tap("waringPillTap");
  ASSERT_TRUE(test::waitUntil([&] { return items("waringNoteEntry").size() == 3; }));
  QStringList titles;
  for (QQuickItem* title : items("waringNoteTitle")) titles << title->property("text").toString();
  // Both lists are sorted, as items() does not promise the order shown on the page.
  titles.sort();
  QStringList expected = errors;
  expected.sort();
  EXPECT_EQ(titles, expected);
  for (QQuickItem* content : items("waringNoteContent")) {
    EXPECT_EQ(content->property("text").toString(), QString());
  }
  screenshot("note");
  tap("waringNoteEntry");
  ASSERT_TRUE(test::waitUntil([&] { return shown("waringNote") == nullptr; }));

  // Cleared errors: the next tick takes the banner away, and nothing is left to tap.
  scriptErrors(noErrors);
  ASSERT_FALSE(HasFatalFailure());
  timers.advance(1s);
  ASSERT_TRUE(test::waitUntil([&] { return shown("waringPill") == nullptr; }));
  QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(512, 80));
  EXPECT_EQ(shown("waringNote"), nullptr);

  call("closeWaring");
  EXPECT_FALSE(sources->device().isRunning());
  EXPECT_FALSE(sources->odometry().isRunning());
  EXPECT_FALSE(receiver.hasListeners());
}

TEST_F(WorkPartsQuickTest, theOdometryWarningShowsItsPictureAndLiveDistance) {
  call("openWaring");
  receiver.setConnected(true);
  receiver.fix(kavo::GpsState::floatSolution);
  position = Point3D{2.0, 0.0, 0.0};
  timers.advance(1s);
  // The first position is the start point, so x from 2 to 14.34 gives 12.34 m. The rise of 1 in z
  // is not counted: with it the distance would be about 12.38 m.
  position = Point3D{14.34, 0.0, 1.0};
  timers.advance(1s);
  ASSERT_TRUE(test::waitUntil([&] { return shown("waringPill") != nullptr; }));
  EXPECT_TRUE(text("waringTitle").contains("12.34 m"));
  EXPECT_EQ(shown("waringTitle")->property("textFormat").toInt(), int(Qt::RichText));
  EXPECT_EQ(shown("waringPill")->property("color").value<QColor>(),
            waringLevelColor(WaringLevel::minor));
  screenshot("banner-odometry");
  // Now 62.34 - 2 = 60.34 m, far enough to lift the level from minor to severe.
  position = Point3D{62.34, 0.0, 1.0};
  timers.advance(1s);
  EXPECT_TRUE(test::waitUntil([&] { return text("waringTitle").contains("60.34 m"); }));
  EXPECT_EQ(shown("waringPill")->property("color").value<QColor>(),
            waringLevelColor(WaringLevel::severe));
  tap("waringPillTap");
  ASSERT_TRUE(test::waitUntil([&] { return items("waringNoteEntry").size() == 1; }));
  EXPECT_TRUE(text("waringNoteContent").contains(" xx m"));
  EXPECT_TRUE(text("waringNoteContent").contains("If it exceeds 80 meters"));
  screenshot("note-odometry");
}

TEST_F(WorkPartsQuickTest, theDashboardShowsTheCountersAndMemoryOfADevelopmentBuild) {
  call("openDashboard");
  ASSERT_TRUE(test::waitUntil([&] { return shown("statsDashboard") != nullptr; }));
  EXPECT_EQ(shown("statsDashboard")->width(), 160 * dimens.w());
  EXPECT_EQ(text("statsUsedMemory"), "6000.00MB, 75.0%");
  EXPECT_EQ(text("statsTotalMemory"), "8000.00MB");
  EXPECT_EQ(text("statsAppMemory"), "0.00MB, 0.0%");
  LossRateEvent event;
  // An update without an argument counts one package and adds no data, hence 42 packages beside a
  // data figure of 0.
  for (int i = 0; i < 42; ++i) event.update();
  lossRates.add(event);
  EXPECT_TRUE(test::waitUntil([&] { return text("statsReceivedPackages") == "42"; }));
  EXPECT_EQ(text("statsReceivedData"), "0");
  writeMeminfo(8192000, 4096000);
  timers.advance(1s);
  EXPECT_TRUE(test::waitUntil([&] { return text("statsUsedMemory") == "4000.00MB, 50.0%"; }));
  screenshot("dashboard");
  // Closing must cancel exactly one timer, the dashboard's own; those of the page stay pending.
  const std::size_t pending = timers.pendingCount();
  call("closeDashboard");
  EXPECT_EQ(timers.pendingCount(), pending - 1);
}

TEST_F(WorkPartsQuickTest, theSettingsMenuSwitchesPagesAndReopensOnTheLastOne) {
  call("openSettings");
  ASSERT_TRUE(test::waitUntil([&] { return shown("slamSettingsMenu") != nullptr; }));
  QQuickItem* panel = shown("settingsPanel");
  ASSERT_NE(panel, nullptr);
  // Half the window, 512, less 44 units: the left edge of a centred panel 88 units wide.
  EXPECT_EQ(panel->x(), 1024 / 2 - 44 * dimens.w());
  // The rail button of the open page is disabled, so the enabled state tells which page is chosen.
  EXPECT_FALSE(shown("settingsRail0")->isEnabled());
  EXPECT_TRUE(shown("settingsRail1")->isEnabled());
  EXPECT_NE(shown("settingsRegularPage"), nullptr);
  EXPECT_NE(shown("deviceNameRow"), nullptr);
  screenshot("settings-regular");
  tap("settingsRail1");
  ASSERT_TRUE(test::waitUntil([&] { return shown("previewSlot") != nullptr; }));
  EXPECT_EQ(shown("settingsRegularPage"), nullptr);
  EXPECT_FALSE(shown("settingsRail1")->isEnabled());
  screenshot("settings-preview");
  tap("settingsRail2");
  ASSERT_TRUE(test::waitUntil([&] { return shown("settingsWifiPage") != nullptr; }));
  screenshot("settings-wifi");
  tap("settingsClose");
  ASSERT_TRUE(test::waitUntil([&] { return shown("slamSettingsMenu") == nullptr; }));
  EXPECT_FALSE(registry.isRegistered(WorkPageParts::settingsMenuName()));
  call("openSettings");
  ASSERT_TRUE(test::waitUntil([&] { return shown("slamSettingsMenu") != nullptr; }));
  EXPECT_NE(shown("settingsWifiPage"), nullptr);
  EXPECT_FALSE(shown("settingsRail2")->isEnabled());
}

TEST_F(WorkPartsQuickTest, theRenameDialogRefusesAShortNameAndWritesAValidOne) {
  call("openSettings");
  ASSERT_TRUE(test::waitUntil([&] { return shown("deviceNameRow") != nullptr; }));
  tap("deviceNameRow");
  ASSERT_TRUE(test::waitUntil([&] { return shown("deviceNameField") != nullptr; }));
  EXPECT_EQ(text("deviceNameField"), "Hall scanner");
  QQuickItem* field = shown("deviceNameField");
  // Emptied first so that the typed letter is the whole name: one character, under the minimum of
  // 2.
  field->setProperty("text", QString());
  field->forceActiveFocus();
  typeText("A");
  tap("deviceNameConfirm");
  ASSERT_TRUE(test::waitUntil([&] { return shown("deviceNameError") != nullptr; }));
  EXPECT_EQ(text("deviceNameError"), "Length of the device's alias name should be 2 ~20");
  screenshot("rename-refused");
  // The refused dialog keeps its text, so these keys complete it to "Atlas 2". The focus is taken
  // again because the tap on the button may have moved it.
  field->forceActiveFocus();
  typeText("tlas 2");
  tap("deviceNameConfirm");
  ASSERT_TRUE(test::waitUntil([&] { return shown("deviceNameDialog") == nullptr; }));
  EXPECT_TRUE(test::waitUntil([&] { return page->deviceName() == "Atlas 2"; }));
  const auto rows = test::await(table.findDeviceByKeyValueToAll(device->sn.value_or("")));
  ASSERT_TRUE(rows && !rows->isEmpty());
  EXPECT_EQ(rows->first().value("name").toString(), "Atlas 2");
}

}  // namespace
}  // namespace veyrun
