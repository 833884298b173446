// The control-point screens on their real QML files, offscreen, with the sorvik emulator and
// Apache behind them: add "A1" and see its row, rename it on the edit page, delete it, the
// orientation configuration, and both count-downs. Screenshots go to
// test-artifacts/work-control-points-*.png.
#include <algorithm>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QQmlContext>
#include <QQmlPropertyMap>
#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include "app/Messages.h"
#include "common/support/SqliteShell.h"
#include "common/webdav/ApacheDav.h"
#include "common/webdav/ScriptedHttpServer.h"
#include "generated/l10n/MessageSeam.h"
#include "kavo/generated/AppLocalizationsDelegate.h"
#include "slam/src/gcp/GroundControlPointHelper.h"
#include "support/QuickWaits.h"
#include "ui/slam/StaticCountDownSource.h"
#include "ui/slam/control_point/ControlPointWorld.h"
#include "widgets/AppStyles.h"
#include "widgets/UiDimens.h"
#include "widgets/dialog/QmlDialogLayer.h"

namespace veyrun {
namespace {

using namespace std::chrono_literals;
using test::waitUntil;

// The address goes to the message seam, so the delegate is a static that outlives the suite
// set-up; a local object would leave the seam with a dangling pointer.
const kavo::l10n::AppLocalizationsDelegate& moduleTexts() {
  static const kavo::l10n::AppLocalizationsDelegate delegate;
  return delegate;
}

class ControlPointScreensTest : public ::testing::Test {
 protected:
  // Runs once per suite, and the fixtures derived from this one inherit it for their own suites.
  // The English texts are awaited here because the tests compare labels and toasts with literal
  // English strings.
  static void SetUpTestSuite() {
    l10n::installMessageSeam({kavo::l10n::moduleLoad()}, {&moduleTexts()});
    test::await(Messages::load(SupportedLocale{"en", ""}));
  }
  // Builds from the back end forward: file folder, emulated scanner, running job, controls, then
  // the window. The port and the scanner options come from virtual methods called here and not in
  // a constructor, where the overrides of a derived fixture would not be reached.
  void SetUp() override {
    ASSERT_TRUE(dav.isRunning()) << dav.errorLog().toStdString();
    folder = dav.makeTestFolder();
    // The same folder is named twice: here as a path on disk and below as projectPath, relative to
    // the document root. Both must end in the same place, or fileText() would read a different
    // file from the one the screens write.
    const QString project = dav.documentRoot() + "/" + folder + "/P001";
    QDir().mkpath(project);
    dav.handOver(project);
    WebDavSettings webDav;
    webDav.port = fileServicePort();
    webDav.dav.allowRequest = [](const QUrl& url) { return QHostAddress(url.host()).isLoopback(); };
    test::ControlPointWorld::Options options = scanner();
    options.webDav = webDav;
    world = std::make_unique<test::ControlPointWorld>(options);
    ASSERT_TRUE(world->started);
    world->scanner.state().projectPath = "/" + folder + "/P001";
    // A first-generation scanner in GCP mode.
    world->scanner.state().recordPointOpen = true;
    world->camerasOn();
    countDowns = std::make_unique<StaticCountDownSource>(world->timers);
    // The world's constructor attached its windowless layer. It is swapped for the QML layer
    // before the controls open, so that dialogs become items in the window that tap() can find.
    world->dialogs.detachLayer();
    world->dialogs.attachLayer(layer);
    world->startJob();
    controls = &world->open();
    // The harness keys get their values before the QML loads, so bindings to them start from a
    // defined state. The value -1 stands for a start count-down that has no seconds yet.
    harness.insert("staticShown", false);
    harness.insert("startShown", false);
    harness.insert("startSeconds", -1);
    QObject::connect(controls, &SlamRecordPointControls::staticCountDownRequested,
                     [this] { harness.insert("staticShown", true); });
    dimens.setWindowSize(1000, 700);
    // The context properties are set before setSource(), because the bindings are evaluated while
    // the document loads and would otherwise find these names undefined.
    QQmlContext* context = view.rootContext();
    context->setContextProperty("recordPointControls", controls);
    context->setContextProperty("countDownSource", countDowns.get());
    context->setContextProperty("harness", &harness);
    provideAll(*context->engine(), layer, world->toastService, dimens, styles);
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.resize(1000, 700);
    view.setSource(QUrl::fromLocalFile(QDir(QString::fromUtf8(VEYRUN_CONTROL_POINT_TEST_QML_DIR))
                                           .filePath("ControlPointWindow.qml")));
    // A local document loads at once, so the status is final here; on a QML error the first
    // message is printed with the failure.
    ASSERT_EQ(view.status(), QQuickView::Ready) << view.errors().value(0).toString().toStdString();
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    // These three waits give the tests their common starting point: the add buttons are shown, the
    // first load of the point file has ended and the cameras are reported on. Without them a
    // test's first tap or request count would race the start-up.
    ASSERT_TRUE(waitUntil([&] { return controls->showAdd(); }));
    ASSERT_TRUE(waitUntil([&] { return controls->points()->hasLoaded(); }, test::longWait));
    ASSERT_TRUE(waitUntil([&] { return controls->isCameraOn(); }, test::longWait));
  }
  // The navigator's page of that title has come in, so taps land where it rests.
  bool pageShown(const QString& title) {
    // Counts the visible titles as well as matching one. While "Edit GCP" slides over "Point List"
    // both titles can be visible, so the count is 2 and the wait goes on even though the title was
    // found; it ends once one title is left and it is the wanted one.
    return waitUntil(
        [&] {
          std::vector<QQuickItem*> all;
          collect(view.rootObject(), all);
          int visible = 0;
          bool found = false;
          for (QQuickItem* each : all) {
            if (each->objectName() != "frameTitle" || !each->isVisible()) continue;
            ++visible;
            found = found || each->property("text").toString() == title;
          }
          return found && visible == 1;
        },
        test::longWait);
  }
  // The scanner's file service: Apache.
  virtual int fileServicePort() const { return dav.port(); }
  // The scanner behind the screens.
  virtual test::ControlPointWorld::Options scanner() const {
    // The webDav field stays empty because SetUp() overwrites it with the file service's port and
    // the loopback rule.
    return {.model = emulator::ScannerModel::sorvik,
            .serial = QStringLiteral("SORVIK2204001"),
            .firmware = 30021,
            .address = QHostAddress(QStringLiteral("127.0.0.1")),
            .webDav = {}};
  }
  void TearDown() override {
    // The QML goes first, while the controls and count-down source it refers to still exist. The
    // layer is then detached because it is destroyed before the world, whose dialog queue would
    // otherwise keep a pointer to it.
    view.setSource({});
    world->dialogs.detachLayer();
  }

