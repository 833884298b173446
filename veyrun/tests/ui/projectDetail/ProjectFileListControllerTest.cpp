/*
 * Tests the project page's file list from the stored record through the cloud fetch to the tiles
 * and the QML view. A test stores a project, opens a controller on it, waits until the refresh
 * ends, and then compares the controller's texts, the tile rows, the recorded requests and the row
 * in the database. Opening already starts the first load, so cloud scripts and the Wi-Fi answer
 * have to be set before it. The view tests reuse the same fixture and add a window of a given
 * size.
 */
#include "ui/projectDetail/ProjectFileListController.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>

#include <gtest/gtest.h>

#include "BuildPath.h"
#include "api/FakeCloud.h"
#include "api/HttpManager.h"
#include "app/Global.h"
#include "common/database/DatabaseType.h"
#include "common/database/ObjectStore.h"
#include "common/database/RealmDatabase.h"
#include "common/support/SqliteShell.h"
#include "generated/l10n/MessageSeam.h"
#include "slam/controllers/ConnectionController.h"
#include "slam/controllers/FakeWifiState.h"
#include "support/LogLines.h"
#include "support/ManualTimerSource.h"
#include "support/TestGlobal.h"
#include "support/TestTimeout.h"
#include "widgets/AppStyles.h"
#include "widgets/UiDimens.h"
#include "widgets/overlay/ToastService.h"

namespace veyrun {
namespace {

using test::FakeCloud;

// The stored record and the expected request body share this id.
constexpr const char* projectId = "aaaaaaaa-1111-2222-3333-444444444444";
constexpr const char* detailPath = "/aiot/api/project/slam/info";

// Builds an entry in the cloud's form, with sizes as text. The presence of a list makes it a
// directory, so a folder with an empty list is still a directory.
QJsonObject entry(const char* name, const char* size, std::optional<QJsonArray> list = {}) {
  QJsonObject map{{"filename", name},
                  {"file_size", size},
                  {"file_created_at", "2026-12-15 10:00:00"},
                  {"file_updated_at", "2026-12-15 10:00:00"},
                  {"is_directory", list.has_value()}};
  if (list) map.insert("file_list", *list);
  return map;
}

// The top level has two entries, while the answers below report a file_num of 3: the two scans and
// the notes. The folder's size of 300 is the sum of its files, 100 and 200.
const QJsonArray cloudTree{
    entry("scans", "300", QJsonArray{entry("a.las", "100"), entry("b.las", "200")}),
    entry("notes.txt", "12")};

// The detail page's section over the real cloud client on the fake cloud, the real connection
// controller over a Wi-Fi double, the real toast service and a store file in a temporary folder.
class ProjectFileListControllerTest : public ::testing::Test {
 protected:
  // The order matters: the cloud must listen before its address is used, and the environment and
  // URLs must be set before Global is installed, because the HTTP manager reads the address and
  // token from it.
  void SetUp() override {
    ASSERT_TRUE(cloud.isListening());
    GlobalDeps deps = test::globalDeps(folders, secrets);
    deps.settings.hosts.testHost = cloud.host();
    // The "dev" environment goes with the test host set above, which is what leads the requests to
    // the fake cloud.
    deps.prefs->setText("localEnv", "dev");
    auto global = std::make_unique<Global>(std::move(deps));
    global->loadEnv();
    global->setUrls();
    Global::install(std::move(global));
    test::await(Global::instance().setToken(QStringLiteral("dc-token")));
    api::HttpManager::install(&http);
    auto opened = ObjectStore::open(folders.path("default.realm"),
                                    RealmDatabase::schemaOf(DatabaseType::Local));
    ASSERT_TRUE(opened);
    store = *opened;
  }
  // The controller goes first, while the services it uses still exist; the HTTP manager is
  // withdrawn before the Global its callbacks read.
  void TearDown() override {
    controller.reset();
    api::HttpManager::install(nullptr);
    Global::install(nullptr);
  }

