// The project screens on their real QML files, offscreen in the phone (375 x 667) and tablet
// (1194 x 834) window sizes, over the real page composition and the fixture's emulator, Apache
// and store; taps, long presses, typing, swipes and the back key as a person makes them.
// Screenshots go to test-artifacts/projects-*.png.
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>

#include "BuildPath.h"
#include "generated/l10n/MessageSeam.h"
#include "route/ControllerRegistry.h"
#include "route/PageLifecycle.h"
#include "support/QuickWaits.h"
#include "support/ReadingDirection.h"
#include "ui/projectDetail/ProjectFileListController.h"
#include "ui/projectList/ProjectListController.h"
#include "ui/projectList/ProjectOperations.h"
#include "ui/projectList/ProjectPages.h"
#include "ui/projectList/ProjectScreenFixture.h"
#include "widgets/AppStyles.h"
#include "widgets/BackGuard.h"
#include "widgets/ControlFactory.h"
#include "widgets/ControlTexts.h"
#include "widgets/UiDimens.h"
#include "widgets/UrlOpener.h"
#include "widgets/dialog/QtTimerSource.h"

namespace veyrun {
namespace {

using std::chrono::milliseconds;
using test::Fixture;

// The three records that SetUp stores. yardId has no name stored with it, so its last part
// matters: a1b2c3d4e5f6 loses its first six characters and the card shows d4e5f6.
const QString hallId = "1a1a1a1a-1111-2222-3333-0000000000aa";
const QString yardId = "2b2b2b2b-1111-2222-3333-a1b2c3d4e5f6";
const QString roofId = "3c3c3c3c-1111-2222-3333-0000000000cc";

// Launches nothing and reports failure, so a link followed in a test stays inside the process.
struct NoOpener final : UrlOpener {
  bool open(const QUrl&) override { return false; }
};

struct WindowSize {
  const char* name;
  int width;
  int height;
};
// The widths lie on either side of 550, where the detail page changes its layout: 375 puts the
// files below the basic box, 1194 beside it.
const WindowSize sizes[] = {{"phone", 375, 667}, {"tablet", 1194, 834}};

// Resolves a page against the source tree, so the tests load the QML as it stands there and not a
// copy built into resources.
QUrl pageFile(const char* path) {
  return QUrl::fromLocalFile(QDir(QString::fromUtf8(VEYRUN_SOURCE_DIR)).filePath(path));
}

// A test calls show first, then open or openList, then acts through tap, type, swipe and the other
// helpers, which look items up by objectName below root. Two clocks run side by side: the
// controllers' timers move only when a test advances them, while QML animations and input run in
// real time and need waitUntil.
class ProjectScreensTest : public test::ProjectScreenFixture {
 protected:
  // The records differ on purpose. Hall has a size, a folder and no upload; yard has no name and
  // comes from another scanner; roof has a time that cannot be read. Uploaded or not, they give
  // tab counts of 3, 2 and 1, so a changed record here shifts numbers in several tests.
  void SetUp() override {
    test::ProjectScreenFixture::SetUp();
    l10n::installMessageSeam({}, {});
    put({Fixture(hallId, QString("hall"), "SN_200", serialText(), "2024-05-01 02:00:00")
             .sized(1536),
         Fixture(yardId, std::nullopt, "SN_201", test::otherSn, "2024-05-02 00:00:00").uploaded(),
         Fixture(roofId, QString("roof"), "SN_202", serialText(), "bad time").uploaded()});
    // The delete test checks that this folder is gone from the disk once hall is deleted from the
    // scanner too.
    putFolder("SN_200", "hall", hallId);
    makeCurrent();
    ProjectPages::registerPages();
  }
  // Takes things down from the screen inwards: the page closes, then the view, the page
  // composition and the registry go, and last the base fixture with the store and connection they
  // use.
  void TearDown() override {
    if (root) QMetaObject::invokeMethod(root, "close");
    // Objects given to deleteLater are otherwise destroyed only by a running event loop. Flushing
    // them here lets them go while the view, pages and store still exist.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    view.reset();
    pages.reset();
    registry.clear();
    test::ProjectScreenFixture::TearDown();
  }