  // Depth first, parent before children, along the visual tree and not QObject ownership, so
  // delegates and loaded pages are found too. The root must not be null, which rules out item()
  // and text() once the view's source is cleared.
  static void collect(QQuickItem* root, std::vector<QQuickItem*>& into) {
    into.push_back(root);
    for (QQuickItem* child : root->childItems()) collect(child, into);
  }
  // Returns the first match in tree order, so with several rows a name such as "cellName" means
  // the first visible row. A hidden item, or one under a hidden parent, counts as absent; the
  // tests use the null result to check that something is not shown.
  [[nodiscard]] QQuickItem* item(const QString& name) const {
    std::vector<QQuickItem*> all;
    collect(view.rootObject(), all);
    for (QQuickItem* found : all) {
      if (found->objectName() == name && found->isVisible()) return found;
    }
    return nullptr;
  }
  [[nodiscard]] QString text(const QString& name) const {
    QQuickItem* found = item(name);
    return found ? found->property("text").toString() : QStringLiteral("<none>");
  }
  // Hands over the lookup instead of a found item, so the item can be looked up again if the page
  // rebuilds it while it settles.
  bool tap(const QString& name) {
    return test::tapAtRest(view, [&] { return item(name); });
  }
  // Lets the window draw one more frame.
  void nextFrame() { test::nextFrame(view); }
  // Keys go to the window and reach whatever has focus, hence the forced focus first. The text is
  // added to what the field already holds, and it must be Latin-1, as each character is sent as
  // one such key. A missing field fails the test but leaves just this helper, so the caller runs
  // on.
  void type(const QString& field, const QString& text) {
    QQuickItem* target = item(field);
    ASSERT_NE(target, nullptr) << field.toStdString();
    target->forceActiveFocus();
    for (const QChar c : text) QTest::keyClick(&view, c.toLatin1());
  }
  void screenshot(const QString& name) {
    const QString folder = QString::fromUtf8(VEYRUN_TEST_ARTIFACTS_DIR);
    QDir().mkpath(folder);
    QTest::qWait(50);
    EXPECT_TRUE(view.grabWindow().save(folder + "/work-control-points-" + name + ".png"));
  }
  // One refresh, its answer taken.
  void refresh() {
    // The spy is set up before the clock moves, so an update that arrives during the advance is
    // counted too. The two seconds pass on the manual clock, while the answer itself is awaited in
    // real time.
    QSignalSpy read(controls->points(), &RecordPointController::listUpdated);
    world->timers.advance(2s);
    ASSERT_TRUE(waitUntil([&] { return read.count() >= 1; }, test::longWait));
  }
  // Reads the file straight from disk, so it shows what the server really stored. A file that does
  // not exist reads the same as an empty one.
  [[nodiscard]] QString fileText() const {
    QFile file(dav.documentRoot() + "/" + folder + "/P001/oriented_gcp.txt");
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
  }

