/*
 * Runs the project list's controller, with its dialogs and the search and detail pages, over a
 * real store, an emulated scanner and timers that the test moves by hand. Records put into the
 * store reach the three tabs through a refresh, and the tests read them back as ids, counts or
 * model roles. Network answers arrive through the event loop, while holds and delayed steps pass
 * only with timers.advance, so a test alternates between waiting and advancing. A scanner the
 * first refresh should see is set with makeCurrent before open. The selection, the toasts and the
 * navigator are shared with the fixture, which is how their effects are checked.
 */
#include "ui/projectList/ProjectListController.h"

#include <QSignalSpy>
#include <QTcpServer>

#include "generated/l10n/MessageSeam.h"
#include "support/HeldPeer.h"
#include "support/TakenAnswers.h"
#include "ui/projectDetail/ProjectDetail.h"
#include "ui/projectList/DownloadProgressDialog.h"
#include "ui/projectList/ProjectListList.h"
#include "ui/projectList/ProjectOperations.h"
#include "ui/projectList/ProjectScreenFixture.h"
#include "ui/projectList/ProjectSearchDialog.h"
#include "ui/projectList/ProjectSearchPage.h"
#include "ui/projectList/SyncProgressDialog.h"
#include "utils/Detached.h"

namespace veyrun {
namespace {

using std::chrono::milliseconds;
using test::Fixture;

const QString alphaId = "aaaaaaaa-1111-2222-3333-000000000001";
// The record without a name: its last six characters, d4e5f6, become the card's title, and the
// letters in a1b2c3 let the search test ask for them in capitals.
const QString noNameId = "bbbbbbbb-1111-2222-3333-a1b2c3d4e5f6";
const QString abcId = "cccccccc-1111-2222-3333-000000000003";
const QString cloudId = "dddddddd-1111-2222-3333-000000000004";
const QString goneId = "eeeeeeee-1111-2222-3333-000000000005";
const QString othersId = "ffffffff-1111-2222-3333-000000000006";

// Keeps the order of the records, so comparing the result checks the sorting as well as the
// content.
QStringList idsOf(const std::vector<Project>& projects) {
  QStringList ids;
  for (const Project& project : projects) ids << project.projectId();
  return ids;
}

class ProjectListControllerTest : public test::ProjectScreenFixture {
 protected:
  // Two accounts, deleted and uploaded records, two scanners and a time that does not parse.
  [[nodiscard]] static std::vector<Fixture> fixtureRecords() {
    // For the account and its connected scanner, alpha is the only record not uploaded, and alpha
    // and xABCx carry the scanner's serial number. The deleted record and the other account's both
    // have "xabc" in their names, so a search for "abc" that missed either filter would return
    // them.
    return {
        Fixture(alphaId, QString("alpha"), "SN_001", serialText(), "2024-05-01 02:00:00")
            .sized(1536),
        Fixture(noNameId, std::nullopt, "SN_002", test::otherSn, "2024-05-02 00:00:00").uploaded(),
        Fixture(abcId, QString("xABCx"), "SN_003", serialText(), "not a time").uploaded(),
        Fixture(cloudId, QString("cloud"), "ABC_1", test::otherSn, "2024-04-01 00:00:00")
            .uploaded(),
        Fixture(goneId, QString("gone xabc"), "SN_001", serialText(), "2024-05-03 00:00:00")
            .deleted(),
        Fixture(othersId, QString("xabc of another"), "SN_001", serialText(), "2024-05-04 00:00:00")
            .of(test::otherPhone),
    };
  }

  // The base comes first, because put needs the store it sets up; the records are in place before
  // a test opens the screen.
  void SetUp() override {
    test::ProjectScreenFixture::SetUp();
    l10n::installMessageSeam({}, {});
    put(fixtureRecords());
  }
  void TearDown() override {
    // The screen holds references to the fixture's services, so it goes before the base takes them
    // down.
    screen.reset();
    test::ProjectScreenFixture::TearDown();
  }

  // The screen as its page makes it, with its first refresh run and its hold passed.
  ProjectListController& open() {
    screen = std::make_unique<ProjectListController>(deps(), select, nullptr);
    screen->onInit();
    // The first refresh waits on a timer of zero length, which fires only when the test's clock is
    // advanced.
    timers.advance(milliseconds(0));
    EXPECT_TRUE(test::waitUntil([&] { return screen->isLoading(); }));
    // isLoading stays true after the lists are in, until the hold has passed. Without this step a
    // test would start inside the hold, and its next refresh would be put off.
    timers.advance(ProjectListController::hold);
    EXPECT_FALSE(screen->isLoading());
    return *screen;
  }
  // Takes a refresh to its very end: the await brings the lists in and the advance ends the hold.
  // A test that looks into the hold calls getProjectList itself.
  void refreshed() {
    test::await(screen->getProjectList());
    timers.advance(ProjectListController::hold);
  }
  // Reads a card's field through the model's data call, the way the QML delegate gets it.
  [[nodiscard]] QVariant role(int page, int row, int role) const {
    ProjectListList& list = screen->page(page);
    return list.data(list.index(row), role);
  }
  // Checks visibility as well as the text, so a toast that has already gone does not count.
  [[nodiscard]] bool shownToast(const QString& text) const {
    return toastService.toastVisible() && toastService.toastText() == text;
  }

