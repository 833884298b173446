// The device grid on its QML, offscreen at phone and tablet sizes, with the home's own state,
// the real list controller, the entries' controllers and the emulators behind them; screenshots
// in test-artifacts.
#include <QDir>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>

#include "BuildPath.h"
#include "DeviceEntryFixture.h"
#include "generated/l10n/MessageSeam.h"
#include "route/ControllerRegistry.h"
#include "support/QuickWaits.h"
#include "support/ReadingDirection.h"
#include "ui/home/DeviceHomePages.h"
#include "ui/home/HomePageState.h"
#include "ui/home/SlamDevicePageController.h"
#include "ui/home/SlamItemCard.h"
#include "widgets/AppStyles.h"
#include "widgets/ControlTexts.h"
#include "widgets/UiDimens.h"
#include "widgets/dialog/QmlDialogLayer.h"
#include "widgets/overlay/ToastService.h"

namespace veyrun {
namespace {

using namespace std::chrono_literals;
using test::await;
using test::otherSerial;
using test::waitUntil;

// An entry's card as the entry view reads it, for what no stored scanner can show: a model
// without its picture and a device without any name.
class EntryStandIn final : public SlamItemCard {
  Q_OBJECT

 public:
  // The entry view test leaves the fields behind these getters at their defaults, so the card it
  // shows is idle, unconnected and without a name or picture file.
  [[nodiscard]] bool isChecking() const override { return checking; }
  [[nodiscard]] bool isConnected() const override { return connected; }
  [[nodiscard]] bool isLinked() const override { return connected; }
  [[nodiscard]] QString nameText() const override { return name; }
  [[nodiscard]] QString idText() const override { return id; }
  [[nodiscard]] QString picture() const override { return pictureFile; }

  bool checking = false;
  bool connected = false;
  QString name;
  QString id = QStringLiteral("ID：");
  QString pictureFile;
};

// At the phone size the tests expect two columns and the top picture; at the tablet size, four
// columns and no picture.
constexpr QSize phone{375, 667};
constexpr QSize tablet{1194, 834};

// Puts a real window on top of the base fixture's store, repository and emulators. SetUp leaves
// the window closed: a test calls showHome first and then storeBoth if it needs scanners, so the
// grid has to appear on a page that is already open and empty.
class DeviceHomeQuickTest : public test::DeviceEntryFixture {
 protected:
  void SetUp() override {
    // The static runs the lambda on the first SetUp of the process; later tests find the seam
    // already installed.
    static const bool seamInstalled = [] {
      l10n::installMessageSeam({}, {});
      return true;
    }();
    ASSERT_TRUE(seamInstalled);
    DeviceEntryFixture::SetUp();
    // A fatal failure inside the base SetUp returns from that function alone, so it has to be
    // caught here before the store is used.
    if (HasFatalFailure()) return;
    // Each flow starts from an empty store.
    for (const QString& sn : {QString::fromLatin1(serial), QString::fromLatin1(otherSerial)}) {
      ASSERT_TRUE(await(store->deleteDeviceBySn(sn)).has_value());
    }
    // The queue shows on the QML layer here, not the recording one.
    dialogs.detachLayer();
    dialogs.attachLayer(qmlLayer);
  }
  void TearDown() override {
    // The window goes first, while the objects its QML bindings read are still alive. The home
    // follows, before the registry it was built on is cleared.
    view.reset();
    home.reset();
    registry.clear();
    DeviceEntryFixture::TearDown();
  }