  test::ApacheDav& dav = test::ApacheDav::shared();
  QString folder;
  // Members are destroyed in reverse order, and the order here matters: the view goes before the
  // objects its context points to, and the count-down source before the world whose timers it
  // uses.
  std::unique_ptr<test::ControlPointWorld> world;
  // Borrowed from world->controls, which owns the object. A test that destroys the controls early
  // has to clear this pointer as well.
  SlamRecordPointControls* controls = nullptr;
  QmlDialogLayer layer;
  std::unique_ptr<StaticCountDownSource> countDowns;
  QQmlPropertyMap harness;
  UiDimens dimens;
  AppStyles styles{dimens};
  QQuickView view;
};

// Follows one point through its life, checking after each step both the screen and what lies
// behind it: the scanner's list and, for the rename, the project file.
TEST_F(ControlPointScreensTest, addRenameAndDeleteAPointThroughTheScreens) {
  EXPECT_EQ(text("addGcpButtonLabel"), "Add GCP");
  EXPECT_EQ(text("pointListButtonLabel"), "Point List");
  EXPECT_EQ(text("staticButtonLabel"), "Static");
  EXPECT_EQ(text("addFeatureButtonLabel"), "Add Feature");
  EXPECT_EQ(item("gcpModeButton"), nullptr) << "a sorvik has no GCP mode";
  screenshot("controls-sorvik");

  ASSERT_TRUE(tap("addGcpButton"));
  ASSERT_TRUE(waitUntil([&] { return layer.showing(); }));
  EXPECT_EQ(text("dialogTitle"), "Add GCP");
  EXPECT_EQ(text("dialogContent"), "Please enter description information (optional)");
  ASSERT_TRUE(waitUntil([&] { return item("inputFieldText") != nullptr; }));
  // The space makes the name invalid, so confirming has to show the error and keep the dialog open
  // instead of sending anything to the scanner.
  type("inputFieldText", "A 1");
  ASSERT_TRUE(tap("dialogConfirm"));
  ASSERT_TRUE(waitUntil([&] {
    return text("gcpNameError") == "Please enter a combination of 1-30 letters/numbers/underscores";
  }));
  EXPECT_TRUE(layer.showing());
  screenshot("add-dialog-refused");
  QQuickItem* field = item("inputFieldText");
  // Cleared first because type() appends: without this the field would hold "A 1A1" and be refused
  // again.
  field->setProperty("text", QString());
  type("inputFieldText", "A1");
  screenshot("add-dialog");
  ASSERT_TRUE(tap("dialogConfirm"));
  ASSERT_TRUE(waitUntil([&] { return world->listedNames() == QStringList{"A1"}; }));
  ASSERT_TRUE(waitUntil([&] { return !layer.showing(); }));
  EXPECT_EQ(world->toasts.shown, QStringList{"Succeed!"});
  world->advance(600ms);

  // The refresh has seen the scanner working, so the list opens with its delete buttons on.
  refresh();
  ASSERT_TRUE(controls->points()->isWorking());
  ASSERT_TRUE(tap("pointListButton"));
  ASSERT_TRUE(pageShown("Point List"));
  ASSERT_TRUE(waitUntil([&] { return item("pointRow0") != nullptr; }));
  EXPECT_EQ(text("cellName"), "A1");
  EXPECT_EQ(text("cellType"), "control");
  screenshot("point-list");

  ASSERT_TRUE(tap("pointRowTap"));
  ASSERT_TRUE(pageShown("Edit GCP"));
  EXPECT_EQ(text("editNameField"), "A1");
  // Three keys are sent to a field holding "A1"; the space and the slash are dropped and the B is
  // kept, which gives "A1B".
  type("editNameField", " /B");
  EXPECT_EQ(text("editNameField"), "A1B") << "only name characters are taken";
  screenshot("edit");
  ASSERT_TRUE(tap("editSave"));
  ASSERT_TRUE(pageShown("Point List"));
  EXPECT_EQ(world->toasts.shown.last(), "Succeed!");
  EXPECT_EQ(world->listedNames(), QStringList{"A1B"});
  // The first line is the orientation header, three tab-separated fields that are all empty
  // because nothing was configured. The point's row follows with the new name last, so the rename
  // reached the file as well as the scanner.
  EXPECT_EQ(fileText(), "\t\t\n0000\t0.0\t0.0\t0.0\t1718000000.0\tA1B\n");
  refresh();
  ASSERT_TRUE(waitUntil([&] { return text("cellName") == "A1B"; }));
  // The same row opens again after coming back.
  ASSERT_TRUE(tap("pointRowTap"));
  ASSERT_TRUE(pageShown("Edit GCP"));
  ASSERT_TRUE(tap("editBack"));
  ASSERT_TRUE(pageShown("Point List"));

  ASSERT_TRUE(tap("pointDelete"));
  ASSERT_TRUE(waitUntil([&] { return layer.showing(); }));
  EXPECT_EQ(text("dialogTitle"), "Delete GCP");
  EXPECT_EQ(text("dialogContent"), "Are you sure to delete?");
  screenshot("delete");
  ASSERT_TRUE(tap("dialogConfirm"));
  // The scanner's list empties first; the row leaves the page after the next refresh has read that
  // list, so the two are awaited separately.
  ASSERT_TRUE(waitUntil([&] { return world->listedNames().isEmpty(); }));
  refresh();
  ASSERT_TRUE(waitUntil([&] { return item("pointRow0") == nullptr; }));
  ASSERT_TRUE(tap("pointListBack"));
  ASSERT_TRUE(waitUntil([&] { return !controls->pointListOpen(); }));
}

TEST_F(ControlPointScreensTest, theFeatureDialogShowsTheScannersTestShot) {
  // The scanner's pictures on its file service, as the test shot leaves them.
  const QString snap = dav.documentRoot() + "/snap";
  // The pictures are put in place before the capture is tapped, as the emulator answers the
  // request but the files come from the file service. Each gets its own colour so that the
  // screenshot tells them apart.
  QDir().mkpath(snap);
  for (const char* name : {"corcam.jpg", "optcam.jpg"}) {
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(QColor(std::string_view(name) == "corcam.jpg" ? "#3F67FF" : "#FF9A4F"));
    ASSERT_TRUE(picture.save(snap + "/" + name, "JPG"));
    dav.handOver(snap + "/" + name);
  }
  dav.handOver(snap);
  ASSERT_TRUE(tap("addFeatureButton"));
  ASSERT_TRUE(waitUntil([&] { return layer.showing(); }));
  EXPECT_EQ(text("dialogTitle"), "Add Feature");
  ASSERT_TRUE(waitUntil([&] { return item("capturePanel") != nullptr; }));
  EXPECT_EQ(text("captureHint"),
            "Click the camera button to view a captured image from the camera.");
  ASSERT_TRUE(tap("captureButton"));
  ASSERT_TRUE(waitUntil([&] { return world->requestsTo("/slam/capture") == 1; }));
  // The settle wait before the pictures are fetched runs on the test's clock, which stops once
  // they are in.
  ASSERT_TRUE(waitUntil(
      [&] {
        if (controls->featureCapture()->hasSlides()) return true;
        world->timers.advance(100ms);
        return false;
      },
      test::longWait));
  // The panel keeps its spinner for a second after the pictures arrived; the step in which
  // they arrived may have taken up to 100 ms of it.
  EXPECT_TRUE(controls->featureCapture()->isLoading());
  // Worked through: up to 100 ms of the second may be gone already, so after 850 ms between 850
  // and 950 ms have passed and the spinner must still show. Another 200 ms makes 1050 to 1150 ms,
  // past the second in either case.
  world->timers.advance(850ms);
  EXPECT_TRUE(controls->featureCapture()->isLoading());
  world->timers.advance(200ms);
  ASSERT_TRUE(waitUntil([&] { return !controls->featureCapture()->isLoading(); }));
  ASSERT_TRUE(waitUntil([&] { return item("captureSlides") != nullptr; }));
  EXPECT_EQ(item("captureHint"), nullptr);
  EXPECT_EQ(controls->featureCapture()->slideSources().size(), 2);
  for (const QString& source : controls->featureCapture()->slideSources()) {
    EXPECT_FALSE(source.isEmpty()) << "a picture did not arrive";
  }
  screenshot("add-feature-dialog");
  ASSERT_TRUE(tap("dialogCancel"));
  ASSERT_TRUE(waitUntil([&] { return !layer.showing(); }));
  // Taking a test shot and cancelling must not record a point, so the request that would add one
  // has a count of zero.
  EXPECT_EQ(world->requestsTo("/slam/record_point_with_name"), 0);
}

TEST_F(ControlPointScreensTest, theConfigurationOpensByNameAndWritesTheHeader) {
  const QString db = QDir(world->folders.path("crs")).filePath("crs.db");
  QDir().mkpath(world->folders.path("crs"));
  // Two systems are enough to test the search: "utm" occurs in the first row and nowhere in the
  // second, so exactly one suggestion may come back.
  const test::ShellResult made = test::sqliteShell(
      db,
      "create table spatial_ref_sys (name text, crs_type text, proj4text text, folded_name text);"
      "insert into spatial_ref_sys values ('WGS 84 / UTM zone 50N', 'Projected CRS',"
      " '+proj=utm +zone=50 +datum=WGS84 +units=m +no_defs', 'wgs84/utmzone50n');"
      "insert into spatial_ref_sys values ('WGS 84', 'Geographic 2D CRS',"
      " '+proj=longlat +datum=WGS84 +no_defs', 'wgs84');");
  ASSERT_EQ(made.exitCode, 0) << made.err.toStdString();
  // The database has to be open before the configuration page searches it.
  test::await(GroundControlPointHelper::initGcpDb(db));
  controls->openPointList();
  ASSERT_TRUE(waitUntil([&] { return item("pointTable") != nullptr; }));
  QQuickItem* dialog = nullptr;
  // The lambda stores the item it finds, so the pointer is set once the wait succeeds. The object
  // that has openRoute is what the loader holds in its item property, not the loader itself.
  ASSERT_TRUE(waitUntil([&] { return (dialog = item("pointDialogLoader")) != nullptr; }));
  QObject* navigatorOwner = dialog->property("item").value<QObject*>();
  ASSERT_NE(navigatorOwner, nullptr);
  QVariant refused;
  // A QML function is called by name with QVariant arguments and a QVariant result, so the types
  // here must match exactly. An unknown route has to answer false and leave the table on screen.
  QMetaObject::invokeMethod(navigatorOwner, "openRoute", Q_RETURN_ARG(QVariant, refused),
                            Q_ARG(QVariant, "/other"), Q_ARG(QVariant, QVariant()));
  EXPECT_FALSE(refused.toBool());
  EXPECT_NE(item("pointTable"), nullptr) << "an unknown route opens nothing";
  QVariant result;
  // The same call with a known route must answer true, which also shows that the false above came
  // from the route and not from a call that failed to resolve.
  QMetaObject::invokeMethod(navigatorOwner, "openRoute", Q_RETURN_ARG(QVariant, result),
                            Q_ARG(QVariant, "/config"), Q_ARG(QVariant, QVariant()));
  EXPECT_TRUE(result.toBool());
  ASSERT_TRUE(pageShown("Orientation Configuration"));
  EXPECT_EQ(text("axisLabel0"), "X: North coordinate") << "no file: NEU";
  ASSERT_TRUE(tap("tab_BLH"));
  ASSERT_TRUE(waitUntil([&] { return text("axisLabel0") == "X: Latitude"; }));
  EXPECT_EQ(text("axisLabel1"), "Y: Longitude");
  EXPECT_EQ(text("axisLabel2"), "Z: Altitude(m)");
  ASSERT_TRUE(tap("tab_XYZ"));
  ASSERT_TRUE(waitUntil([&] { return text("axisLabel1") == "Y: Y"; }));
  // Just the search text is typed; the suggestion is then picked by index through the controller,
  // 0 being the single match.
  type("projectionField", "utm");
  ASSERT_TRUE(waitUntil(
      [&] { return controls->points()->suggestions() == QStringList{"WGS 84 / UTM zone 50N"}; }));
  controls->points()->pickSuggestion(0);
  screenshot("config");
  ASSERT_TRUE(tap("configSave"));
  ASSERT_TRUE(pageShown("Point List"));
  // The header holds the projection string, the name of the system and the axis order, separated
  // by tabs. With no points recorded there are no rows after it.
  EXPECT_EQ(fileText(),
            "+proj=utm +zone=50 +datum=WGS84 +units=m +no_defs\tWGS 84 / UTM zone 50N\tXYZ\n");
}

TEST_F(ControlPointScreensTest, theStaticCountDownSelectsFramesAndExits) {
  world->advance(300ms);
  ASSERT_TRUE(tap("staticButton"));
  ASSERT_TRUE(waitUntil([&] { return item("frameSelectButton") != nullptr; }));
  EXPECT_EQ(text("staticRemainSeconds"), "80");
  screenshot("static-80");
  // Three seconds off 80 leave 77. The frame selection that follows takes no time on the manual
  // clock, so one more second has to give 76; a restarted or paused count would show another
  // number.
  world->timers.advance(3s);
  ASSERT_TRUE(waitUntil([&] { return text("staticRemainSeconds") == "77"; }));
  ASSERT_TRUE(tap("frameSelectButton"));
  ASSERT_TRUE(waitUntil([&] { return world->requestsTo("/slam/record_point_with_name") == 1; }));
  // The frame selection uses the same request as adding a point and is told apart by its type
  // value.
  EXPECT_EQ(world->lastQuery("/slam/record_point_with_name", "type"), "2");
  ASSERT_TRUE(waitUntil([&] { return world->toasts.shown == QStringList{"Succeed!"}; }));
  world->timers.advance(1s);
  ASSERT_TRUE(waitUntil([&] { return text("staticRemainSeconds") == "76"; }))
      << "frame selection leaves the count running";
  ASSERT_TRUE(tap("exitButton"));
  ASSERT_TRUE(waitUntil([&] { return item("frameSelectButton") == nullptr; }));
  screenshot("static-exit");
  // A new showing counts from 80 again and ends itself at 0.
  ASSERT_TRUE(tap("staticButton"));
  ASSERT_TRUE(waitUntil([&] { return text("staticRemainSeconds") == "80"; }));
  // One advance covers the whole count, and the overlay has to close without a tap on the exit
  // button.
  world->timers.advance(80s);
  ASSERT_TRUE(waitUntil([&] { return item("frameSelectButton") == nullptr; }));
}

// Driven through the harness alone, with no scanner traffic: seconds of -1 show the initialising
// text, and 7 swaps it for the number, its unit and the caption. Each half also checks that the
// other state's text is gone.
TEST_F(ControlPointScreensTest, theStartCountDownShowsInitialisingThenSeconds) {
  harness.insert("startSeconds", -1);
  harness.insert("startShown", true);
  ASSERT_TRUE(waitUntil([&] { return item("initText") != nullptr; }));
  EXPECT_EQ(text("initText"), "Parameter Initializing…");
  EXPECT_EQ(item("remainSeconds"), nullptr);
  // The software renderer draws no vector animation: the still cube stands in its place.
  EXPECT_NE(item("initStill"), nullptr);
  screenshot("start-initialising");
  harness.insert("startSeconds", 7);
  ASSERT_TRUE(waitUntil([&] { return item("remainSeconds") != nullptr; }));
  EXPECT_EQ(text("remainSeconds"), "7");
  EXPECT_EQ(text("remainUnit"), "s");
  EXPECT_EQ(text("remainStill"), "The remaining time of still");
  EXPECT_EQ(item("initText"), nullptr);
  screenshot("start-7s");
}

// Changes nothing but the scanner options; the inherited SetUp() picks them up through the virtual
// call, so the same window runs over the other model.
class PellarScreensTest : public ControlPointScreensTest {
 protected:
  test::ControlPointWorld::Options scanner() const override {
    return {.model = emulator::ScannerModel::pellar,
            .serial = QStringLiteral("PELLAR220400089"),
            .firmware = 1464,
            .address = QHostAddress(QStringLiteral("127.0.0.1")),
            .webDav = {}};
  }
};

TEST_F(PellarScreensTest, theGcpModeButtonShowsTheModeAndItsAdds) {
  EXPECT_EQ(text("gcpModeButtonLabel"), "GCP Mode");
  // The mode is on from the start because SetUp() sets recordPointOpen on the scanner before the
  // job starts. While it is on the button carries the closing icon, and after the tap the plain
  // one.
  EXPECT_TRUE(item("gcpModeButton")->property("isSelected").toBool());
  EXPECT_TRUE(
      item("gcpModeButton")->property("source").toUrl().toString().endsWith("icon_gcp_close.png"));
  EXPECT_EQ(text("addGcpButtonLabel"), "Add GCP");
  EXPECT_EQ(text("addFeatureButtonLabel"), "Add Feature");
  EXPECT_EQ(item("staticButton"), nullptr) << "a pellar never shows Static";
  screenshot("controls-pellar-gcp-mode");
  ASSERT_TRUE(tap("gcpModeButton"));
  // The mode has to be seen off before the request count is read and the add button is expected to
  // go, since both follow from the answered request.
  ASSERT_TRUE(waitUntil([&] { return !controls->recordPointMode(); }, test::longWait));
  EXPECT_EQ(world->requestsTo("/slam/close_record_point"), 1);
  ASSERT_TRUE(waitUntil([&] { return item("addGcpButton") == nullptr; }));
  EXPECT_TRUE(
      item("gcpModeButton")->property("source").toUrl().toString().endsWith("icon_gcp.png"));
}

// The screens over a file service that holds the requests the test says, so that the point
// pages can go, or a newer load replace the file's helper, while one is out.
class HeldFileServiceScreensTest : public ControlPointScreensTest {
 protected:
  // Scripted in the constructor because SetUp() already runs the first load; replies queued in the
  // test body would come too late. They are used in order, so the 200 answers the first request
  // and the 404 the second.
  HeldFileServiceScreensTest() {
    // The first load: the server is there, the project has no file yet.
    peer.script(test::ScriptedHttpServer::reply(200));
    peer.script(test::ScriptedHttpServer::reply(404));
  }
  int fileServicePort() const override { return QUrl(peer.url()).port(); }