  std::unique_ptr<ProjectListController> screen;
};

TEST_F(ProjectListControllerTest, theAccountsRecordsShowNewestFirstInThreeCountedTabs) {
  makeCurrent();
  ProjectListController& list = open();
  // Of the account's four live records, two carry the current scanner's serial number and one is
  // not uploaded. A record can count in several tabs: alpha is in all three.
  EXPECT_EQ(list.tabCounts(), (QStringList{"4", "2", "1"}));
  EXPECT_EQ(list.tabLabels(), (QStringList{"All Projects", "Current Projects", "Local Projects"}));
  // A time that does not parse goes last; other accounts and deleted records nowhere.
  EXPECT_EQ(idsOf(list.page(0).projects()), (QStringList{noNameId, alphaId, cloudId, abcId}));
  EXPECT_EQ(idsOf(list.page(1).projects()), (QStringList{alphaId, abcId}));
  EXPECT_EQ(idsOf(list.page(2).projects()), (QStringList{alphaId}));
  EXPECT_EQ(appLogCount("ProjectList::getProjectList 更新列表中, 共4个工程"), 1);
  EXPECT_EQ(appLogCount("ProjectList::_setTabBars 更新导航栏, 4, 2, 1"), 1);
  EXPECT_EQ(appLogCount("ProjectList::updateList 已连接 " + serialText() + ", 共2个工程"), 1);
  EXPECT_EQ(appLogCount("ProjectList::getProjectList 结束更新列表"), 1);
  EXPECT_FALSE(toastService.busy());

  // The cards: the short id, sizes, the time at UTC+8, and "Modify" lit for this scanner only.
  struct Card {
    int row;
    const char* title;
    const char* size;
    const char* time;
    bool canModify;
  };
  // Rows follow the order checked above. 1536 bytes are 1.5 times 1024 and read "1.50 KB";
  // 02:00:00 becomes 10:00:00 eight hours on; the time that does not parse shows as empty text,
  // not as the stored "not a time".
  const Card cards[] = {
      {0, "d4e5f6", "Size: 0 B", "2024-05-02 08:00:00", false},
      {1, "alpha", "Size: 1.50 KB", "2024-05-01 10:00:00", true},
      {3, "xABCx", "Size: 0 B", "", true},
  };
  for (const Card& card : cards) {
    EXPECT_EQ(role(0, card.row, ProjectListList::titleRole).toString().toStdString(), card.title);
    EXPECT_EQ(role(0, card.row, ProjectListList::sizeTextRole).toString().toStdString(), card.size);
    EXPECT_EQ(role(0, card.row, ProjectListList::timeTextRole).toString().toStdString(), card.time);
    EXPECT_EQ(role(0, card.row, ProjectListList::canModifyRole).toBool(), card.canModify);
  }

  // Without a current scanner tab 1 is empty, whatever the records carry.
  device.reset();
  refreshed();
  // Tab 2 keeps its one record, since whether a record was uploaded does not depend on a scanner.
  EXPECT_EQ(list.tabCounts(), (QStringList{"4", "0", "1"}));
  EXPECT_TRUE(list.page(1).projects().empty());
}

TEST_F(ProjectListControllerTest, anAccountWithoutRecordsShowsZeroThreeTimes) {
  User stranger;
  stranger.id = "8";
  stranger.phone = "13999999999";
  // Set before open, so the first refresh already asks for this phone. The store still holds the
  // fixture's six records, none of them under it.
  Global::instance().setUser(stranger);
  makeCurrent();
  ProjectListController& list = open();
  EXPECT_EQ(list.tabCounts(), (QStringList{"0", "0", "0"}));
  EXPECT_TRUE(list.page(0).isEmpty());
  EXPECT_EQ(list.page(0).emptyText(), "None Available");
}

TEST_F(ProjectListControllerTest, aRefreshAskedForDuringAnotherOrItsHoldRunsAfterIt) {
  makeCurrent();
  ProjectListController& list = open();
  // The await returns once the lists are in, while the hold still runs; isLoading covers both.
  test::await(list.getProjectList());
  ASSERT_TRUE(list.isLoading()) << "the hold of a second";
  put({Fixture("99999999-1111-2222-3333-000000000099", QString("late"), "SN_009", serialText(),
               "2024-06-01 00:00:00")});
  // Asked for during the hold, so it is remembered rather than run: the new record is in the
  // store, but the counts stay the same.
  list.refresh();
  EXPECT_EQ(list.tabCounts()[0], "4") << "it waits for the running one";
  // The end of the hold starts the waiting refresh, which is finished when advance returns. The
  // late record is from this scanner and not uploaded, so each tab gains one: 4, 2, 1 become 5, 3,
  // 2.
  timers.advance(ProjectListController::hold);
  EXPECT_EQ(list.tabCounts(), (QStringList{"5", "3", "2"}));
  EXPECT_EQ(list.page(0).projects().front().name(), QString("late"));
  // The second refresh has a hold of its own, which must pass as well before loading ends.
  timers.advance(ProjectListController::hold);
  EXPECT_FALSE(list.isLoading());
  EXPECT_FALSE(toastService.busy());
}

TEST_F(ProjectListControllerTest, onAScannersWifiTheSerialNumberIsReadOnlyWhenThereIsADevice) {
  // A network name like this one counts as a scanner's own Wi-Fi, on which the refresh may ask for
  // a missing serial number.
  wifiState.name = QStringLiteral("PELLAR_0089");
  // No device: the lists still update.
  ProjectListController& list = open();
  EXPECT_EQ(list.tabCounts(), (QStringList{"4", "0", "1"}));
  EXPECT_TRUE(emulator.requestsTo("/slam/get_serial_number").empty());

  // A device whose serial number is not known yet: the scanner tells it.
  BaseSlamDevice record = withSerial();
  // Clears the serial number before the controller is made from the record, so the device starts
  // without one. The address set below leads its requests to the emulator.
  record.sn.reset();
  auto made = SlamControllerFactory::createController(record, context);
  made->setIp(QStringLiteral("127.0.0.1"));
  // Ownership passes from the factory's pointer to the fixture's device, which the screen reads as
  // the current scanner.
  device = SlamDevicePtr(made.release());
  test::await(list.getProjectList());
  // The refresh stores the answer in the device and then filters by it, so tab 1 goes from 0 to 2
  // within the same refresh.
  EXPECT_EQ(device->sn, serialText());
  EXPECT_EQ(list.tabCounts(), (QStringList{"4", "2", "1"}));
}

TEST_F(ProjectListControllerTest, aTabTapMovesThePagerWithoutTheTabBarFollowingItsPassage) {
  makeCurrent();
  ProjectListController& list = open();
  // The pager itself is QML, so the test watches the signal that would move it and plays its
  // answers through pageChanged.
  QSignalSpy pager(&list, &ProjectListController::animatePager);
  list.tapTab(0);
  timers.advance(milliseconds(0));
  EXPECT_EQ(pager.count(), 0) << "the selected tab does nothing";

  list.tapTab(2);
  // The tab bar moves with the tap itself; the pager is told one zero timer later, and
  // currentIndex follows only as pages arrive.
  EXPECT_EQ(list.tabIndex(), 2);
  timers.advance(milliseconds(0));
  ASSERT_EQ(pager.count(), 1);
  EXPECT_EQ(pager[0], (QVariantList{2, 300}));
  // Pages passed on the way: taken only when the pager stands on them, the tab bar untold.
  list.pageChanged(1, 0.6);
  EXPECT_EQ(list.currentIndex(), 0);
  list.pageChanged(1, 1.0);
  EXPECT_EQ(list.currentIndex(), 1);
  EXPECT_EQ(list.tabIndex(), 2);
  // At 1.7 the pager does not yet stand on page 2, so the page is not taken.
  list.pageChanged(2, 1.7);
  EXPECT_EQ(list.currentIndex(), 1);
  // When the animation's time is over the target is taken anyway, so currentIndex reaches 2
  // although no report at exactly 2.0 came.
  timers.advance(ProjectListController::pagerAnimation);
  EXPECT_EQ(list.currentIndex(), 2);
  EXPECT_EQ(list.tabIndex(), 2);
  EXPECT_GE(appLogCount("ProjectList::_setProjectList 切换到本地工程, 共1个工程"), 1);

  // Select-all takes exactly tab 2's records.
  list.page(2).longPressCard(0);
  list.toggleSelectAll();
  // Only alpha is taken, though tab 0 holds four records: select-all goes by the current page,
  // which is why currentIndex must be right after a tap.
  EXPECT_EQ(select.selectedIds(), QStringList{alphaId});
  EXPECT_TRUE(select.isAllSelected());
  // Ends multi-select before the swipes below, since the screen does not allow swiping while
  // selecting.
  list.cancelDeleteProject();

  // A swipe moves the tab bar's selection.
  list.pageChanged(1, 1.4);
  EXPECT_EQ(list.tabIndex(), 1);
  EXPECT_EQ(list.currentIndex(), 1);
  list.pageChanged(0, 0.2);
  EXPECT_EQ(list.tabIndex(), 0);
}

TEST_F(ProjectListControllerTest, multiSelectHidesTheBottomBarAndStopsSwipingUntilBack) {
  makeCurrent();
  ProjectListController& list = open();
  // The count before the back key is the yardstick for the whole test: neither back nor a tap in
  // multi-select may change it.
  const std::size_t routes = navigator.routes().size();
  list.pressBack();
  EXPECT_EQ(navigator.routes().size(), routes) << "the back key never closes the screen";

  // The long press only starts the mode. The pressed card is not selected, so the count is 0 and
  // deleting stays off.
  list.page(0).longPressCard(1);
  EXPECT_TRUE(list.isSelecting());
  EXPECT_FALSE(list.canSwipe());
  // Holds each change the screen asked for, in order: false hides the bar here, and the back key
  // adds the true that brings it back.
  EXPECT_EQ(bottomBar, std::vector<bool>{false});
  EXPECT_EQ(appLogCount("MyHomePage::SlamItemLongPress 进入删除操作多选状态"), 1);
  EXPECT_FALSE(list.canDeleteSelected());
  EXPECT_EQ(list.selectedText(), "0 selected");
  // Taps select in this mode and open nothing.
  for (int row = 0; row < 4; ++row) list.page(0).tapCard(row);
  EXPECT_EQ(navigator.routes().size(), routes);
  EXPECT_TRUE(select.isAllSelected());
  // Rows are tapped from the top and alpha is row 1, so it is the second one selected.
  EXPECT_EQ(appLogCount("ProjectListList::onTapProject 选中工程，id：" + alphaId + ", 已选择2"), 1);
  // A second tap on a selected card takes it out again, which leaves 3 of 4 and ends the
  // all-selected state.
  list.page(0).tapCard(0);
  EXPECT_FALSE(select.isAllSelected());
  EXPECT_EQ(
      appLogCount("ProjectListList::onTapProject 取消选中工程，id：" + noNameId + ", 已选择3"), 1);
  EXPECT_EQ(list.selectedText(), "3 selected");
  EXPECT_TRUE(list.canDeleteSelected());
  // A second long press changes nothing.
  list.page(0).longPressCard(2);
  EXPECT_EQ(select.selectedCount(), 3);
  // With the mode on, back ends the mode and goes no further; the route count below shows that no
  // page was closed.
  list.pressBack();
  EXPECT_FALSE(list.isSelecting());
  EXPECT_TRUE(list.canSwipe());
  EXPECT_EQ(bottomBar, (std::vector<bool>{false, true}));
  EXPECT_EQ(appLogCount("MyHomePage::cancel 取消删除操作，显示多选框"), 1);
  EXPECT_EQ(navigator.routes().size(), routes);
}

TEST_F(ProjectListControllerTest, aCardOpensItsDetailAndADimmedModifyOnlyTellsWhy) {
  makeCurrent();
  ProjectListController& list = open();
  // Row 1 is alpha. The home route is already there, so the detail makes two.
  list.page(0).tapCard(1);
  ASSERT_EQ(navigator.routes().size(), 2u);
  const Route& detail = navigator.routes().back();
  // The detail is pushed as a page with its QML address and properties, unlike the search and
  // sign-in pages, which go by route name.
  EXPECT_FALSE(detail.isNamed());
  EXPECT_EQ(detail.page.page, QUrl("qrc:/ui/projectDetail/ProjectDetail.qml"));
  EXPECT_EQ(detail.page.properties.value("projectId").toString(), alphaId);

  // Another scanner's card: "Modify" shows the toast and opens nothing; "Delete" works.
  list.page(0).modifyCard(0);
  // Row 0 is the nameless record, which carries the other scanner's serial number.
  EXPECT_TRUE(shownToast("Please connect to SLAM's Wi-Fi"));
  EXPECT_EQ(list.operations().renameDialog(), nullptr);
  list.page(0).deleteCard(0);
  // The dialog does not appear within the call, so the test waits for it. For a record without a
  // name the question uses the same short id as the card.
  ASSERT_TRUE(test::waitUntil([&] { return list.operations().deleteDialog() != nullptr; }));
  EXPECT_EQ(list.operations().deleteDialog()->text(),
            "Project record d4e5f6 will be removed from VEYRUN, continue the operation?");
}

TEST_F(ProjectListControllerTest, theSearchMatchesAsTypedInAnyCaseAndOnlyTheAccountsLiveRecords) {
  struct Case {
    const char* keyword;
    QStringList ids;
    const char* heading;
  };
  // "abc" finds xABCx by its name and cloud by its sortie ABC_1, in that order, although tab 0
  // puts the unparsed time last. "%" and "_" stand for themselves: "_1" finds ABC_1 alone, where a
  // wildcard would also match any character before a 1. The single space is kept; trimmed to
  // nothing, it would no longer be the keyword shown in the heading.
  const Case cases[] = {
      {"abc", {abcId, cloudId}, "Keyword:abc, 2 results"},
      {"A1B2C3", {noNameId}, "Keyword:A1B2C3, 1 results"},
      {"%", {}, "Keyword:%, 0 results"},
      {"_1", {cloudId}, "Keyword:_1, 1 results"},
      {"'", {}, "Keyword:', 0 results"},
      {"<b>x</b>", {}, "Keyword:<b>x</b>, 0 results"},
      {" ", {}, "Keyword: , 0 results"},
  };
  for (const Case& each : cases) {
    // The page searches as it is constructed, so its list can be read with no wait. Each case gets
    // a page of its own.
    ProjectSearchPage page(deps(), select, QVariantMap{{"keyword", each.keyword}});
    QStringList ids = idsOf(page.list().projects());
    EXPECT_EQ(ids, each.ids) << each.keyword;
    EXPECT_EQ(page.heading().toStdString(), each.heading);
  }
  // A long press there does nothing.
  ProjectSearchPage page(deps(), select, QVariantMap{{"keyword", "abc"}});
  // The search page shares the selection object with the project list, so a mode started here
  // would show up there too.
  page.list().longPressCard(0);
  EXPECT_FALSE(select.isSelecting());
}

TEST_F(ProjectListControllerTest, theSearchDialogRefusesAnEmptyKeywordAndKeepsTheTypedOne) {
  ProjectListController& list = open();
  list.pressSearch();
  // The controller exposes the dialog as a plain object; the cast gives null when no dialog is
  // open, which the assertion catches.
  auto* dialog = qobject_cast<ProjectSearchDialog*>(list.searchDialogObject());
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->title(), "Search Project");
  EXPECT_EQ(dialog->line(), "enter sortie number/ project name / project id");
  // An empty keyword leaves the dialog open with its error and pushes no route; typing then clears
  // the error.
  dialog->confirm();
  EXPECT_EQ(dialog->errorText(), "The keyword can't be empty'");
  EXPECT_EQ(navigator.routes().size(), 1u);
  // The spaces around the keyword are part of the check: they reach the search page's argument and
  // the next dialog unchanged.
  dialog->setKeyword("  ab ");
  EXPECT_EQ(dialog->errorText(), "");
  dialog->confirm();
  ASSERT_EQ(navigator.routes().size(), 2u);
  EXPECT_EQ(navigator.routes().back().name, "/searchProject");
  EXPECT_EQ(navigator.routes().back().argument.toMap(), (QVariantMap{{"keyword", "  ab "}}));
  EXPECT_EQ(list.searchDialogObject(), nullptr);
  // The first dialog has left the controller by now, so the keyword in the new one must have been
  // kept outside it.
  list.pressSearch();
  auto* again = qobject_cast<ProjectSearchDialog*>(list.searchDialogObject());
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->keyword(), "  ab ");
}