  // Returns once the window is exposed and settled. A failed ASSERT leaves just this function, so
  // callers wrap the call in ASSERT_NO_FATAL_FAILURE to stop the test as well.
  void showHome(QSize size) {
    // The factory hands the controller references to the fixture's members, so the controller must
    // not outlive them. User and installation id come back empty and the firmware and photo
    // callbacks do nothing, which leaves the repository, connection, cloud, location and clock as
    // its working parts.
    home = std::make_unique<HomePageState>(registry, [this] {
      return std::make_unique<SlamDevicePageController>(SlamDevicePageDeps{
          .repository = *repository,
          .connection = *connection,
          .cloud = cloud,
          .location = location,
          .timers = clock,
          .installationId = [] { return std::optional<QString>(); },
          .currentUser = [] { return std::optional<User>(); },
          .setUser = [](User) {},
          .updateFirmware = [] {},
          .calibration = {},
          .setRemainPhotoCountCallback = {},
          .showPhotoStatus = [] {},
          .removePhotoStatus = [] {},
          .publishRemainPhotoCount = [](int) {},
      });
    });
    home->initState({});
    view = std::make_unique<QQuickView>();
    QQmlContext& root = *view->rootContext();
    // Whatever the QML reads from the engine or its root context has to be there before setSource,
    // which creates the items and evaluates their bindings. The same holds for the grid's URL
    // below.
    provideAll(*root.engine(), pages, dimens, styles, texts, qmlLayer, overlay);
    root.setContextProperty(
        "deviceHomeUrl",
        QUrl::fromLocalFile(
            QDir(QString::fromUtf8(VEYRUN_SOURCE_DIR)).filePath("ui/home/DeviceHomeGrid.qml")));
    // The root item takes the view's size, so the resize that follows decides the layout under
    // test.
    view->setResizeMode(QQuickView::SizeRootObjectToView);
    view->resize(size);
    // The dimensions get the same size by hand, before any item is built, so that lengths scaled
    // by them match the window.
    dimens.setWindowSize(size.width(), size.height());
    view->setSource(QUrl::fromLocalFile(QDir(QString::fromUtf8(VEYRUN_SOURCE_DIR))
                                            .filePath("tests/ui/home/devicehomeqml/"
                                                      "DeviceHomeWindow.qml")));
    // A local file loads synchronously, so the status is final here. value(0) yields an empty
    // error rather than failing when the list has none.
    ASSERT_EQ(view->status(), QQuickView::Ready)
        << view->errors().value(0).toString().toStdString();
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    settle();
  }
  // The result is null when no such item exists, as for the cell of a deleted device. Look an item
  // up again after the grid has changed instead of keeping the pointer, because the QML may have
  // destroyed it.
  [[nodiscard]] QQuickItem* item(const QString& name) const {
    return find(view->contentItem(), name);
  }
  [[nodiscard]] static QQuickItem* find(QQuickItem* from, const QString& name) {
    return test::findNamed(from, name);
  }
  // False for a missing item as well as for one that is hidden itself or through an ancestor.
  // Opacity and clipping are not considered, so an item scrolled out of sight can still count as
  // shown.
  [[nodiscard]] bool shown(const QString& name) const {
    QQuickItem* found = item(name);
    if (!found) return false;
    for (QQuickItem* at = found; at; at = at->parentItem()) {
      if (!at->isVisible()) return false;
    }
    return true;
  }
  // The item named `name` inside the item named `within`, shown on screen.
  [[nodiscard]] bool shownIn(const QString& within, const QString& name) const {
    // Cells repeat the same item names, such as itemSpinner, so the search has to start at the
    // cell. The walk up does not stop at `within`: a hidden cell makes its contents count as
    // hidden too.
    QQuickItem* found = find(item(within), name);
    if (!found) return false;
    for (QQuickItem* at = found; at; at = at->parentItem()) {
      if (!at->isVisible()) return false;
    }
    return true;
  }
  // A missing item reads as an empty string, so expecting a non-empty text also proves that the
  // item exists.
  [[nodiscard]] QString text(const QString& name) const {
    QQuickItem* found = item(name);
    return found ? found->property("text").toString() : QString();
  }
  // Maps the middle of the item to scene coordinates, which are the window coordinates a mouse
  // click needs: an unscaled 40 by 20 item at (100, 50) gives (120, 60). The item must exist, as
  // there is no null check; tap makes sure of that first.
  [[nodiscard]] QPoint centreOf(const QString& name) const {
    QQuickItem* target = item(name);
    return target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint();
  }
  // The click goes through the window, not straight to the item, so anything lying on top would
  // receive it instead. If the item does not show up in time, the test is marked failed but the
  // caller carries on.
  void tap(const QString& name) {
    ASSERT_TRUE(waitUntil([&] { return shown(name); })) << name.toStdString();
    QTest::mouseClick(view.get(), Qt::LeftButton, {}, centreOf(name));
    settle();
  }
  void longPress(const QString& name) {
    ASSERT_TRUE(waitUntil([&] { return shown(name); })) << name.toStdString();
    ASSERT_TRUE(test::longPress(*view, *item(name))) << name.toStdString();
    settle();
  }
  // Ten rounds of about 10 ms give queued signals, bindings and animations some 100 ms to run.
  // That is no guarantee for results that wait on an emulator; tests use waitUntil for those.
  void settle() {
    for (int i = 0; i < 10; ++i) {
      QCoreApplication::processEvents();
      QTest::qWait(10);
    }
  }
  // Creates the folder if needed and replaces an earlier picture of the same name; "grid-phone"
  // becomes device-home-grid-phone.png. False means the image could not be saved.
  bool screenshot(const QString& name) {
    const QString folder = QString::fromUtf8(VEYRUN_TEST_ARTIFACTS_DIR);
    QDir().mkpath(folder);
    return view->grabWindow().save(QDir(folder).filePath("device-home-" + name + ".png"));
  }
  // Stores both scanners; the first is reached at `firstAddress`.
  void storeBoth(const QString& firstAddress = QStringLiteral("127.0.0.1")) {
    // storeScanner reports problems with fatal assertions of its own; without the wrapper, the
    // lookups below would run on a scanner that was not stored.
    ASSERT_NO_FATAL_FAILURE(
        storeScanner(QString::fromLatin1(serial), QStringLiteral("PELLAR_0089")));
    ASSERT_NO_FATAL_FAILURE(
        storeScanner(QString::fromLatin1(otherSerial), QStringLiteral("PELLAR_0090")));
    first = deviceOf(QString::fromLatin1(serial));
    other = deviceOf(QString::fromLatin1(otherSerial));
    ASSERT_TRUE(first && other);
    // The addresses are set on the devices after they are stored, so until this point a device has
    // its model's default host. The second scanner's address is fixed; a test can move just the
    // first.
    first->setIp(firstAddress);
    other->setIp(QStringLiteral("127.0.0.2"));
    settle();
  }
  // Reads the store rather than the grid, so it shows what was really deleted. A device without a
  // serial adds an empty string, which keeps the length equal to the number of devices.
  [[nodiscard]] QStringList storedSerials() const {
    QStringList serials;
    for (const auto& device : store->deviceList()) serials << device->sn.value_or(QString());
    return serials;
  }