  // Builds a fresh window at the given size. It can be called again in one test: the assignment
  // destroys the former view, and with it each item pointer taken from it.
  void show(const WindowSize& size) {
    // Set before the QML loads, so its first layout is already worked out for this window size.
    dimens.setWindowSize(size.width, size.height);
    view = std::make_unique<QQuickView>();
    QQmlContext& context = *view->rootContext();
    // The context must be filled before setSource, because bindings look their names up while the
    // file is being loaded.
    provideAll(*context.engine(), *pages, dimens, styles, texts, controls, navigator, toastService);
    // The root item follows the window, so the size given by the test is also the size the page is
    // laid out in.
    view->setResizeMode(QQuickView::SizeRootObjectToView);
    view->resize(size.width, size.height);
    view->setSource(QUrl::fromLocalFile(QDir(QString::fromUtf8(VEYRUN_PROJECT_SCREENS_QML_DIR))
                                            .filePath("ProjectScreenWindow.qml")));
    ASSERT_EQ(view->status(), QQuickView::Ready)
        << view->errors().value(0).toString().toStdString();
    // Borrowed from the view, which owns it; it has to be fetched again after each new view.
    root = view->rootObject();
    view->show();
    // Mouse events and window grabs need a window that is really exposed, which happens some time
    // after show.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
  }
  // Calls the window's own QML function open with the page's URL and its starting properties, and
  // gets the created item back. The check is an EXPECT because an ASSERT cannot be used in a
  // function that returns a value.
  QQuickItem* open(const char* file, const QVariantMap& properties = {}) {
    QVariant page;
    QMetaObject::invokeMethod(root, "open", Q_RETURN_ARG(QVariant, page),
                              Q_ARG(QVariant, pageFile(file)), Q_ARG(QVariant, properties));
    auto* item = page.value<QQuickItem*>();
    EXPECT_NE(item, nullptr) << file;
    // Key presses go to the item with active focus; without this the Escape key would not reach
    // the page.
    if (item) item->forceActiveFocus();
    return item;
  }
  // The list page with its first refresh done.
  QQuickItem* openList() {
    // The window's open only loads a QML file, so the route is pushed separately. This is why the
    // navigator counts two routes while the list is showing.
    navigator.pushNamed("/projectList");
    QQuickItem* page = open("ui/projectList/ProjectList.qml");
    // Advancing by zero fires the timers that are already due without moving the clock.
    timers.advance(milliseconds(0));
    // The controller comes into being with the loaded page, so the wait covers both its existence
    // and the start of its first refresh.
    EXPECT_TRUE(test::waitUntil([&] { return list() && list()->isLoading(); }));
    // The page's "visible" notice asks for a second refresh a second after the first.
    timers.advance(ProjectListController::hold);
    // The first hold has run out, yet the page is still loading because the second refresh has
    // begun its own hold; the next advance ends that one.
    EXPECT_TRUE(list()->isLoading());
    timers.advance(ProjectListController::hold);
    EXPECT_FALSE(list()->isLoading());
    // The log keeps growing through a test, so the expected count does too: 2 lines after the
    // first openList, 4 after the second, as in a test that runs through both window sizes.
    EXPECT_EQ(appLogCount("ProjectList::getProjectList 结束更新列表"), ++refreshes * 2);
    return page;
  }
  // Walks from the root to the loader, to the page in it and to that page's view property, giving
  // null as soon as one step is missing. That makes it fit for polling while a page loads, and it
  // follows the page now shown instead of keeping an old pointer.
  [[nodiscard]] ProjectListController* list() const {
    QQuickItem* page = root ? root->findChild<QQuickItem*>("pageLoader") : nullptr;
    QQuickItem* shown = page ? page->property("item").value<QQuickItem*>() : nullptr;
    return shown ? qobject_cast<ProjectListController*>(shown->property("view").value<QObject*>())
                 : nullptr;
  }
  [[nodiscard]] QQuickItem* item(const QString& name) const { return find(root, name); }
  // A missing item gives a text naming it, so a failed comparison tells which item was not there
  // instead of showing an empty string.
  [[nodiscard]] QString text(const QString& name) const {
    QQuickItem* found = item(name);
    return found ? found->property("text").toString() : QString("<none: " + name + ">");
  }
  // Searches the visual tree depth first and returns the first visible match. Hidden items count
  // as absent, so a null result means "not on screen". Names repeat between pages and cards; where
  // one certain card is meant, the search has to start from its page or card.
  static QQuickItem* find(QQuickItem* from, const QString& name) {
    if (!from) return nullptr;
    if (from->objectName() == name && from->isVisible()) return from;
    for (QQuickItem* child : from->childItems()) {
      if (QQuickItem* found = find(child, name)) return found;
    }
    return nullptr;
  }
  // Mouse events take window coordinates, so the item's own middle is mapped to the scene first.
  [[nodiscard]] QPoint centre(QQuickItem* target) const {
    return target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint();
  }
  // Clicks a point and not the item itself, so whatever lies on top there receives the click, as
  // with a finger.
  void tap(const QString& name) {
    QQuickItem* target = item(name);
    ASSERT_NE(target, nullptr) << name.toStdString();
    QTest::mouseClick(view.get(), Qt::LeftButton, {}, centre(target));
  }
  void longPress(const QString& name) {
    QQuickItem* target = item(name);
    ASSERT_NE(target, nullptr) << name.toStdString();
    ASSERT_TRUE(test::longPress(*view, *target)) << name.toStdString();
  }
  // The name belongs to the whole field; the part that takes keys is the inputFieldText inside it.
  // What is typed is added to the text already there.
  void type(const QString& field, const QString& text) {
    QQuickItem* input = find(item(field), "inputFieldText");
    ASSERT_NE(input, nullptr) << field.toStdString();
    input->forceActiveFocus();
    typeText(text);
  }
  // Sends one key click for each character, converted to Latin-1; characters outside that set
  // would arrive as zero.
  void typeText(const QString& text) {
    for (const QChar c : text) QTest::keyClick(view.get(), c.toLatin1());
  }
  void swipeLeft() { swipe(-1); }
  // Two thirds of the pager's width, leftwards (-1) or rightwards (1).
  void swipe(int way) {
    QQuickItem* pager = item("projectPager");
    ASSERT_NE(pager, nullptr);
    // Starts a third of the width away from the centre, on the side opposite to the movement. A
    // pager 1200 wide with way -1 is pressed at 1000 and released at 200.
    const QPoint from = centre(pager) - way * QPoint(int(pager->width() / 3), 0);
    QTest::mousePress(view.get(), Qt::LeftButton, {}, from);
    for (int step = 1; step <= 10; ++step) {
      // Ten moves of a fifteenth of the width each, 10 ms apart, add up to the two thirds. The
      // small steps make it a drag that the pager can follow, not a single jump.
      QTest::mouseMove(view.get(), from + way * QPoint(int(pager->width() / 15) * step, 0), 10);
    }
    QTest::mouseRelease(view.get(), Qt::LeftButton, {},
                        from + way * QPoint(int(pager->width() * 2 / 3), 0), 10);
  }
  void screenshot(const QString& name) {
    const QString folder = QString::fromUtf8(VEYRUN_TEST_ARTIFACTS_DIR);
    // Creates the folder where it is missing and does no harm where it exists.
    QDir().mkpath(folder);
    EXPECT_TRUE(view->grabWindow().save(QDir(folder).filePath("projects-" + name + ".png")))
        << name.toStdString();
  }