TEST_F(ProjectListControllerTest, theDetailShowsTheRecordAsStoredOfAnyAccountDeletedOrNot) {
  struct Case {
    QString projectId;
    bool found;
    QString title;
    QStringList values;
  };
  // The values are the serial number, project id, sortie number and time, in that order. The time
  // stays as stored, without the eight hours the cards add, and a nameless record is titled with
  // its whole id, not the last six characters. An unknown id gives dashes.
  const Case cases[] = {
      {"unknown", false, "-", {"-", "-", "-", "-"}},
      {noNameId, true, noNameId, {test::otherSn, noNameId, "SN_002", "2024-05-02 00:00:00"}},
      {abcId, true, "xABCx", {serialText(), abcId, "SN_003", "not a time"}},
      {goneId, true, "gone xabc", {serialText(), goneId, "SN_001", "2024-05-03 00:00:00"}},
      {othersId,
       true,
       "xabc of another",
       {serialText(), othersId, "SN_001", "2024-05-04 00:00:00"}},
  };
  for (const Case& each : cases) {
    // The record is read by id alone, with no filter on account or deletion; that is why the last
    // two cases are found.
    ProjectDetail detail([this] { return store; }, each.projectId);
    EXPECT_EQ(detail.hasProject(), each.found) << each.projectId.toStdString();
    EXPECT_EQ(detail.title(), each.title);
    EXPECT_EQ(detail.values(), each.values);
  }
}

