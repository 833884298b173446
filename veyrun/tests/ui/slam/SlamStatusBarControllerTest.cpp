// The status items and the landscape header's state on the real work page controller, against
// the scanner emulator: storage read from the scanner, the battery per generation, the run
// state with temperature and work time, and the RTK item on the scanner's RTK module fed with
// the receiver's sentences.
#include "ui/slam/SlamStatusBarController.h"

#include <QSignalSpy>

#include "kavo/rtk/core/Command.h"
#include "kavo/ui/coord/GpsStateExt.h"
#include "slam/src/rtk/RtkModule.h"
#include "ui/slam/WorkScreenFixture.h"

namespace veyrun {
namespace {

using namespace std::chrono_literals;

// The GGA sentence of a fix, as the scanner relays the receiver's text.
QString relayedGga(int ggaQuality, int sats) {
  // A GGA sentence carries the fix quality right after the east/west letter and the satellite
  // count next, so only these two fields vary; time and position stay fixed.
  return kavo::toRtkCmd(kavo::Command{.name = QStringLiteral("$GPGGA"),
                                      .body = kavo::fieldsOf(
                                          {"065638.00", "2233.16980787", "N", "11354.15179804", "E",
                                           QString::number(ggaQuality), QString::number(sats),
                                           "1.1", "22.6301", "M", "-3.8591", "M", ""})},
                        false) +
         QStringLiteral("\r\n");
}

// The status bar under test reads the page and never the scanner itself, so a test changes the
// emulator, the page or the RTK module and then asks the bar for its texts and colours.
class SlamStatusBarControllerTest : public test::WorkScreenFixture {
 protected:
  // The order matters: model, connection, page with the RTK module, then the bar on that page. A
  // fatal assertion inside a helper returns from that helper only, so each step is followed by a
  // check, and the tests repeat it after open().
  void open(const test::WorkModel& model) {
    useModel(model);
    if (HasFatalFailure()) return;
    connect();
    if (HasFatalFailure()) return;
    openPage(&rtk);
    // The three actions only count their calls, which lets the button test see which one ran.
    status = std::make_unique<SlamStatusBarController>(
        *page, SlamStatusBarDeps{.fixName = &kavo::GpsStateExt::displayName,
                                 .back = [this] { ++backs; },
                                 .deviceInfo = [this] { ++infos; },
                                 .settingsPage = [this] { ++settingsPages; }});
  }
  // A storage reading of the scanner, which the page takes at its next tick.
  void readStorage() {
    // The awaited result is dropped because the next line asserts what matters, namely that the
    // device now holds a reading.
    static_cast<void>(test::await(device->getStorageStatus()));
    ASSERT_TRUE(device->storageStatus());
    const QString read = device->storageStatus()->toString();
    timers.advance(1s);
    // From the second table row on the page already has a reading, so waiting for its presence
    // would pass with the old one. Comparing the texts waits until the page has caught up with
    // this reading.
    ASSERT_TRUE(test::waitUntil(
        [&] { return page->storageStatus() && page->storageStatus()->toString() == read; }));
  }
  void TearDown() override {
    // The bar was built on *page, so it has to go before the base fixture takes its own parts
    // down.
    status.reset();
    WorkScreenFixture::TearDown();
  }