  // Writes a record of 4096 bytes and returns it. An upload state of false prevents a fetch,
  // whereas true and unset both allow one. The file count is set to 2 only when a tree is given,
  // so without one the column stays null.
  [[nodiscard]] Project stored(std::optional<bool> isUploaded, std::optional<QString> tree = {}) {
    Project project(5, projectId, "SN_A", "SN", "2026-12-15 10:00:00", "", QString("p"));
    project.setSize(4096);
    project.setFileNum(tree ? std::optional<qint64>(2) : std::nullopt);
    project.setIsUploaded(isUploaded);
    project.setFileList(std::move(tree));
    // An ASSERT cannot be used in a function that returns a value, so a failed write is reported
    // and the test goes on.
    EXPECT_TRUE(store->write([&](StoreWriter& writer) { return writer.put(project); }));
    return project;
  }
  // A second call in the same test replaces the earlier controller.
  void open(const Project& project) {
    controller = std::make_unique<ProjectFileListController>(
        project, ProjectFileListDeps{.connection = connection,
                                     .toasts = toasts,
                                     .store = [this] { return store; },
                                     .shownTreeIndication = std::chrono::milliseconds(300)});
    // Starts the first load; anything the load depends on must be in place by now.
    controller->onInit();
  }
  // Keeps only the requests for the file list, in the order they arrived.
  [[nodiscard]] std::vector<QJsonObject> detailRequests() const {
    std::vector<QJsonObject> found;
    for (const QJsonObject& request : cloud.requests()) {
      if (request["path"] == detailPath) found.push_back(request);
    }
    return found;
  }
  // fileList and fileNum as the sqlite3 tool reads them.
  [[nodiscard]] QString storedTree() const {
    // Null columns are made visible: a record without tree or count reads "|4096|null", one with
    // an empty list "2|4096|[]". Reading through a separate tool shows what was really written,
    // not what the store holds in memory.
    return test::sqliteShell(
               folders.path("default.realm"),
               "SELECT ifnull(fileNum, '') || '|' || size || '|' || ifnull(fileList, 'null') "
               "FROM Project;")
        .out;
  }
  // Gives false when the indicator is still turning at the timeout, so callers have to check the
  // result.
  [[nodiscard]] bool settles() const {
    return test::waitUntil([&] { return !controller->isRefreshing(); }, test::longWait);
  }