  // Members are built from top to bottom and destroyed in reverse, so whatever another member
  // refers to stands above it: overlayTimers before overlay, dimens before styles.
  ControllerRegistry registry;
  QmlDialogLayer qmlLayer;
  test::ManualTimerSource overlayTimers;
  ToastService overlay{overlayTimers};
  std::vector<QString> routes;
  std::vector<bool> bottomBar;
  DeviceHomePages pages{[this] {
    return DeviceHomeViewDeps{
        .registry = registry,
        .store = *store,
        .overlay = overlay,
        .pushRoute =
            [this](const QString& name) {
              // Records the route without opening anything, so the home stays in front and a test
              // can compare the names in the order they were asked for.
              routes.push_back(name);
              return false;
            },
        .showBottomBar = [this](bool visible) { bottomBar.push_back(visible); },
        .itemDeps = [this] { return deps(); },
    };
  }};
  UiDimens dimens;
  AppStyles styles{dimens};
  ControlTexts texts;
  std::unique_ptr<HomePageState> home;
  std::unique_ptr<QQuickView> view;
};

// One window lives through the whole flow. The change to the grid and back has to come from the
// store's changes alone, since showHome is called once.
TEST_F(DeviceHomeQuickTest, theEmptyHomeTurnsIntoTheGridAndBackWithoutReopening) {
  ASSERT_NO_FATAL_FAILURE(showHome(phone));
  EXPECT_TRUE(shown("addNowButton"));
  EXPECT_FALSE(shown("deviceGridHome"));
  EXPECT_TRUE(screenshot("empty-phone"));
  tap("addNowButton");
  EXPECT_EQ(routes, (std::vector<QString>{"/addDevice"}));

  ASSERT_NO_FATAL_FAILURE(storeBoth());
  // Cell numbers start at 0, so the second cell stands for the second stored scanner.
  ASSERT_TRUE(waitUntil([&] { return shown("deviceCell1"); }));
  EXPECT_FALSE(shown("addNowButton"));
  EXPECT_TRUE(shown("homeTopPicture"));
  // Phone: two columns at 20:27.
  QQuickItem* cell = item("deviceCell0");
  // At 27/20 = 1.35, a cell 160 wide is 216 high.
  EXPECT_NEAR(cell->height() / cell->width(), 27.0 / 20.0, 0.01);
  // Together with the next check this puts the cells side by side: the second starts to the right
  // of the first, less than a window's width away.
  EXPECT_LT(item("deviceCell1")->x() - cell->x(), view->width());
  EXPECT_GT(item("deviceCell1")->x(), cell->x());
  EXPECT_EQ(text("itemName"), "PELLAR_0089");
  // The colon is the full-width character, not the ASCII one; a comparison with a plain "ID:"
  // would fail.
  EXPECT_EQ(text("itemSerial"), QStringLiteral("ID：PELLAR220400089"));
  EXPECT_TRUE(shown("itemPicture"));
  EXPECT_FALSE(shown("itemUnknownPicture"));
  EXPECT_TRUE(screenshot("grid-phone"));

  tap("firmwareButton");
  tap("addDeviceButton");
  // The list is not cleared between taps, so it still starts with the route from the empty page.
  EXPECT_EQ(routes, (std::vector<QString>{"/addDevice", "/slamFirmware", "/addDevice"}));

  // Deletes straight from the store, without selection mode or dialog, to show that the grid
  // follows changes it did not start.
  for (const QString& sn : {QString::fromLatin1(serial), QString::fromLatin1(otherSerial)}) {
    ASSERT_TRUE(await(store->deleteDeviceBySn(sn)).has_value());
  }
  ASSERT_TRUE(waitUntil([&] { return shown("addNowButton"); }));
  // The cell has to be gone from the item tree, not just hidden.
  EXPECT_FALSE(item("deviceCell0"));
  // The entries' controllers left with their cells.
  EXPECT_TRUE(waitUntil([&] { return !registry.find("SlamItemController:" + first->id()); }));
}

// Arabic mirrors the device home: the first scanner at the right of the second, the firmware
// and add buttons at the top left; names and serials keep their Latin text. English turns it
// back at once.
TEST_F(DeviceHomeQuickTest, arabicMirrorsTheGridAndEnglishTurnsItBackAtOnce) {
  test::AppLanguage language;
  // Set before the window opens, so the page is built mirrored; the later switch to English then
  // tests the change on a living page.
  ASSERT_TRUE(language.use("ar"));
  ASSERT_NO_FATAL_FAILURE(showHome(phone));
  EXPECT_TRUE(shown("addNowButton"));
  EXPECT_TRUE(screenshot("empty-phone-ar"));
  ASSERT_NO_FATAL_FAILURE(storeBoth());
  ASSERT_TRUE(waitUntil([&] { return shown("deviceCell1"); }));
  // Positions are compared across the window, with 0.5 as its middle. The wait allows for a layout
  // that is mirrored after the cells have appeared.
  ASSERT_TRUE(waitUntil(
      [&] { return test::across(*item("deviceCell0")) > test::across(*item("deviceCell1")); }));
  EXPECT_LT(test::across(*item("firmwareButton")), 0.5);
  // Both buttons are in the left half, with the add button the outer one.
  EXPECT_LT(test::across(*item("addDeviceButton")), test::across(*item("firmwareButton")));
  EXPECT_EQ(text("itemSerial"), QStringLiteral("ID：PELLAR220400089"));
  EXPECT_TRUE(screenshot("grid-phone-ar"));

  ASSERT_TRUE(language.use("en"));
  EXPECT_TRUE(waitUntil(
      [&] { return test::across(*item("deviceCell0")) < test::across(*item("deviceCell1")); }));
  EXPECT_GT(test::across(*item("firmwareButton")), 0.5);
}

TEST_F(DeviceHomeQuickTest, aTabletShowsFourColumnsWithoutTheTopPicture) {
  ASSERT_NO_FATAL_FAILURE(showHome(tablet));
  ASSERT_NO_FATAL_FAILURE(storeBoth());
  ASSERT_TRUE(waitUntil([&] { return shown("deviceCell1"); }));
  QQuickItem* cell = item("deviceCell0");
  // 16/13 is about 1.231, so a cell 293.5 wide is about 361 high.
  EXPECT_NEAR(cell->height() / cell->width(), 16.0 / 13.0, 0.01);
  // Four columns share what 20 scaled units of spacing leave. With a scale of 1 that is (1194 -
  // 20) / 4 = 293.5.
  EXPECT_NEAR(cell->width(), (view->width() - 20 * dimens.w()) / 4, 1.0);
  EXPECT_FALSE(shown("homeTopPicture"));
  EXPECT_TRUE(screenshot("grid-tablet"));
}

TEST_F(DeviceHomeQuickTest, aPressShowsTheSpinnerAndPushesTheWorkPageWithTheDevice) {
  ASSERT_NO_FATAL_FAILURE(showHome(tablet));
  // Nothing answers where the first scanner is, from the moment it is stored (its model's
  // default host included): the repository's periodic checks, which run every 3 s whenever the
  // test is at, find it away rather than connected. Moved there only after it was stored, a
  // check that ran in between found the emulator and left it connected.
  context.api.pellarHost = QStringLiteral("127.0.0.3");
  ASSERT_NO_FATAL_FAILURE(storeBoth(QStringLiteral("127.0.0.3")));
  ASSERT_NO_FATAL_FAILURE(connectDevice(*other));
  emulator::ScriptedReply slow;
  // The slow answer holds the check open for 1.5 s, long enough to see the spinner and take the
  // screenshot. It has to be scripted before the tap that starts the check.
  slow.delay = 1500ms;
  second.script().add("/slam/get_version", slow);
  ASSERT_TRUE(waitUntil([&] { return shown("deviceCell1"); }));
  tap("deviceCellTap1");
  ASSERT_TRUE(waitUntil([&] { return shownIn("deviceCell1", "itemSpinner"); }));
  // The spinner belongs to the tapped cell; the other one must stay as it was.
  EXPECT_FALSE(shownIn("deviceCell0", "itemSpinner"));
  EXPECT_TRUE(screenshot("checking"));
  // The push comes after the delayed answer, hence the longer limit.
  ASSERT_TRUE(waitUntil([&] { return !pushes.empty(); }, test::longWait));
  EXPECT_EQ(pushes[0].name, "/slam");
  // The page gets the very device object that the store and the grid share, not a copy, so
  // pointers are compared.
  EXPECT_EQ(pushes[0].argument, other.get());
  EXPECT_EQ(repository->currentDevice(), other);
  ASSERT_TRUE(waitUntil([&] { return !shownIn("deviceCell1", "itemSpinner"); }));
  EXPECT_TRUE(shownIn("deviceCell1", "itemConnectedDot"));
  EXPECT_FALSE(shownIn("deviceCell0", "itemConnectedDot"));
}

TEST_F(DeviceHomeQuickTest, aLongPressSelectsTwoAndDeletesThem) {
  ASSERT_NO_FATAL_FAILURE(showHome(phone));
  ASSERT_NO_FATAL_FAILURE(storeBoth());
  ASSERT_TRUE(waitUntil([&] { return shown("deviceCell1"); }));
  longPress("deviceCellTap0");
  // The long press opens selection mode without marking the pressed cell, which is why the count
  // starts at 0 and delete is disabled.
  ASSERT_TRUE(shown("selectionBar"));
  EXPECT_EQ(bottomBar, (std::vector<bool>{false}));
  EXPECT_EQ(text("selectionCount"), "0 selected");
  EXPECT_FALSE(item("selectionDelete")->isEnabled());
  // A long press while selecting changes nothing.
  longPress("deviceCellTap1");
  EXPECT_EQ(text("selectionCount"), "0 selected");
  tap("deviceCellTap0");
  tap("deviceCellTap1");
  EXPECT_EQ(text("selectionCount"), "2 selected");
  EXPECT_TRUE(item("selectionDelete")->isEnabled());
  EXPECT_TRUE(shown("itemMarkChecked"));
  // While selecting, a tap toggles the mark instead of starting the checks, so no work page may
  // have been pushed.
  EXPECT_TRUE(pushes.empty());
  EXPECT_TRUE(screenshot("selection"));

  tap("selectionDelete");
  ASSERT_TRUE(waitUntil([&] { return shown("deleteDevicesText"); }));
  EXPECT_EQ(text("deleteDevicesText"), "Are you sure to remove 2 device(s) from the App?");
  EXPECT_EQ(text("roundedTitle"), "Remove History Device");
  EXPECT_TRUE(screenshot("removal-dialog"));
  tap("roundedConfirm");
  // The empty page comes back when both devices are gone, so this wait covers both deletions.
  ASSERT_TRUE(waitUntil([&] { return shown("addNowButton"); }));
  EXPECT_TRUE(storedSerials().isEmpty());
  EXPECT_EQ(overlay.toastText(), "The device has been removed!");
  EXPECT_FALSE(shown("deleteDevicesText"));
  // One call hides the bottom bar on entering selection and one brings it back after the removal;
  // a repeated call would fail the comparison.
  EXPECT_EQ(bottomBar, (std::vector<bool>{false, true}));
}

TEST_F(DeviceHomeQuickTest, aRemovalThatFailsHalfwayKeepsTheRestAndLeavesSelection) {
  ASSERT_NO_FATAL_FAILURE(showHome(phone));
  ASSERT_NO_FATAL_FAILURE(storeBoth());
  // Makes the deletion of the second scanner fail. The first is removed before it, so the run
  // stops with one device deleted and one left.
  table.failing = QString::fromLatin1(otherSerial);
  ASSERT_TRUE(waitUntil([&] { return shown("deviceCell1"); }));
  longPress("deviceCellTap0");
  tap("deviceCellTap0");
  tap("deviceCellTap1");
  tap("selectionDelete");
  tap("roundedConfirm");
  // Selection mode ends after a failure too, so waiting for the bar to go marks the end of the
  // removal.
  ASSERT_TRUE(waitUntil([&] { return !shown("selectionBar"); }));
  EXPECT_EQ(overlay.toastText(), "Operation failed!");
  // The deletion before the failing one stays done.
  EXPECT_EQ(storedSerials(), QStringList{QString::fromLatin1(otherSerial)});
  EXPECT_FALSE(shown("deleteDevicesText"));
  // A new selection starts empty.
  longPress("deviceCellTap0");
  EXPECT_EQ(text("selectionCount"), "0 selected");
  // The back action only leaves selection mode.
  item("deviceHomeGrid")->forceActiveFocus();
  // Escape stands for the back action and reaches the grid through its keyboard focus, which is
  // why the focus is forced first.
  QTest::keyClick(view.get(), Qt::Key_Escape);
  settle();
  EXPECT_FALSE(shown("selectionBar"));
  // The scanner that was left has moved up to index 0.
  EXPECT_TRUE(shown("deviceCell0"));
}

TEST_F(DeviceHomeQuickTest, aLinkThatDropsDuringTheChecksShowsTheConnectionDialog) {
  ASSERT_NO_FATAL_FAILURE(showHome(phone));
  ASSERT_NO_FATAL_FAILURE(storeBoth());
  ASSERT_NO_FATAL_FAILURE(connectDevice(*other));
  // From the first request of the checks on, the link stays down whatever the answers say.
  bool dropping = false;
  // Reacts to the first version request after the connection is made. The flag is raised before
  // the state changes, so the second handler is already in force, and later requests return early.
  QObject::connect(&second, &emulator::ScannerEmulator::requestReceived, &second,
                   [&](const emulator::HttpRequest& request) {
                     if (request.path() != "/slam/get_version" || dropping) return;
                     dropping = true;
                     other->setConnectState(SlamConnectErrorState::disconnected);
                   });
  // A good answer would set the device back to connected, so that is undone at once. The nested
  // signal carries disconnected and fails the condition, which ends the recursion after one step.
  QObject::connect(other.get(), &SlamDevice::connectStateChanged, other.get(),
                   [&](SlamConnectErrorState state) {
                     if (dropping && state == SlamConnectErrorState::connected) {
                       other->setConnectState(SlamConnectErrorState::disconnected);
                     }
                   });
  ASSERT_TRUE(waitUntil([&] { return shown("deviceCell1"); }));
  tap("deviceCellTap1");
  ASSERT_TRUE(waitUntil([&] { return qmlLayer.showing(); }, test::longWait));
  settle();
  ASSERT_TRUE(qmlLayer.dialog());
  EXPECT_EQ(qmlLayer.dialog()->title(), "Connection Failed");
  EXPECT_EQ(qmlLayer.dialog()->content(),
            "Failed to get current state of the device, please try again later");
  EXPECT_TRUE(shown("dialogBody"));
  EXPECT_TRUE(screenshot("connection-error"));
  EXPECT_TRUE(pushes.empty());
  // The entry must also leave its checking state after the failure, even with the dialog still
  // open.
  ASSERT_TRUE(waitUntil([&] { return !shownIn("deviceCell1", "itemSpinner"); }, test::longWait));
}

TEST(DeviceEntryViewTest, aModelWithoutItsPictureShowsTheQuestionMarkAndNoNameNoCrash) {
  UiDimens dimens;
  EntryStandIn entry;
  QQuickView view;
  UiDimens::provide(*view.rootContext()->engine(), dimens);
  // The view applies initial properties while it creates the root item, so they have to be set
  // before setSource.
  view.setInitialProperties({{"item", QVariant::fromValue<QObject*>(&entry)}});
  view.setSource(QUrl::fromLocalFile(
      QDir(QString::fromUtf8(VEYRUN_SOURCE_DIR)).filePath("ui/home/SlamItem.qml")));
  ASSERT_EQ(view.status(), QQuickView::Ready) << view.errors().value(0).toString().toStdString();
  // 270/200 = 1.35, the proportions of a phone cell.
  view.resize(200, 270);
  view.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  QQuickItem* root = view.rootObject();
  // Searches the QObject children below the root and returns null for an unknown name.
  const auto named = [root](const char* name) {
    return root->findChild<QQuickItem*>(QString::fromLatin1(name));
  };
  ASSERT_TRUE(named("itemUnknownPicture"));
  EXPECT_TRUE(named("itemUnknownPicture")->isVisible());
  EXPECT_FALSE(named("itemPicture")->isVisible());
  EXPECT_EQ(named("itemName")->property("text").toString(), "");
  EXPECT_FALSE(named("itemConnectedDot")->isVisible());
  // Neither connected nor reachable: the card at half strength.
  EXPECT_DOUBLE_EQ(named("itemBackground")->opacity(), 0.5);
}

}  // namespace
}  // namespace veyrun

#include "DeviceHomeQuickTest.moc"