  // The order of these members matters: styles is built from dimens, controls from the guards and
  // the opener, pages from the registry and the lifecycle. C++ builds members in the order
  // declared and destroys them in reverse.
  UiDimens dimens;
  AppStyles styles{dimens};
  ControlTexts texts;
  BackGuard guard{timers};
  BackGuard slamGuard{timers};
  NoOpener opener;
  ControlFactory controls{ControlFactory::Services{.pageHeaderGuard = guard,
                                                   .slamSettingGuard = slamGuard,
                                                   .navigator = navigator,
                                                   .toasts = toastService,
                                                   .opener = opener}};
  ControllerRegistry registry;
  PageLifecycle lifecycle{navigator, timers};
  // The functions fetch deps and store when the pages ask for them and not at construction, which
  // is before SetUp has run.
  std::unique_ptr<ProjectPages> pages = std::make_unique<ProjectPages>(
      [this](QObject*) { return deps(); }, registry, &lifecycle, [this] { return store; },
      [this](QObject* page, const Project& project) -> ProjectFileListController* {
        auto* section = new ProjectFileListController(
            project,
            ProjectFileListDeps{.connection = connection,
                                .toasts = toastService,
                                .store = [this] { return store; },
                                .shownTreeIndication = milliseconds(300)},
            page);
        // The section is initialised before it is handed to the page, so the page receives it
        // ready for use. Its store is again read through a function at the time of the call.
        section->onInit();
        return section;
      });
  std::unique_ptr<QQuickView> view;
  QQuickItem* root = nullptr;
  // How many times openList has run in this test; each run stands for two refreshes in the log.
  int refreshes = 0;
};

TEST_F(ProjectScreensTest, theListShowsCountedTabsAndCardsInBothSizes) {
  for (const WindowSize& size : sizes) {
    show(size);
    openList();
    ASSERT_NE(list(), nullptr);
    EXPECT_EQ(text("projectListTitle"), "My Projects");
    EXPECT_EQ(item("projectSearchButton")->property("toolTip").toString(), "Search Project");
    EXPECT_EQ(item("projectSyncButton")->property("toolTip").toString(), "Sync Projects");
    // The first tab counts the three records, the second the uploaded yard and roof, the third
    // only hall.
    EXPECT_EQ(find(item("projectTab0"), "tabCount")->property("text").toString(), "3");
    EXPECT_EQ(find(item("projectTab1"), "tabCount")->property("text").toString(), "2");
    EXPECT_EQ(find(item("projectTab2"), "tabCount")->property("text").toString(), "1");
    EXPECT_EQ(find(item("projectTab2"), "tabLabel")->property("text").toString(), "Local Projects");
    // Each pager page has its own projectCard0, so the search starts from the first page.
    QQuickItem* first = find(item("projectPage0"), "projectCard0");
    ASSERT_NE(first, nullptr) << size.name;
    // Yard comes first as the newest record with a readable time, and shows the short form of its
    // id for want of a name.
    EXPECT_EQ(find(first, "projectCardTitle")->property("text").toString(), "d4e5f6");
    // The card shows the stored time eight hours later: 00:00:00 becomes 08:00:00, and hall's
    // 02:00:00 becomes 10:00:00.
    EXPECT_EQ(find(first, "projectCardTime")->property("text").toString(), "2024-05-02 08:00:00");
    EXPECT_EQ(find(first, "projectCardSize")->property("text").toString(), "Size: 0 B");
    QQuickItem* second = find(item("projectPage0"), "projectCard1");
    EXPECT_EQ(find(second, "projectCardTime")->property("text").toString(), "2024-05-01 10:00:00");
    // Hall's 1536 bytes divided by 1024 give 1.50. Yard was stored without a size and reads 0 B.
    EXPECT_EQ(find(second, "projectCardSize")->property("text").toString(), "Size: 1.50 KB");
    EXPECT_EQ(find(second, "projectCardSn")->property("text").toString(), serialText());
    EXPECT_FALSE(item("projectLoginTip"));
    screenshot(QString("list-") + size.name);
    // Closes this page before the next pass of the loop puts a new view in its place.
    QMetaObject::invokeMethod(root, "close");
  }
}

TEST_F(ProjectScreensTest, aLongPressSelectsTheBarCountsAndEscapeEndsTheMode) {
  show(sizes[0]);
  openList();
  // The press starts the mode but does not tick the card under it, so the count begins at 0.
  longPress("projectCard1");
  ASSERT_TRUE(test::waitUntil([&] { return list()->isSelecting(); }));
  EXPECT_EQ(bottomBar, std::vector<bool>{false});
  // The pager stops taking swipes while cards are being selected.
  EXPECT_FALSE(item("projectPager")->property("interactive").toBool());
  EXPECT_EQ(text("selectCancel"), "Cancel");
  EXPECT_EQ(text("selectCount"), "0 selected");
  EXPECT_LT(item("selectDelete")->opacity(), 1.0) << "grey until something is selected";
  tap("selectAll");
  EXPECT_EQ(text("selectCount"), "3 selected");
  // In this mode a tap toggles a card instead of opening it: of the 3 selected, 2 remain, and card
  // 1 keeps its tick.
  tap("projectCard0");
  EXPECT_EQ(text("selectCount"), "2 selected");
  EXPECT_EQ(item("selectDelete")->opacity(), 1.0);
  EXPECT_TRUE(find(item("projectCard1"), "projectCardCheck")->isVisible());
  screenshot("multi-select");
  // The first Escape is spent on ending the mode. The second finds no mode to end and must leave
  // the two routes alone as well.
  QTest::keyClick(view.get(), Qt::Key_Escape);
  EXPECT_FALSE(list()->isSelecting());
  EXPECT_EQ(navigator.routes().size(), 2u) << "the back key never closes the screen";
  QTest::keyClick(view.get(), Qt::Key_Escape);
  EXPECT_EQ(navigator.routes().size(), 2u);
}

TEST_F(ProjectScreensTest, aTabTapAndASwipeMoveTheTabsAndPager) {
  show(sizes[1]);
  openList();
  tap("projectTab2");
  EXPECT_EQ(list()->tabIndex(), 2);
  // Fires the zero-delay timer that a tab tap leaves behind; the pager's movement then runs in
  // real time, hence the wait below.
  timers.advance(milliseconds(0));
  QQuickItem* pager = item("projectPager");
  // Page 2 begins at two pager widths, so at 1194 wide contentX must reach 2387. The one pixel
  // allows for rounding.
  ASSERT_TRUE(test::waitUntil(
      [&] { return pager->property("contentX").toDouble() >= 2 * pager->width() - 1; }));
  // The controller times the animation on the test's clock, so its end has to be brought about by
  // hand even though the pager has already arrived.
  timers.advance(ProjectListController::pagerAnimation);
  EXPECT_EQ(list()->currentIndex(), 2);
  EXPECT_EQ(list()->tabIndex(), 2) << "no jump through the pages passed";
  list()->tapTab(0);
  timers.advance(milliseconds(0));
  ASSERT_TRUE(test::waitUntil([&] { return pager->property("contentX").toDouble() <= 1; }));
  timers.advance(ProjectListController::pagerAnimation);
  EXPECT_EQ(list()->currentIndex(), 0);
  // A swipe needs no tab tap: the pager's own movement must carry both the tab and the current
  // index to 1.
  swipeLeft();
  ASSERT_TRUE(test::waitUntil([&] { return list()->tabIndex() == 1; }))
      << pager->property("contentX").toDouble();
  EXPECT_EQ(list()->currentIndex(), 1);
}

// Arabic mirrors the project pages: the title and the first tab at the right, a card's picture
// at its right edge; a tab tap brings its page, which lies leftwards, and a swipe to the right
// the next one; the detail page's back at the right, pointing right. English turns it back at
// once.
TEST_F(ProjectScreensTest, arabicMirrorsTheListAndTheDetailAndEnglishTurnsThemBackAtOnce) {
  test::AppLanguage language;
  // Chosen before show, so the page is built mirrored from the start; the second half of the test
  // covers the change on an open page.
  ASSERT_TRUE(language.use("ar"));
  show(sizes[1]);
  openList();
  ASSERT_TRUE(test::waitUntil(
      [&] { return test::across(*item("projectTab0")) > test::across(*item("projectTab2")); }));
  EXPECT_GT(test::across(*item("projectListTitle")), 0.5);
  // Only checks that the title is no longer English, which leaves the translators free to reword
  // it.
  EXPECT_NE(text("projectListTitle"), "My Projects");
  QQuickItem* card = find(item("projectPage0"), "projectCard0");
  ASSERT_NE(card, nullptr);
  EXPECT_GT(test::across(*find(card, "projectCardPicture")),
            test::across(*find(card, "projectCardTitle")));
  EXPECT_EQ(find(card, "projectCardTitle")->property("text").toString(), "d4e5f6");
  screenshot("list-tablet-ar");

  QQuickItem* pager = item("projectPager");
  // Measures where the page lies within the pager instead of reading contentX, since the mirrored
  // pager lays its pages out leftwards. A page is in view when its left edge is less than a pixel
  // from the pager's.
  const auto inView = [&](const char* page) {
    QQuickItem* shown = find(pager, page);
    return shown && std::abs(shown->mapToItem(pager, QPointF(0, 0)).x()) < 1;
  };
  tap("projectTab2");
  timers.advance(milliseconds(0));
  ASSERT_TRUE(test::waitUntil([&] { return inView("projectPage2"); }));
  timers.advance(ProjectListController::pagerAnimation);
  EXPECT_EQ(list()->currentIndex(), 2);
  EXPECT_EQ(list()->tabIndex(), 2) << "no jump through the pages passed";
  list()->tapTab(0);
  timers.advance(milliseconds(0));
  ASSERT_TRUE(test::waitUntil([&] { return inView("projectPage0"); }));
  timers.advance(ProjectListController::pagerAnimation);
  swipe(1);
  ASSERT_TRUE(test::waitUntil([&] { return list()->tabIndex() == 1; }))
      << pager->property("contentX").toDouble();
  EXPECT_EQ(list()->currentIndex(), 1);
  QMetaObject::invokeMethod(root, "close");

  show(sizes[1]);
  open("ui/projectDetail/ProjectDetail.qml", {{"projectId", yardId}});
  QQuickItem* back = item("pageHeaderBack");
  ASSERT_NE(back, nullptr);
  ASSERT_TRUE(test::waitUntil([&] { return test::across(*back) > 0.5; }));
  // The box's heading across the box, so its Arabic text stands at the right.
  EXPECT_EQ(item("detailBasicTitle")->property("effectiveHorizontalAlignment").toInt(),
            Qt::AlignRight);
  screenshot("detail-tablet-ar");
  // Kept from before the language change, to be compared with the arrow drawn after it.
  const QImage arabicArrow = test::shownOf(*back);
  // The page stays open and back is still the same item, so the checks below prove that the layout
  // turns without a reload.
  ASSERT_TRUE(language.use("en"));
  EXPECT_TRUE(test::waitUntil([&] { return test::across(*back) < 0.5; }));
  EXPECT_TRUE(test::isMirrorImage(test::shownOf(*back), arabicArrow));
  EXPECT_EQ(text("detailBasicTitle"), "Basic");
  EXPECT_EQ(item("detailBasicTitle")->property("effectiveHorizontalAlignment").toInt(),
            Qt::AlignLeft);
}

TEST_F(ProjectScreensTest, anEmptyAccountAndASignedOutUserSeeNoneAvailableAndTheSignInHint) {
  // Both changes come before the page is opened. The missing token brings the sign-in hint, and
  // the new user owns none of the three records, so the tabs count 0.
  test::await(Global::instance().setToken(std::nullopt));
  User stranger;
  stranger.id = "9";
  stranger.phone = "13900000000";
  Global::instance().setUser(stranger);
  show(sizes[0]);
  openList();
  for (const char* tab : {"projectTab0", "projectTab1", "projectTab2"}) {
    EXPECT_EQ(find(item(tab), "tabCount")->property("text").toString(), "0");
  }
  EXPECT_EQ(text("projectListEmptyText"), "None Available");
  EXPECT_EQ(text("loginTipText"), "Please sign in VEYRUN");
  screenshot("list-empty");
  tap("projectLoginTip");
  EXPECT_EQ(navigator.routes().back().name, "/login");
}

TEST_F(ProjectScreensTest, theSearchDialogAndPageFindAsTyped) {
  show(sizes[0]);
  openList();
  tap("projectSearchButton");
  ASSERT_NE(item("searchTitle"), nullptr);
  EXPECT_EQ(text("searchTitle"), "Search Project");
  EXPECT_EQ(text("searchLine"), "enter sortie number/ project name / project id");
  // An empty keyword gives an error and leaves the dialog open, so that the next lines can type
  // into the same field.
  tap("searchConfirm");
  EXPECT_EQ(text("searchError"), "The keyword can't be empty'");
  // Capital letters find the name roof, so the search ignores case; hall and the unnamed yard do
  // not match.
  type("searchField", "OO");
  tap("searchConfirm");
  ASSERT_EQ(navigator.routes().back().name, "/searchProject");
  // The navigator here only records the route. The page is opened by hand with the argument the
  // dialog pushed, which joins the two halves of the search.
  open("ui/projectList/ProjectSearchPage.qml",
       {{"routeArgument", navigator.routes().back().argument}});
  EXPECT_EQ(text("searchHeading"), "Keyword:OO, 1 results");
  QQuickItem* card = find(item("searchCards"), "projectCard0");
  ASSERT_NE(card, nullptr);
  EXPECT_EQ(find(card, "projectCardTitle")->property("text").toString(), "roof");
  screenshot("search");
  longPress("projectCard0");
  EXPECT_FALSE(select.isSelecting()) << "no multi-select on the search page";
}

TEST_F(ProjectScreensTest, theDetailPageShowsTheBasicRowsInBothSizes) {
  for (const WindowSize& size : sizes) {
    show(size);
    open("ui/projectDetail/ProjectDetail.qml", {{"projectId", yardId}});
    EXPECT_EQ(text("detailTitle"), yardId);
    EXPECT_EQ(text("detailBasicTitle"), "Basic");
    const char* const labels[] = {"Device SN", "Project ID", "Sortie", "Time"};
    for (int row = 0; row < 4; ++row) {
      EXPECT_EQ(item(QString("detailRow%1").arg(row))->property("label").toString(), labels[row]);
    }
    // The detail page shows the time as it is stored, unlike the card, which shows 08:00:00 for
    // the same record.
    EXPECT_EQ(item("detailRow3")->property("value").toString(), "2024-05-02 00:00:00");
    EXPECT_NE(item(size.width < 550 ? "detailFilesBelow" : "detailFilesBeside"), nullptr);
    EXPECT_EQ(text("fileListTitle"), "Files");
    screenshot(QString("detail-") + size.name);
    QMetaObject::invokeMethod(root, "close");
  }
  show(sizes[0]);
  // No record has this id, so the title and the values fall back to a dash.
  open("ui/projectDetail/ProjectDetail.qml", {{"projectId", "nobody"}});
  EXPECT_EQ(text("detailTitle"), "-");
  EXPECT_EQ(item("fileListTitle"), nullptr) << "no file list without a record";
  EXPECT_EQ(item("detailRow0")->property("value").toString(), "-");
}

TEST_F(ProjectScreensTest, theDeleteAndRenameDialogsOnTheirScreens) {
  show(sizes[1]);
  openList();
  // Another scanner's card: no rename, a toast.
  tap("projectCardModify");
  EXPECT_EQ(toastService.toastText(), "Please connect to SLAM's Wi-Fi");
  QQuickItem* hall = find(item("projectPage0"), "projectCard1");
  ASSERT_NE(hall, nullptr);
  // Searches inside hall's card, because a plain tap would hit the first card's delete button.
  QTest::mouseClick(view.get(), Qt::LeftButton, {}, centre(find(hall, "projectCardDelete")));
  ASSERT_TRUE(test::waitUntil([&] { return item("deleteTitle") != nullptr; }));
  EXPECT_EQ(text("deleteTitle"), "Delete");
  EXPECT_EQ(text("deleteText"),
            "Project record hall will be removed from VEYRUN, continue the operation?");
  ASSERT_NE(item("deleteFromScanner"), nullptr);
  tap("deleteFromScanner");
  EXPECT_TRUE(list()->operations().deleteDialog()->fromScanner());
  EXPECT_TRUE(item("deleteFromScannerText")->property("font").value<QFont>().bold());
  screenshot("delete-dialog-scanner");
  tap("deleteConfirm");
  // The row stays in the store, marked as deleted, while the folder on the scanner goes. The work
  // ends at its own pace, hence the long wait.
  ASSERT_TRUE(test::waitUntil([&] { return column(hallId, "isDeleted") == "1"; }, test::longWait));
  EXPECT_FALSE(onDisk("SN_200/hall"));
  ASSERT_TRUE(test::waitUntil([&] { return item("deleteTitle") == nullptr; }));
  // The completion's refresh holds the busy overlay for a second.
  timers.advance(ProjectListController::hold);
  EXPECT_EQ(list()->tabCounts()[0], "2");

  // Without a current scanner the box is gone.
  device.reset();
  // With hall gone, roof has moved up to index 1.
  QQuickItem* roof = find(item("projectPage0"), "projectCard1");
  ASSERT_NE(roof, nullptr);
  QTest::mouseClick(view.get(), Qt::LeftButton, {}, centre(find(roof, "projectCardDelete")));
  ASSERT_TRUE(test::waitUntil([&] { return item("deleteTitle") != nullptr; }));
  EXPECT_EQ(item("deleteFromScanner"), nullptr);
  screenshot("delete-dialog");
  // A tap outside the box.
  QTest::mouseClick(view.get(), Qt::LeftButton, {}, QPoint(4, 4));
  EXPECT_TRUE(test::waitUntil([&] { return item("deleteTitle") == nullptr; }));

  // The rename dialog of the current scanner's card.
  makeCurrent();
  // The cards take up the newly current scanner on a refresh, and advancing by hold ends the busy
  // overlay that would cover them.
  list()->refresh();
  timers.advance(ProjectListController::hold);
  QQuickItem* lit = find(item("projectPage0"), "projectCard1");
  QTest::mouseClick(view.get(), Qt::LeftButton, {}, centre(find(lit, "projectCardModify")));
  ASSERT_TRUE(test::waitUntil([&] { return item("renameTitle") != nullptr; }));
  EXPECT_EQ(text("renameTitle"), "Modify Project Name");
  screenshot("rename-dialog");
  QQuickItem* input = find(item("renameField"), "inputFieldText");
  ASSERT_NE(input, nullptr);
  EXPECT_EQ(input->property("maximumLength").toInt(), 100);
  input->forceActiveFocus();
  // Empties the field first, so that only the spaces are left. A name of blanks alone must count
  // as empty.
  input->setProperty("text", "");
  typeText("   ");
  tap("renameConfirm");
  EXPECT_EQ(text("renameError"), "Project name can't be empty");
  tap("renameCancel");
  EXPECT_TRUE(test::waitUntil([&] { return item("renameTitle") == nullptr; }));
}

}  // namespace
}  // namespace veyrun