  // Members are destroyed in reverse order, so each one is declared after those it refers to: the
  // HTTP callbacks use cloudToasts, the connection uses wifi, the toasts use timers, and the
  // controller comes last.
  test::TempFolders folders;
  std::map<QString, QString> secrets;
  FakeCloud cloud;
  QStringList cloudToasts;
  // Built before SetUp installs Global, which works because the callbacks look it up only when a
  // request needs it.
  api::HttpManager http{api::CloudDeps{
      .airportUrl = [] { return Global::instance().airportUrl(); },
      .token = [] { return Global::instance().token(); },
      .locale = [] { return Global::instance().locale(); },
      .toast = [this](const QString& text) { cloudToasts << text; },
      .logOut = [] {},
      .slam = {},
      .timeouts = {},
  }};
  test::FakeWifiState wifi;
  ConnectionController connection{wifi, [](Receiver&) {}};
  // Nothing here advances this clock, so a toast does not run out before a test reads it.
  test::ManualTimerSource timers;
  ToastService toasts{timers};
  std::shared_ptr<ObjectStore> store;
  std::unique_ptr<ProjectFileListController> controller;
};

TEST_F(ProjectFileListControllerTest, aDownloadedTreeShowsAtOnceAndAsksNoCloud) {
  // This tree uses camel-case keys, while the fetched one is stored with the cloud's underscored
  // keys; the controller has to read both.
  const QString tree =
      QString::fromUtf8(QJsonDocument(QJsonArray{QJsonObject{{"fileName", "d"},
                                                             {"fileSize", "4096"},
                                                             {"fileCreatedAt", "t"},
                                                             {"fileUpdatedAt", "t"},
                                                             {"isDirectory", true},
                                                             {"fileList", QJsonArray{}}}})
                            .toJson());
  open(stored(true, tree));
  EXPECT_TRUE(controller->hasFiles());
  // No request is made, so the indicator runs only for the 300 ms given in open.
  EXPECT_TRUE(controller->isRefreshing()) << "the indicator turns for a moment";
  // The record's 4096 bytes divided by 1024; the folder's own size text plays no part in the
  // choice of source, which is the record.
  EXPECT_EQ(controller->sizeText(), "4.00 KB");
  // The count comes from the record: the tree itself has just one entry.
  EXPECT_EQ(controller->fileNumText(), "2");
  EXPECT_TRUE(settles());
  EXPECT_TRUE(detailRequests().empty());
  ProjectFileTiles& tiles = *controller->tiles();
  ASSERT_EQ(tiles.rowCount(), 1);
  tiles.toggle(0);
  EXPECT_EQ(tiles.rowCount(), 1) << "an empty folder opens to nothing";
  // The row is marked open although no child rows appeared.
  EXPECT_TRUE(tiles.data(tiles.index(0), ProjectFileTiles::isOpenRole).toBool());
}

TEST_F(ProjectFileListControllerTest, aCloudRecordWithoutTreeFetchesAndStoresItInOneWrite) {
  cloud.script(QJsonArray{QJsonObject{
      {"path", detailPath},
      {"json", QJsonObject{{"status", 0},
                           {"message", "success"},
                           {"data", QJsonObject{{"file_list", cloudTree}, {"file_num", 3}}}}}}});
  // An unset upload state, unlike false, lets the fetch go ahead.
  open(stored(std::nullopt));
  EXPECT_TRUE(controller->isRefreshing());
  ASSERT_TRUE(settles());
  const auto sent = detailRequests();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0]["method"], "POST");
  EXPECT_EQ(sent[0]["json"], (QJsonObject{{"project_id", projectId}}));
  EXPECT_EQ(FakeCloud::header(sent[0], "token"), "dc-token");

  EXPECT_TRUE(controller->hasFiles());
  EXPECT_EQ(controller->fileNumText(), "3");
  // None of the texts in the tree contains the separator, so the row splits into exactly three
  // fields.
  const QStringList row = storedTree().split('|');
  ASSERT_EQ(row.size(), 3) << storedTree().toStdString();
  EXPECT_EQ(row[0], "3");
  EXPECT_EQ(row[1], "4096") << "the size is left as it was";
  // Compared as parsed JSON, so spacing and key order in the stored text do not matter.
  EXPECT_EQ(QJsonDocument::fromJson(row[2].toUtf8()).array(), cloudTree);

  ProjectFileTiles& tiles = *controller->tiles();
  ASSERT_EQ(tiles.rowCount(), 2);
  EXPECT_EQ(tiles.data(tiles.index(0), ProjectFileTiles::subtitleRole),
            "Directory - Size: 300.0 B");
  // Opening inserts the two files below their folder: rows 0 to 3 are then scans, a.las, b.las and
  // notes.txt. Closing takes them out again.
  tiles.toggle(0);
  ASSERT_EQ(tiles.rowCount(), 4);
  EXPECT_EQ(tiles.data(tiles.index(1), ProjectFileTiles::titleRole), "a.las");
  EXPECT_EQ(tiles.data(tiles.index(1), ProjectFileTiles::depthRole), 1);
  EXPECT_EQ(tiles.data(tiles.index(2), ProjectFileTiles::subtitleRole), "File - Size: 200.0 B");
  tiles.toggle(0);
  EXPECT_EQ(tiles.rowCount(), 2);
}