TEST_F(ProjectListControllerTest, signedOutTheSyncButtonOpensTheSignInPage) {
  // Only the token goes, and it alone decides hasLogin here; the user and the records stay.
  test::await(Global::instance().setToken(std::nullopt));
  makeCurrent();
  ProjectListController& list = open();
  EXPECT_FALSE(list.hasLogin());
  EXPECT_EQ(list.loginTipText(), "Please sign in VEYRUN");
  list.pressSync();
  EXPECT_EQ(navigator.routes().back().name, "/login");
  EXPECT_EQ(appLogCount("ProjectList::_pressSync 点击同步按钮"), 1);
  EXPECT_EQ(appLogCount("ProjectList::_pressSync 未登录"), 1);
  // The sign-in check comes before anything is asked of the scanner, so the emulator has seen no
  // request for its run state.
  EXPECT_TRUE(emulator.requestsTo("/slam/get_work_status").empty());
}

TEST_F(ProjectListControllerTest, aWorkingScannerRefusesTheDownloadBeforeReadingIt) {
  makeCurrent();
  // Makes the emulated scanner report that it is working. The sync reads this first and stops
  // there.
  emulator.state().workStatus = 2;
  ProjectListController& list = open();
  test::await(list.syncProjects());
  EXPECT_TRUE(shownToast("Can't sync projects when SLAM is working"));
  EXPECT_EQ(appLogCount("ProjectList::downloadProjectList 设备工作中，无法同步"), 1);
  // This line marks the start of reading the scanner's project list, so a count of zero shows that
  // the refusal came earlier.
  EXPECT_EQ(appLogCount("正在读取..."), 0);
  EXPECT_FALSE(list.isSyncing());
  EXPECT_FALSE(toastService.busy());
}

