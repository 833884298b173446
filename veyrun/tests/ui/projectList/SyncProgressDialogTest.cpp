/*
 * Runs the sync dialog from its opening to success, failure, abort or removal, and checks the
 * screen, the callbacks, the log and the requests the fake cloud received. Most of it uses a
 * fixture whose open builds the dialog, connects recorders, shows the QML and only then starts the
 * run; scripted cloud answers must be in place before that. A last test goes through the app's
 * global state and its shared synchroniser instead, and reads the result from the database file.
 */
#include "ui/projectList/SyncProgressDialog.h"

#include "common/database/ProjectStoreProvider.h"
#include "common/project/SyncFixture.h"
#include "support/LogLines.h"
#include "support/ManualTimerSource.h"
#include "ui/projectList/DialogView.h"
#include "widgets/dialog/QtTimerSource.h"

namespace veyrun {
namespace {

using test::cloudRecord;
using test::listPath;
using test::projectUuid;
using test::savePath;

// The dialog on its QML, offscreen, over the real synchroniser on the fake cloud; its
// one-second timer runs on a clock the test advances.
class SyncProgressDialogTest : public test::SyncFixture {
 protected:
  // The view shows the dialog and the dialog uses the fixture's helper, so they go in that order,
  // before the base takes the helper away.
  void TearDown() override {
    view.reset();
    dialog.reset();
    test::SyncFixture::TearDown();
  }

  void open(std::vector<Project> projects) {
    // The callbacks only record what they are told. onUpdate is a coroutine that finishes at once,
    // so it does not hold up the upload.
    dialog = std::make_unique<SyncProgressDialog>(
        *helper, timers, std::move(projects),
        SyncProgressCallbacks{.onUpdate = [this](int remaining, int total) -> QCoro::Task<> {
                                updates.emplace_back(remaining, total);
                                co_return;
                              },
                              .onCancel = [this](bool close) { cancels.push_back(close); },
                              .onSuccess = [this] { ++successes; },
                              .onFail = [this] { ++failures; }});
    // Keeps each state as it passes, since some are replaced too quickly to be read from the
    // screen. Connected before start, so that the first change is not missed.
    QObject::connect(dialog.get(), &SyncProgressDialog::stateChanged, dialog.get(),
                     [this] { shown.append(dialog->heading() + " | " + dialog->statusText()); });
    view = std::make_unique<test::DialogView>();
    view->show("SyncProgressWindow.qml", "syncDialog", dialog.get());
    dialog->start();
  }
  // Reads the texts from the QML items, so it also proves that the bindings follow the dialog.
  [[nodiscard]] std::string onScreen() const {
    return (view->text("syncHeading") + " | " + view->text("syncStatus")).toStdString();
  }
  // The fake cloud notes a dropped connection as a request with the method CLOSED; this looks for
  // one on the list path.
  [[nodiscard]] bool listRequestClosed() const {
    const auto all = cloud.requests();
    return std::any_of(all.begin(), all.end(), [](const QJsonObject& request) {
      return request["method"] == "CLOSED" && request["path"] == listPath;
    });
  }
  // The list request stays unanswered, which keeps the run in its fetch phase for as long as a
  // test needs.
  void hangTheList() const { cloud.script({QJsonObject{{"path", listPath}, {"action", "hang"}}}); }