TEST_F(ProjectFileListControllerTest, aRecordNotUploadedOrAnOfflineComputerSendsNothing) {
  open(stored(false));
  EXPECT_FALSE(controller->hasFiles());
  EXPECT_EQ(controller->sizeText(), "4.00 KB");
  EXPECT_TRUE(settles());
  // Checks the reason in the log as well, since a missing request alone would not tell this branch
  // from the offline one.
  EXPECT_TRUE(test::logLines(folders.get().appSupport)
                  .filter(QStringLiteral("ProjectFileListController::toRefresh Project ") +
                          projectId + " not uploaded. No need refresh")
                  .size() == 1);

  // Set before opening, because the load asks for the network at once. The record now counts as
  // uploaded, so only the missing network can hold the request back.
  wifi.onlineAnswer = false;
  open(stored(true));
  EXPECT_TRUE(settles());
  EXPECT_EQ(toasts.toastText(), "No network. Please check your network status.");
  EXPECT_TRUE(detailRequests().empty());
}

struct AnswerCase {
  const char* name;
  const char* rule;  // the fake cloud's rule for the detail endpoint
};

// Runs the same steps for each faulty answer, with the whole setup of the base fixture.
class ProjectFileListAnswerTest : public ProjectFileListControllerTest,
                                  public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(ProjectFileListAnswerTest, anAnswerWithoutAWholeTreeChangesNothing) {
  // The rows leave out the path, which is the same for all of them.
  QJsonObject rule = QJsonDocument::fromJson(GetParam().rule).object();
  rule.insert("path", detailPath);
  cloud.script(QJsonArray{rule});
  // An empty list rather than none: it gives a stored count of 2 and a text that any unwanted
  // write would change.
  const QString before = QStringLiteral("[]");
  open(stored(true, before));
  controller->getProjectFileList();  // the empty stored list fetches like no list
  ASSERT_TRUE(settles());
  // A call during a running refresh cancels it, as the cancel test below shows, so the one above
  // may only have stopped the opening fetch. This one starts from rest and takes the scripted
  // answer to its end.
  controller->getProjectFileList();
  ASSERT_TRUE(settles());
  EXPECT_FALSE(detailRequests().empty());
  EXPECT_FALSE(controller->hasFiles());
  EXPECT_EQ(storedTree(), "2|4096|[]");
}