TEST_F(ProjectListControllerTest, nothingNewOnTheScannerSaysSoAndTheTurningStopsASecondLater) {
  makeCurrent();
  ProjectListController& list = open();
  // The await ends with the toast, while isSyncing stays on for the length of the hold.
  test::await(list.syncProjects());
  EXPECT_TRUE(shownToast("The list is already synced!"));
  EXPECT_TRUE(toastService.toastCentered());
  EXPECT_TRUE(list.isSyncing());
  EXPECT_EQ(list.downloadDialog(), nullptr);
  // A press while it turns only writes its line.
  test::await(list.syncProjects());
  EXPECT_EQ(appLogCount("ProjectList::_syncProjects 已在同步，操作中止。"), 1);
  timers.advance(ProjectListController::hold);
  EXPECT_FALSE(list.isSyncing());
  EXPECT_FALSE(toastService.busy());
  EXPECT_EQ(appLogCount("ProjectList::_startDownload 无需更新"), 1);
}

TEST_F(ProjectListControllerTest, aDownloadShowsItsDialogRefreshesAndClosesItASecondAfter) {
  const QString fresh = "12121212-1111-2222-3333-000000000012";
  // Puts a project on the scanner that the store does not know, so there is exactly one to
  // download.
  putFolder("SN_012", "fresh", fresh);
  makeCurrent();
  // On the scanner's Wi-Fi the download runs even while the device reports no link.
  device->setConnectState(SlamConnectErrorState::disconnected);
  wifiState.name = QStringLiteral("PELLAR_0089");
  ProjectListController& list = open();
  test::await(list.syncProjects());
  // syncProjects returns once the dialog is up; the download runs on in the event loop.
  ASSERT_NE(list.downloadDialog(), nullptr);
  EXPECT_TRUE(list.isShowDownload());
  EXPECT_TRUE(list.isSyncing());
  // The pointer is good only while the controller keeps the dialog, so it is not used after the
  // hold below.
  DownloadProgressDialog* dialog = list.downloadDialog();
  ASSERT_TRUE(
      test::waitUntil([&] { return dialog->message() == "Succeeded 1 projects"; }, test::longWait))
      << dialog->message().toStdString();
  EXPECT_EQ(list.tabCounts()[0], "5") << "the lists follow at once";
  timers.advance(ProjectListController::hold);
  // The hold starts the closing, but the dialog leaves the controller a little later through the
  // event loop.
  ASSERT_TRUE(test::waitUntil([&] { return list.downloadDialog() == nullptr; }));
  EXPECT_FALSE(list.isShowDownload());
  EXPECT_FALSE(list.isSyncing());
  EXPECT_EQ(appLogCount("ProjectList::_closeDownloadWindow 下载弹窗已关闭"), 1);
  // The downloaded record is stored under the signed-in account's phone, which is also what lets
  // it appear in the tabs.
  EXPECT_EQ(column(fresh, "userPhone"), test::accountPhone);
  EXPECT_EQ(column(fresh, "name"), "fresh");
}