  // The edit page of the listed point "P0", its save out and held by the file service.
  void saveHeldOnTheEditPage() {
    // The assertions in this helper end the helper and not the test, which is why the callers wrap
    // it in ASSERT_NO_FATAL_FAILURE. The point is put straight into the scanner's list, and the
    // refresh brings it to the page.
    world->addListedPoint("P0");
    refresh();
    ASSERT_TRUE(tap("pointListButton"));
    ASSERT_TRUE(pageShown("Point List"));
    ASSERT_TRUE(waitUntil([&] { return text("cellName") == "P0"; }));
    ASSERT_TRUE(tap("pointRowTap"));
    ASSERT_TRUE(pageShown("Edit GCP"));
    // Queued before the tap, so that the save's first request is the one held. A count of 1 then
    // proves the save is really out and waiting.
    peer.scriptHeld();
    ASSERT_TRUE(tap("editSave"));
    ASSERT_TRUE(waitUntil([&] { return peer.heldCount() == 1; }));
    ASSERT_TRUE(waitUntil([&] { return !item("editSave")->isEnabled(); }))
        << "saving: the button waits";
  }
  [[nodiscard]] int requestsOf(const QByteArray& method) const {
    // Counts over everything recorded since the test began, so a check for something new has to
    // compare with an earlier count.
    return static_cast<int>(
        std::count_if(peer.requests().begin(), peer.requests().end(),
                      [&](const auto& request) { return request.method == method; }));
  }