// The rows go from the outside in: a failed HTTP status, an error in the envelope, missing data, a
// missing list, and then wrong types. In the nested case a single file name given as a number
// rejects the whole tree, and a count given as text does the same for an otherwise good list.
INSTANTIATE_TEST_SUITE_P(
    Rows, ProjectFileListAnswerTest,
    ::testing::Values(
        AnswerCase{"refused", R"({"status": 500, "text": "down"})"},
        AnswerCase{"serviceError", R"({"json": {"status": 1, "message": "no"}})"},
        AnswerCase{"noData", R"({"json": {"status": 0, "message": "success"}})"},
        AnswerCase{"noFileList",
                   R"({"json": {"status": 0, "message": "success", "data": {"file_num": 1}}})"},
        AnswerCase{
            "deepBrokenEntry",
            R"({"json": {"status": 0, "message": "success", "data": {"file_num": 1,)"
            R"( "file_list": [{"filename": "d", "file_size": "1", "file_created_at": "t",)"
            R"( "file_updated_at": "t", "is_directory": true, "file_list": [{"filename": 7}]}]}}})"},
        AnswerCase{"fileNumAsText",
                   R"({"json": {"status": 0, "message": "success", "data": {"file_num": "1",)"
                   R"( "file_list": [{"filename": "f", "file_size": "1", "file_created_at": "t",)"
                   R"( "file_updated_at": "t"}]}}})"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProjectFileListControllerTest, aSecondPressCancelsTheRequestAndItsAnswerIsDropped) {
  cloud.script(QJsonArray{QJsonObject{
      {"path", detailPath},
      {"delay_ms", 1500},
      {"json", QJsonObject{{"status", 0},
                           {"message", "success"},
                           {"data", QJsonObject{{"file_list", cloudTree}, {"file_num", 3}}}}}}});
  open(stored(true));
  // The request must have reached the cloud before it is cancelled; otherwise the test would only
  // show that an unsent one stays unsent.
  ASSERT_TRUE(test::waitUntil([&] { return !detailRequests().empty(); }, test::longWait));
  controller->getProjectFileList();
  // The indicator stops at once, without waiting for the delayed answer.
  EXPECT_FALSE(controller->isRefreshing());
  // Longer than the fake's delay: a late answer would have arrived by now.
  QTimer wait;
  wait.setSingleShot(true);
  wait.start(2000);
  // The wait keeps the event loop running, so a late answer would be delivered and handled here.
  ASSERT_TRUE(test::waitUntil([&] { return !wait.isActive(); }, test::longWait));
  EXPECT_FALSE(controller->hasFiles());
  // Neither the count nor the tree was written.
  EXPECT_EQ(storedTree(), "|4096|null");
}

TEST_F(ProjectFileListControllerTest, aStoredTreeThatIsNoListShowsNoEntriesAndTheRecordSize) {
  // Valid JSON, but an object instead of a list. The record is not uploaded, so no fetch can
  // replace the stored text and hide the result.
  open(stored(false, QStringLiteral("{\"not\": \"a list\"}")));
  EXPECT_FALSE(controller->hasFiles());
  EXPECT_EQ(controller->sizeText(), "4.00 KB");
  EXPECT_EQ(controller->tiles()->rowCount(), 0);
}

// A window size and the name it gives to the test and its screenshots.
struct WindowSize {
  const char* name;
  int width;
  int height;
};

// Shows the section in a real window on top of the controller fixture. A test opens the controller
// and then calls show, because the view receives a plain pointer to it.
class ProjectFileListViewTest : public ProjectFileListControllerTest,
                                public ::testing::WithParamInterface<WindowSize> {
 protected:
  void TearDown() override {
    view.setSource({});  // the view goes before the controller it binds to
    ProjectFileListControllerTest::TearDown();
  }
  // Everything the QML binds to, meaning the texts, dimensions, styles and controller, is in place
  // before the source is set, since the bindings are evaluated while it loads.
  void show() {
    l10n::installMessageSeam({}, {});
    dimens.setWindowSize(GetParam().width, GetParam().height);
    provideAll(*view.rootContext()->engine(), dimens, styles);
    view.rootContext()->setContextProperty("fileListController", controller.get());
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.resize(GetParam().width, GetParam().height);
    view.setSource(QUrl::fromLocalFile(QDir(QString::fromUtf8(VEYRUN_PROJECTS_TEST_QML_DIR))
                                           .filePath("ProjectFileListWindow.qml")));
    // A QML error leaves the view in another state; the first error is printed because the status
    // alone does not say what is missing.
    ASSERT_EQ(view.status(), QQuickView::Ready) << view.errors().value(0).toString().toStdString();
    view.show();
    // Clicks and grabbed images need a window that is really on screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  }
  // Delegates are items of the list's content, not QObject children: walk the item tree.
  static void collect(QQuickItem* root, std::vector<QQuickItem*>& into) {
    // A parent comes before its children, so the list follows the item tree from the root down.
    into.push_back(root);
    for (QQuickItem* child : root->childItems()) collect(child, into);
  }
  [[nodiscard]] std::vector<QQuickItem*> items() const {
    std::vector<QQuickItem*> all;
    collect(view.rootObject(), all);
    return all;
  }
  // Gives the first item with that object name in tree order, or null when there is none, for
  // instance because its delegate has not been created.
  [[nodiscard]] QQuickItem* item(const QString& name) const {
    for (QQuickItem* found : items()) {
      if (found->objectName() == name) return found;
    }
    return nullptr;
  }
  void tap(const QString& name) {
    QQuickItem* target = item(name);
    ASSERT_NE(target, nullptr) << name.toStdString();
    // The click goes to the window, so the item's centre is converted from its own coordinates to
    // those of the scene.
    const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
    QTest::mouseClick(&view, Qt::LeftButton, {}, centre.toPoint());
  }
  // The texts a user could see now. An item inside a hidden parent also counts as invisible, so
  // closed content is left out.
  [[nodiscard]] QStringList texts() const {
    QStringList all;
    for (const QQuickItem* found : items()) {
      // Asks for the class by name, which avoids the private Qt header that declares it.
      if (found->inherits("QQuickText") && found->isVisible()) {
        all << found->property("text").toString();
      }
    }
    return all;
  }
  // Saves an image for people to look at; nothing is compared, and only a failed save is an error.
  void screenshot(const QString& state) {
    const QString folder = QString::fromUtf8(VEYRUN_TEST_ARTIFACTS_DIR);
    QDir().mkpath(folder);
    // Gives the scene a moment to draw the latest change before it is grabbed.
    QTest::qWait(50);
    EXPECT_TRUE(view.grabWindow().save(
        QDir(folder).filePath(QStringLiteral("project-file-list-%1-%2.png")
                                  .arg(QString::fromLatin1(GetParam().name), state))));
  }

  // The styles refer to the dimensions, and the view binds to both, so this order destroys the
  // view first.
  UiDimens dimens;
  AppStyles styles{dimens};
  QQuickView view;
};

TEST_P(ProjectFileListViewTest, aFolderTileOpensAndClosesAndRefreshTurnsTheIndicator) {
  cloud.script(QJsonArray{QJsonObject{
      {"path", detailPath},
      {"json", QJsonObject{{"status", 0},
                           {"message", "success"},
                           {"data", QJsonObject{{"file_list", cloudTree}, {"file_num", 3}}}}}}});
  open(stored(true));
  ASSERT_TRUE(settles());
  show();
  // Taken once while the folder is closed, so all these checks see the same state.
  const QStringList closed = texts();
  EXPECT_TRUE(closed.contains("Files"));
  EXPECT_TRUE(closed.contains("Size"));
  EXPECT_TRUE(closed.contains("4.00 KB"));
  EXPECT_TRUE(closed.contains("Count"));
  EXPECT_TRUE(closed.contains("scans"));
  EXPECT_TRUE(closed.contains("Directory - Size: 300.0 B"));
  EXPECT_FALSE(closed.contains("a.las"));
  screenshot("closed");

  tap("fileTile_0");
  // The rows change at once in the model, but the delegates follow later, so the text is awaited.
  ASSERT_TRUE(test::waitUntil([&] { return texts().contains("a.las"); }));
  EXPECT_TRUE(texts().contains("File - Size: 200.0 B"));
  screenshot("open");

  // The tree is known by now, so this only turns the indicator for its 300 ms; the image has to be
  // taken within that time.
  tap("fileListRefresh");
  EXPECT_TRUE(controller->isRefreshing());
  screenshot("refreshing");
  EXPECT_TRUE(settles());
  // The one request is the fetch made on opening.
  EXPECT_EQ(detailRequests().size(), 1u) << "a known tree asks no cloud";

  tap("fileTile_0");
  // The folder stayed open through the refresh, so this tap closes it.
  ASSERT_TRUE(test::waitUntil([&] { return !texts().contains("a.las"); }));
}

// A narrow upright window and a wide one, so the layout and the tap positions are tried in both.
INSTANTIATE_TEST_SUITE_P(Sizes, ProjectFileListViewTest,
                         ::testing::Values(WindowSize{"phone", 390, 844},
                                           WindowSize{"tablet", 1180, 820}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ProjectFileTilesTest, subtitlesReadTheSizeTextOnlyAsADecimalInteger) {
  EXPECT_EQ(ProjectFileTiles::subtitleOf(false, "0"), "File - Size: 0 B");
  EXPECT_EQ(ProjectFileTiles::subtitleOf(true, "1536"), "Directory - Size: 1.5 KB");
  EXPECT_EQ(ProjectFileTiles::subtitleOf(false, "12abc"), "File - Size: -");
  EXPECT_EQ(ProjectFileTiles::subtitleOf(false, "1.5"), "File - Size: -");
  EXPECT_EQ(ProjectFileTiles::subtitleOf(false, "-3"), "File - Size: -");
}

}  // namespace
}  // namespace veyrun