  test::ManualTimerSource timers;
  std::unique_ptr<SyncProgressDialog> dialog;
  std::unique_ptr<test::DialogView> view;
  // Pairs of records remaining and total, in the order reported.
  std::vector<std::pair<int, int>> updates;
  // One entry for each onCancel: true when the user pressed abort, false when the dialog was
  // removed before it succeeded.
  std::vector<bool> cancels;
  int successes = 0;
  int failures = 0;
  QStringList shown;
};

TEST_F(SyncProgressDialogTest, twelveRecordsTheCloudDoesNotListGoUpInTwoBatches) {
  std::vector<Project> projects;
  for (int n = 1; n <= 12; ++n) projects.push_back(local(n, std::nullopt, false));
  putLocal(projects);
  serveList({});
  open(projects);
  EXPECT_EQ(onScreen(), "Syncing... | Syncing changes from remote...");
  EXPECT_EQ(view->text("syncAbort").toStdString(), "Abort");

  ASSERT_TRUE(test::waitUntil([&] { return successes > 0; }, test::longWait));
  // The condition cannot come true, so this simply lets the event loop run for 200 ms. A second
  // success would arrive in that time and fail the count below.
  test::waitUntil([] { return false; }, std::chrono::milliseconds(200));  // late reports
  EXPECT_TRUE(shown.contains("Uploading... | Progress:  0/12")) << shown.join(" / ").toStdString();
  EXPECT_TRUE(shown.contains("Uploading... | Progress:  10/12"));
  EXPECT_EQ(onScreen(), "Uploading... | Progress:  12/12");
  // Batches of 10 and 2: after the first, 12 - 10 = 2 remain, after the second none.
  EXPECT_EQ(updates, (std::vector<std::pair<int, int>>{{2, 12}, {0, 12}}));
  EXPECT_EQ(successes, 1) << "the last batch and the end of the run are one success";
  EXPECT_EQ(failures, 0);
  EXPECT_TRUE(cancels.empty());
  EXPECT_EQ(requestsTo(savePath).size(), 2u);
  EXPECT_EQ(test::logLines(folders.get().appSupport)
                .filter("_SyncProgressDialog::startSync -----projects 上传成功-----")
                .size(),
            1);

  dialog.reset();
  EXPECT_TRUE(cancels.empty()) << "a dialog that succeeded stops nothing when it goes";
}

TEST_F(SyncProgressDialogTest, theUploadShowsItsStepsAndTheFirstScreenshot) {
  // Two deletions and a rename pending, seven records: the batch goes out at 3 of 10.
  std::vector<Project> projects;
  for (int n = 1; n <= 7; ++n) projects.push_back(local(n, std::nullopt, false));
  putLocal(projects);
  QJsonArray pending;
  for (const auto& operation :
       {ProjectSyncOperation::deletion(projectUuid(20), QDateTime::currentDateTimeUtc()),
        ProjectSyncOperation::deletion(projectUuid(21), QDateTime::currentDateTimeUtc()),
        ProjectSyncOperation::rename(projectUuid(22), "n", QDateTime::currentDateTimeUtc())}) {
    pending.append(operation.toMap());
  }
  // Stored under the user's phone before the dialog opens, because the run must find the
  // operations waiting when it starts.
  setPendingText(QString::fromUtf8(QJsonDocument(QJsonObject{{phoneA, pending}}).toJson()));
  // The delayed answer to a save leaves time to read the progress and take the screenshot.
  serveList({}, {},
            {QJsonObject{{"path", savePath},
                         {"delay_ms", 700},
                         {"json", QJsonObject{{"status", 0}, {"message", "ok"}}}}});
  open(projects);
  // The three pending operations count towards the total, 3 + 7 = 10. When the second save request
  // is out they are done and the seven records are still on their way, hence 3/10.
  ASSERT_TRUE(test::waitUntil([&] { return requestsTo(savePath).size() == 2; }, test::longWait));
  EXPECT_EQ(onScreen(), "Uploading... | Progress:  3/10");
  view->screenshot("projects-sync-uploading");
  ASSERT_TRUE(test::waitUntil([&] { return successes == 1; }, test::longWait));
}

TEST_F(SyncProgressDialogTest, abortDuringTheFetchClosesTheRequestAndCancelsOnce) {
  hangTheList();
  open({});
  // Waits until the request has reached the cloud; an earlier abort would test a run that had
  // nothing to close.
  ASSERT_TRUE(test::waitUntil([&] { return requestsTo(listPath).size() == 1; }, test::longWait));
  view->tap("syncAbort");
  // The fetch may end at once on the abort: then no phase is left to name.
  EXPECT_TRUE(onScreen() == "Syncing... | Canceling now..." ||
              onScreen() == "Cancel | Canceling now...")
      << onScreen();
  view->screenshot("projects-sync-canceling");
  // A second press must not call onCancel again, though the log further down counts it.
  view->tap("syncAbort");
  EXPECT_EQ(cancels, std::vector<bool>{true});
  ASSERT_TRUE(test::waitUntil([&] { return listRequestClosed(); }, test::longWait))
      << "the fake cloud sees the list request's connection closed";

  // Neither a tap outside nor the back key closes the dialog or asks anything more.
  view->tapAt({5, 5});
  view->key(Qt::Key_Escape);
  view->key(Qt::Key_Back);
  EXPECT_FALSE(dialog->dialog()->isClosing());
  EXPECT_TRUE(view->item("syncProgressDialog")->isVisible());

  // The canceling text stands for a full second: still there at 999 ms, gone one millisecond
  // later.
  timers.advance(std::chrono::milliseconds(999));
  EXPECT_EQ(view->text("syncStatus").toStdString(), "Canceling now...");
  timers.advance(std::chrono::milliseconds(1));
  test::waitUntil([] { return false; }, std::chrono::milliseconds(200));
  EXPECT_EQ(onScreen(), "In Process | Processing...");
  view->tap("syncAbort");
  EXPECT_EQ(cancels, std::vector<bool>{true}) << "also after a third press";
  EXPECT_EQ(successes, 0);
  EXPECT_EQ(failures, 0);
  // Each of the three presses is logged, although only the first one cancels.
  EXPECT_EQ(test::logLines(folders.get().appSupport)
                .filter("_SyncProgressDialog::onPressCancel 点击中止按钮")
                .size(),
            3);

  // The opener closes it after onCancel: the dialog leaves the screen.
  dialog->dialog()->close();
  EXPECT_FALSE(view->item("syncProgressDialog")->isVisible());
}

TEST_F(SyncProgressDialogTest, aFailedPageShowsTheFailureAndUploadsNothing) {
  putLocal({local(1, std::nullopt, false)});
  // The server error ends the run in the fetch phase. The local record is there to show that no
  // upload is tried without the cloud's list.
  cloud.script({QJsonObject{{"path", listPath}, {"status", 500}, {"text", "down"}}});
  open({local(1, std::nullopt, false)});
  ASSERT_TRUE(test::waitUntil([&] { return failures == 1; }, test::longWait));
  EXPECT_EQ(onScreen(), "In Process | Operation failed!");
  view->screenshot("projects-sync-failed");
  EXPECT_TRUE(requestsTo(savePath).empty());
  EXPECT_EQ(successes, 0);
  EXPECT_EQ(test::logLines(folders.get().appSupport)
                .filter("_SyncProgressDialog::startSync 工程获取失败, ")
                .size(),
            1);
}

TEST_F(SyncProgressDialogTest, nothingToUploadIsASuccessAtOnce) {
  // The cloud has a record but there is nothing local to send, so the run succeeds without a
  // progress report or a save request.
  serveList({cloudRecord(projectUuid(5), "c", QJsonValue())});
  open({});
  ASSERT_TRUE(test::waitUntil([&] { return successes == 1; }, test::longWait));
  EXPECT_EQ(onScreen(), "In Process | Processing...");
  EXPECT_TRUE(updates.empty());
  EXPECT_TRUE(requestsTo(savePath).empty());
}

TEST_F(SyncProgressDialogTest, aDialogRemovedBeforeSuccessStopsTheRun) {
  hangTheList();
  open({});
  ASSERT_TRUE(test::waitUntil([&] { return requestsTo(listPath).size() == 1; }, test::longWait));
  view.reset();
  // Destroying the unfinished dialog is what calls onCancel with false and cancels the helper,
  // which in turn closes the request that was left hanging.
  dialog.reset();
  EXPECT_EQ(cancels, std::vector<bool>{false});
  EXPECT_TRUE(helper->isCancelled());
  ASSERT_TRUE(test::waitUntil([&] { return listRequestClosed(); }, test::longWait));
  // Gives the stopped run time to report; its callbacks must stay silent now that the dialog is
  // gone.
  test::waitUntil([] { return false; }, std::chrono::milliseconds(200));
  EXPECT_EQ(successes + failures, 0) << "the stopped run reports nothing to a dialog that went";
}

// The app's own wiring: the synchroniser the project list reaches through getInstance, over
// the production cloud client, the global state's store, preferences and signed-in user.
class SyncProductionTest : public ::testing::Test {
 protected:
  // The order matters: the settings and the store are put into deps before these are moved into
  // Global, init and the realm must be finished before use, and only then do the user and the
  // token go in.
  void SetUp() override {
    ASSERT_TRUE(cloud.isListening());
    GlobalDeps deps = test::globalDeps(folders, secrets);
    deps.settings.hosts.testHost = cloud.host();
    deps.prefs->setText("localEnv", "dev");
    deps.localStore =
        std::make_shared<ProjectStoreProvider>([this] { return folders.get().appSupport; });
    Global::install(std::make_unique<Global>(std::move(deps)));
    test::await(Global::instance().init());
    test::await(Global::instance().realmSettled());
    User user;
    user.id = "1";
    user.phone = "13800000009";
    Global::instance().setUser(user);
    test::await(Global::instance().setToken(QStringLiteral("dc-token-prod")));
  }
  // Both instances serve the whole process. The synchroniser works over the global state, so it is
  // removed first.
  void TearDown() override {
    ProjectSyncHelper::install(nullptr);
    Global::install(nullptr);
  }