  test::ScriptedHttpServer peer;
};

TEST_F(HeldFileServiceScreensTest, aNewerLoadDuringASaveEndsItAndThePageSavesAgain) {
  ASSERT_NO_FATAL_FAILURE(saveHeldOnTheEditPage());
  // The same pair of answers as the first load: the server is there, the file is not. They are
  // queued before the load starts.
  peer.script(test::ScriptedHttpServer::reply(200));
  peer.script(test::ScriptedHttpServer::reply(404));
  // The task is kept so that its end can be awaited further down. The failure toast has to come
  // while the old request is still held, which shows the save was ended by the new load and not by
  // an answer.
  QCoro::Task<> newerLoad = controls->points()->loadGcpData();
  ASSERT_TRUE(waitUntil([&] { return world->toasts.shown == QStringList{"Operation failed!"}; }))
      << "the save was never told its file went";
  ASSERT_TRUE(waitUntil([&] { return item("editSave") && item("editSave")->isEnabled(); }));
  EXPECT_TRUE(pageShown("Edit GCP")) << "the page stays for another try";
  EXPECT_EQ(requestsOf("PUT"), 0) << "nothing went into the replaced load's file";
  screenshot("edit-after-newer-load");

  // The newer load's file takes the next save.
  ASSERT_TRUE(waitUntil([&] { return newerLoad.isReady(); }, test::longWait));
  ASSERT_TRUE(controls->points()->hasLoaded());
  // The replies for the whole second save are queued before the tap. One of its requests is the
  // PUT that writes the file, which the count below confirms along with the absence of any from
  // the first save.
  for (int status : {200, 201, 201, 201}) peer.script(test::ScriptedHttpServer::reply(status));
  ASSERT_TRUE(tap("editSave"));
  ASSERT_TRUE(pageShown("Point List"));
  EXPECT_EQ(world->toasts.shown.last(), "Succeed!");
  EXPECT_EQ(requestsOf("PUT"), 1);
  // The held request of the replaced helper still ends on it.
  peer.answerHeld(test::ScriptedHttpServer::reply(200));
  const int made = requestsOf("MKCOL");
  EXPECT_TRUE(waitUntil([&] { return requestsOf("MKCOL") > made; }, test::longWait));
}

// Tears the screens and controls down with a save in flight. The old request may run on, but it
// must write no file and show no toast.
TEST_F(HeldFileServiceScreensTest, thePointPagesGoingDuringASaveLeaveNothingBehind) {
  ASSERT_NO_FATAL_FAILURE(saveHeldOnTheEditPage());
  // As the work page closes its working view: the screens go, the controls a turn later.
  view.setSource({});
  controls->dispose();
  // Ownership leaves the world first, so the hub's callback finds a null pointer and skips the
  // controls, and the world's destructor does not delete them a second time.
  world->controls.release()->deleteLater();
  controls = nullptr;
  // Delivers the pending deletion right now, so the controls are certainly gone before the held
  // request is answered.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  // The held request goes on through the helper it started with, then ends unanswered.
  peer.answerHeld(test::ScriptedHttpServer::reply(200));
  const int made = requestsOf("MKCOL");
  EXPECT_TRUE(waitUntil([&] { return requestsOf("MKCOL") > made; }, test::longWait));
  EXPECT_EQ(requestsOf("PUT"), 0);
  // A condition that is never true turns this into 200 ms of running event loop, time for a late
  // toast to appear before the list is checked.
  test::waitUntil([] { return false; }, std::chrono::milliseconds(200));
  EXPECT_TRUE(world->toasts.shown.isEmpty()) << world->toasts.shown.join(", ").toStdString();
}

}  // namespace
}  // namespace veyrun