  RtkModule rtk{[] { return QDateTime::currentDateTimeUtc(); }};
  QString storagePath;
  std::unique_ptr<SlamStatusBarController> status;
  int backs = 0;
  int infos = 0;
  int settingsPages = 0;
};

TEST_F(SlamStatusBarControllerTest, firstGenerationStorageAndBatteryPicture) {
  storagePath = "/slam/get_sd_card_status";
  // The used column is not always the plain share: 1 of 1000 MB used would be 0.001 but is drawn
  // as 0.05, and a total of 0 or a free size above the total gives 0.
  struct Case {
    const char* name;
    QJsonObject answer;
    bool ready;
    const char* number;
    const char* unit;
    double used;
    QColor bar;
  };
  QColor white90(Qt::white);
  white90.setAlphaF(0.9f);
  // The scanner counts in MB. 12800 free becomes 12800 / 1024 = 12.5 GB, and 1 free of 1024000
  // leaves a used share of about 0.999999, which turns the bar red.
  const Case cases[] = {
      {"1 MB free of 1000 GB",
       ok(QJsonObject{{"totalSpace", 1024000}, {"freeSpace", 1}, {"status", 1}}), true, "1.0", "MB",
       1.0 - 1.0 / 1024000, QColor(0xFF, 0x58, 0x3F)},
      {"999 of 1000 MB free",
       ok(QJsonObject{{"totalSpace", 1000}, {"freeSpace", 999}, {"status", 1}}), true, "999.0",
       "MB", 0.05, white90},
      {"total 0", ok(QJsonObject{{"totalSpace", 0}, {"freeSpace", 500}, {"status", 1}}), true,
       "500.0", "MB", 0, white90},
      {"free above total",
       ok(QJsonObject{{"totalSpace", 100}, {"freeSpace", 12800}, {"status", 1}}), true, "12.5",
       "GB", 0, white90},
      {"no storage", ok(QJsonObject{{"totalSpace", 61035}, {"freeSpace", 0}, {"status", 0}}), false,
       "0.0", "B", 0, white90},
  };
  open(test::pellarModel);
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_FALSE(status->showRtk());
  EXPECT_TRUE(status->batteryAsPicture());
  // The stage is set on the page directly, so the picture is checked without a battery answer from
  // the emulator.
  page->setBatteryStage(BatteryStage::mid);
  EXPECT_EQ(status->batteryImage(), "images/battery_mid.png");
  page->setBatteryStage(BatteryStage::high);
  EXPECT_EQ(status->batteryImage(), "images/battery_high.png");
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    scriptEnvelope(storagePath, row.answer);
    readStorage();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(status->storageReady(), row.ready);
    // Without a ready storage only the readiness is compared; the row's remaining columns are not
    // looked at.
    if (!row.ready) continue;
    EXPECT_EQ(status->freeSizeText(), row.number);
    EXPECT_EQ(status->freeUnitText(), row.unit);
    EXPECT_NEAR(status->usedFraction(), row.used, 1e-9);
    EXPECT_EQ(status->storageColor(), row.bar);
  }
}

// The page opens without connect(), so no reading can have arrived and the run state has to fall
// back to its disconnected text.
TEST_F(SlamStatusBarControllerTest, noStorageReadingYetShowsTheAlert) {
  useModel(test::pellarModel);
  ASSERT_FALSE(HasFatalFailure());
  openPage();
  // Only the fix names are supplied, as no header button is pressed here. The bar is a local, so
  // it is gone before TearDown runs.
  SlamStatusBarController bar(*page, {.fixName = &kavo::GpsStateExt::displayName});
  EXPECT_FALSE(bar.storageReady());
  EXPECT_EQ(bar.stateText(), "Disconnected");
  EXPECT_FALSE(bar.showWorkTime());
}

TEST_F(SlamStatusBarControllerTest, secondGenerationStorageBatteryAndRunState) {
  open(test::quillonModel);
  ASSERT_FALSE(HasFatalFailure());
  storagePath = "/sorvik/get_ssd_info";
  readStorage();
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_TRUE(status->storageReady());
  // The free size is 800000 MB, and 800000 / 1024 = 781.25 is shown with one decimal as 781.3. Of
  // 976762 MB in total that leaves a used share of about 0.181.
  EXPECT_EQ(status->freeSizeText(), "781.3");
  EXPECT_EQ(status->freeUnitText(), "GB");
  EXPECT_NEAR(status->usedFraction(), 1.0 - 800000.0 / 976762.0, 1e-6);

  EXPECT_FALSE(status->batteryAsPicture());
  struct BatteryCase {
    int percent;
    QColor color;
  };
  QColor white90(Qt::white);
  white90.setAlphaF(0.9f);
  // 80 and 79 sit on the two sides of the upper limit, and 19 lies just under the lower one at 20.
  for (const auto& row : {BatteryCase{80, white90}, BatteryCase{79, QColor(0xFF, 0xC5, 0x06)},
                          BatteryCase{19, QColor(0xFF, 0x58, 0x3F)}}) {
    page->setBatteryPercent(row.percent);
    EXPECT_EQ(status->batteryPercent(), row.percent);
    EXPECT_EQ(status->batteryColor(), row.color) << row.percent;
  }

  // The connection checks keep the run state; the page copies it every second.
  ASSERT_TRUE(test::await(device->getWorkStatus()));
  timers.advance(1s);
  ASSERT_TRUE(test::waitUntil([&] { return status->stateText() == "Standby"; }))
      << status->stateText().toStdString();
  // Standby has the same red as a lost connection; only the text tells the two apart.
  EXPECT_EQ(status->stateColor(), QColor(0xFF, 0x58, 0x3F));
  EXPECT_FALSE(status->showWorkTime());
  EXPECT_FALSE(status->showTemperature());

  // An empty answer counts as a failed start, hence value_or(false).
  ASSERT_TRUE(test::await(device->startWork()).value_or(false));
  // Starting alone is not enough for the bar: the device has to read its run state again, and the
  // page takes that over at the next tick.
  ASSERT_TRUE(test::await(device->getWorkStatus()));
  timers.advance(1s);
  ASSERT_TRUE(test::waitUntil([&] { return status->stateText() == "Working"; }));
  EXPECT_EQ(status->stateColor(), QColor(0x00, 0xA9, 0xFF));
  EXPECT_TRUE(status->showWorkTime());
  // The item already shows while working, with dashes until the first work time arrives. 3723
  // seconds are then 1 hour, 2 minutes and 3 seconds.
  EXPECT_EQ(status->workTimeText(), "--:--");
  page->onWorkTimeUpdate(3723);
  EXPECT_EQ(status->workTimeText(), "01:02:03");

  struct TemperatureCase {
    int degrees;
    bool shown;
    const char* text;
  };
  // Minus 999 hides the item altogether, whereas minus 9990 keeps it shown with an empty text, so
  // visibility and text have to be checked separately.
  for (const auto& row : {TemperatureCase{-999, false, ""}, TemperatureCase{-9990, true, ""},
                          TemperatureCase{85, true, "85℃"}, TemperatureCase{45, true, "45℃"}}) {
    page->setDeviceTemperature(row.degrees);
    EXPECT_EQ(status->showTemperature(), row.shown) << row.degrees;
    EXPECT_EQ(status->temperatureText(), QString::fromUtf8(row.text)) << row.degrees;
  }
  // The last row left the page at 45 degrees, which is in the normal range.
  EXPECT_EQ(status->temperatureColor(), QColor(0x00, 0xA9, 0xFF));

  // The page is still working at this point, and no timer is advanced: the lost connection
  // overrides the run state at once.
  device->setConnectState(SlamConnectErrorState::disconnected);
  EXPECT_EQ(status->stateText(), "Disconnected");
}

TEST_F(SlamStatusBarControllerTest, rtkItemFollowsTheModulesFix) {
  open(test::quillonModel);
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_TRUE(status->showRtk());
  // Before the first sentence there is no fix at all, which reads differently from a received fix
  // of quality 0: that one shows 0 satellites and "Invalid".
  EXPECT_EQ(status->satelliteText(), "--");
  EXPECT_EQ(status->fixText(), "No data");
  QColor dim(Qt::white);
  dim.setAlphaF(0.54f);
  EXPECT_EQ(status->fixColor(), dim);

  struct Case {
    int gga;
    int sats;
    const char* name;
    bool bold;
    QColor icon;
    QColor label;
  };
  const QColor green = QColor::fromRgba(SlamStatusStyle::greenAccent);
  // Only the fixed solution is bold and green. An invalid fix dims the label but leaves the icon
  // white, which is why icon and label have separate columns.
  const Case cases[] = {
      {4, 12, "Fixed", true, green, green},
      {1, 7, "Single", false, Qt::white, Qt::white},
      {0, 0, "Invalid", false, Qt::white, dim},
  };
  QSignalSpy changes(status.get(), &SlamStatusBarController::changed);
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    // The spy keeps counting over all rows, so each row compares with its own start. More than one
    // signal per sentence is allowed.
    const int before = changes.count();
    rtk.addRtkData(relayedGga(row.gga, row.sats));
    EXPECT_GT(changes.count(), before);
    EXPECT_EQ(status->satelliteText(), QString::number(row.sats));
    EXPECT_EQ(status->fixText(), row.name);
    EXPECT_EQ(status->fixBold(), row.bold);
    EXPECT_EQ(status->rtkColor(), row.icon);
    EXPECT_EQ(status->fixColor(), row.label);
  }
  // The link empties a silent module's fix.
  rtk.clear();
  // Clearing leads back to the state before the first sentence, not to the invalid fix of the last
  // row.
  EXPECT_EQ(status->satelliteText(), "--");
  EXPECT_EQ(status->fixText(), "No data");
}

TEST_F(SlamStatusBarControllerTest, headerButtonsRunThePagesActions) {
  open(test::tormundModel);
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_FALSE(status->showRtk()) << "only the quillon has an RTK module";
  QSignalSpy menu(status.get(), &SlamStatusBarController::settingsMenuRequested);
  status->back();
  status->showDeviceInfo();
  // The flag picks one of two ways: false runs the settingsPage action, true only emits
  // settingsMenuRequested. The counts on both sides show that neither call does both.
  status->openSettings(false);
  EXPECT_EQ(backs, 1);
  EXPECT_EQ(infos, 1);
  EXPECT_EQ(settingsPages, 1);
  EXPECT_EQ(menu.count(), 0);
  status->openSettings(true);
  EXPECT_EQ(menu.count(), 1) << "a phone opens the settings menu";
  EXPECT_EQ(settingsPages, 1);
}

}  // namespace
}  // namespace veyrun