TEST_F(ProjectListControllerTest, aFailingScannerListClearsTheTurningSoTheButtonStillWorks) {
  QTcpServer closed;
  ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
  // The port has to be read while the server listens, as serverPort gives 0 after close. Once
  // closed, nobody answers there and a connection is refused quickly.
  const int deadPort = closed.serverPort();
  closed.close();
  // Replaces the fixture's downloader before the screen is made, so that the screen is built with
  // this one.
  makeDownloader(deadPort);
  makeCurrent();
  ProjectListController& list = open();
  test::await(list.syncProjects());
  EXPECT_FALSE(list.isSyncing());
  EXPECT_FALSE(toastService.busy());
  EXPECT_TRUE(shownToast("Operation failed!"));
  test::await(list.syncProjects());
  // Had isSyncing stayed on after the failure, the second press would have written this line.
  // Instead the reading line appears twice, once for each press.
  EXPECT_EQ(appLogCount("已在同步，操作中止。"), 0);
  EXPECT_EQ(appLogCount("ProjectList::_startDownload 正在读取..."), 2);
}

TEST_F(ProjectListControllerTest, aScannerNotConnectedUploadsTheRecordsNotUploaded) {
  // There is a scanner but no link to it, and the network below is not a scanner's own. Both are
  // needed for the sync to choose uploading over downloading.
  makeCurrent(false);
  wifiState.name = QStringLiteral("Office");
  ProjectListController& list = open();
  test::await(list.syncProjects());
  ASSERT_NE(list.syncDialog(), nullptr);
  EXPECT_TRUE(list.isShowUpload());
  EXPECT_TRUE(list.isSyncing());
  // The one record is alpha; the account's other three were marked as uploaded in the fixture.
  EXPECT_EQ(appLogCount("ProjectList::uploadProjectList 未上传工程:1"), 1);
  SyncProgressDialog* dialog = list.syncDialog();
  ASSERT_TRUE(test::waitUntil([&] { return dialog->isSuccess(); }, test::longWait));
  // The progress report refreshed the lists: the uploaded record left tab 2.
  EXPECT_EQ(list.tabCounts()[2], "0");
  EXPECT_EQ(column(alphaId, "isUploaded"), "1");
  // Success starts the same hold as a download, and the dialog goes only after it.
  timers.advance(ProjectListController::hold);
  ASSERT_TRUE(test::waitUntil([&] { return list.syncDialog() == nullptr; }));
  EXPECT_FALSE(list.isShowUpload());
  EXPECT_FALSE(list.isSyncing());
  EXPECT_EQ(appLogCount("ProjectList::_closeSyncWindow onSuccess 上传结束, 关闭上传弹窗"), 1);
  EXPECT_EQ(appLogCount("ProjectList::_syncProjects 结束上传工程"), 1);
}