namespace veyrun {
namespace {

// The run's composition of the project pages: both named pages on the route table, the QML
// singleton, and the life-cycle notices the list listens to.
TEST(ProjectPagesCompositionTest, theRunsCompositionRegistersBothPagesForTheNavigator) {
  // The route table is shared by the whole process, so it is cleared before and after, lest pages
  // registered by one test turn up in another.
  Routes::clearRegistrations();
  Routes::registerPage("/", {QUrl("qrc:/home.qml"), {}});
  QtTimerSource timers;
  Navigator navigator;
  navigator.pushNamed("/");
  QQmlEngine engine;
  ProjectPages& composed = ProjectPages::compose(navigator, *engine.rootContext(), timers);
  // The engine must hand out the very object that compose returned, not a second one.
  EXPECT_EQ(ProjectPages::provided(engine), &composed);
  ASSERT_NE(PageLifecycle::installed(), nullptr);
  ASSERT_TRUE(navigator.pushNamed("/projectList"));
  EXPECT_EQ(navigator.routes().back().page.page, QUrl("qrc:/ui/projectList/ProjectList.qml"));
  // The argument has to travel with the route, since the search page takes its keyword from it.
  ASSERT_TRUE(navigator.pushNamed("/searchProject", QVariantMap{{"keyword", "abc"}}));
  EXPECT_EQ(navigator.routes().back().page.page, QUrl("qrc:/ui/projectList/ProjectSearchPage.qml"));
  EXPECT_EQ(navigator.routes().back().argument.toMap().value("keyword"), "abc");
  Routes::clearRegistrations();
}

}  // namespace
}  // namespace veyrun