  test::TempFolders folders;
  std::map<QString, QString> secrets;
  test::FakeCloud cloud;
};

TEST_F(SyncProductionTest, aRunThroughTheAppsInstanceUploadsTheSignedInUsersRecord) {
  const auto store = ObjectStore::of(Global::instance().realm());
  ASSERT_TRUE(store);
  // Carries the phone of the signed-in user, which ties the record to that account.
  Project project(0, projectUuid(77), "SN_A", "SN-1", "2024-04-01 00:00:00", "13800000009",
                  QString("mine"));
  project.setIsUploaded(false);
  ASSERT_TRUE(store->write([&](StoreWriter& writer) { return writer.put(project); }));
  cloud.script({QJsonObject{
      {"path", listPath},
      {"pages",
       QJsonObject{{"records", QJsonArray{cloudRecord(projectUuid(78), "c", QJsonValue())}}}}}});
  QtTimerSource timers;
  int successes = 0;
  // Only success is of interest here; the other callbacks are left empty.
  SyncProgressDialog dialog(
      ProjectSyncHelper::getInstance(), timers, {project},
      {.onUpdate = {}, .onCancel = {}, .onSuccess = [&] { ++successes; }, .onFail = {}});
  dialog.start();
  ASSERT_TRUE(test::waitUntil([&] { return successes == 1; }, test::longWait));
  // The lambda is called on the spot, so saves is the list of save requests and not a function.
  const auto saves = [&] {
    std::vector<QJsonObject> found;
    for (const QJsonObject& request : cloud.requests()) {
      if (request["path"] == savePath) found.push_back(request);
    }
    return found;
  }();
  ASSERT_EQ(saves.size(), 1u);
  EXPECT_EQ(test::FakeCloud::header(saves[0], "token"), "dc-token-prod");
  EXPECT_EQ(saves[0]["json"].toObject()["project"].toArray()[0].toObject()["project_id"],
            projectUuid(77));
  // Reads the file with an SQLite shell instead of the store, so the check covers what was really
  // written to disk.
  const auto rows = test::sqliteShell(
      QDir(folders.get().appSupport).filePath("default.realm"),
      "SELECT projectId || '|' || userPhone || '|' || isUploaded FROM Project ORDER BY id;");
  // The uploaded record is now marked 1, and the cloud's own record has been added after it under
  // the signed-in user's phone.
  EXPECT_EQ(
      rows.out.toStdString(),
      (projectUuid(77) + "|13800000009|1\n" + projectUuid(78) + "|13800000009|1").toStdString());
}

}  // namespace
}  // namespace veyrun