// The queue's dialog on screen, answered by the test.
class OneDialogLayer final : public DialogLayer {
 public:
  void present(const DialogRequest& request) override { shown = request.dialog; }
  // Not owned and not cleared when the dialog goes, so a test that asks later whether the dialog
  // still exists keeps a QPointer to it.
  BaseDialog* shown = nullptr;
};

TEST_F(ProjectListControllerTest, aPressWhileTheQueueHoldsADialogWaitsUntilItIsAnswered) {
  OneDialogLayer layer;
  // Attached before the dialog is queued, so that present receives it.
  dialogs.attachLayer(layer);
  makeCurrent();
  ProjectListController& list = open();
  // The result is dropped on purpose, since the test answers through the layer and does not wait
  // here.
  static_cast<void>(dialogs.showSimpleDialog(DialogType::connectInternet,
                                             SimpleDialogOptions{.title = "Queued"}));
  ASSERT_NE(layer.shown, nullptr);
  // The await returns although the press is only put by; waiting for the queue inside it would
  // block the test, which has yet to answer the dialog.
  test::await(list.syncProjects());
  test::await(list.syncProjects());
  EXPECT_EQ(appLogCount("Pellar已连接"), 0);
  layer.shown->confirm();
  // The press that was put by goes on from a zero timer after the answer, so the clock has to be
  // moved.
  timers.advance(milliseconds(0));
  ASSERT_TRUE(test::waitUntil([&] { return appLogCount("无需更新") == 1; }));
  EXPECT_EQ(appLogCount("ProjectList::downloadProjectList Pellar已连接, sn号： " + serialText()), 1)
      << "the second press replaced the first";
  // The layer is a local of this test, so the queue must let go of it before it is destroyed; the
  // queue itself lives on in the fixture.
  dialogs.detachLayer();
}

TEST_F(ProjectListControllerTest, closingTheUploadDialogLeavesADialogRaisedMeanwhileOpen) {
  OneDialogLayer layer;
  dialogs.attachLayer(layer);
  makeCurrent(false);
  ProjectListController& list = open();
  test::await(list.syncProjects());
  SyncProgressDialog* upload = list.syncDialog();
  ASSERT_NE(upload, nullptr);
  // A warning of the app's queue comes up over the screen while the upload runs.
  static_cast<void>(dialogs.showSimpleDialog(DialogType::connectInternet,
                                             SimpleDialogOptions{.title = "Low battery"}));
  ASSERT_NE(layer.shown, nullptr);
  // Becomes null by itself if the dialog is destroyed, so the later checks can tell a closed
  // warning from an open one.
  QPointer<BaseDialog> warning(layer.shown);
  ASSERT_TRUE(test::waitUntil([&] { return upload->isSuccess(); }, test::longWait));
  timers.advance(ProjectListController::hold);
  ASSERT_TRUE(test::waitUntil([&] { return list.syncDialog() == nullptr; }));
  ASSERT_FALSE(warning.isNull());
  // Closing the upload must act on its own dialog and not on whichever is on top, which at this
  // moment is the warning.
  EXPECT_FALSE(warning->isClosing());
  EXPECT_TRUE(dialogs.isShowing());
  dialogs.detachLayer();
}

// The screen goes while the scanner holds its answer, which comes once it has gone: the overlay
// it showed goes with it, and the answer touches nothing of it.
struct LeaveRow {
  // Becomes the end of the test's name, so it may hold only letters, digits and underscores, and
  // no two rows may share it.
  const char* name;
  // The scanner's run state read before the download, or its project list on a file service
  // that takes the request and answers when the test lets it.
  bool holdListing;
};

class ProjectListLeaveTest : public ProjectListControllerTest,
                             public ::testing::WithParamInterface<LeaveRow> {};

TEST_P(ProjectListLeaveTest, leavingWhileTheScannerHoldsItsAnswerTakesTheOverlayAway) {
  test::HeldPeer files;
  ASSERT_TRUE(files.listening());
  // Only this row swaps the downloader, and does so before open, so the screen is built with the
  // one that reads from the held file service.
  if (GetParam().holdListing) makeDownloader(files.port());
  makeCurrent();
  ProjectListController& list = open();
  // Scripted after open, so the first refresh has already run with the emulator's normal answers.
  if (!GetParam().holdListing) {
    emulator::ScriptedReply held;
    held.action = emulator::ScriptedReply::Action::held;
    held.sticky = true;
    emulator.script().add("/slam/get_work_status", held);
  }
  // Started without waiting: an await would not return, since the answer it needs is held until
  // the end of the test.
  detach(list.syncProjects());
  ASSERT_TRUE(test::waitUntil([&] { return toastService.busy(); }));
  // Waits until the request has reached the peer; leaving earlier would test a screen with nothing
  // under way.
  if (GetParam().holdListing) {
    ASSERT_TRUE(files.waitForRequest());
  } else {
    ASSERT_TRUE(test::waitUntil([&] { return emulator.script().heldCount() > 0; }));
  }
  // Destroys the screen in the middle of its sync. The overlay belongs to the shared toast
  // service, so it goes only if the screen takes it away.
  screen.reset();
  EXPECT_FALSE(toastService.busy()) << "the overlay outlived the screen that showed it";

  // The late answer.
  if (GetParam().holdListing) {
    EXPECT_TRUE(files.answerAll());
  } else {
    // Made before the release, so that it sees the answer being taken. Without waiting for that,
    // the last check could pass before the late answer had done anything.
    test::TakenAnswers taken(context.http);
    ASSERT_TRUE(taken.watching());
    emulator.script().releaseHeld();
    EXPECT_TRUE(taken.waitFor(1));
  }
  EXPECT_FALSE(toastService.busy());
}

// Each row runs the whole test once, holding the answer at a different step: before the download
// is allowed, or while the project list is read.
INSTANTIATE_TEST_SUITE_P(Rows, ProjectListLeaveTest,
                         ::testing::Values(LeaveRow{"workStatusRead", false},
                                           LeaveRow{"scannersProjectList", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace veyrun
