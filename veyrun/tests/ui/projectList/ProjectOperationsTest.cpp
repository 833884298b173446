/*
 * Drives the deletion and renaming of project records through ProjectOperations, from opening a
 * dialog to the state left behind. Each operation starts with deleteProject or editProject; a test
 * then fills in and confirms the dialog, and checks the store, the queue of cloud operations, the
 * file service's disk and the toasts. There is no current scanner until a test calls makeCurrent,
 * and that decides whether folders can be touched at all. The callbacks passed by the open helpers
 * count finished operations in completions, which tests wait on or expect to stay at zero.
 */
#include "ui/projectList/ProjectOperations.h"

#include "generated/l10n/MessageSeam.h"
#include "model/project/ProjectOperation.h"
#include "slam/firmware/SlamFirmwareType.h"
#include "ui/projectList/ProjectScreenFixture.h"

namespace veyrun {
namespace {

using std::chrono::milliseconds;
using test::Fixture;

const QString firstId = "a1a1a1a1-1111-2222-3333-000000000001";
const QString secondId = "b2b2b2b2-1111-2222-3333-000000000002";
const QString uploadedId = "c3c3c3c3-1111-2222-3333-000000000003";
const QString cloudOnlyId = "d4d4d4d4-1111-2222-3333-000000000004";
// The ending matters: a record without a name is shown in the delete dialog by the last six
// characters of its identifier, here 00e5e5.
const QString unnamedId = "e5e5e5e5-1111-2222-3333-00000000e5e5";

// Rename and delete over the pellar emulator's storage, Apache as its file service, the store
// read back with sqlite3 and the pending cloud operations as the preference holds them.
class ProjectOperationsTest : public test::ProjectScreenFixture {
 protected:
  // The base SetUp must run first, since it opens the store that put writes to and creates the
  // parts that deps() dereferences. Only three of the five records get a folder: the cloud record
  // and the unnamed one exist in the store alone, so a scanner deletion has nothing to remove for
  // them.
  void SetUp() override {
    test::ProjectScreenFixture::SetUp();
    l10n::installMessageSeam({}, {});
    put({Fixture(firstId, QString("first"), "SN_100", serialText(), "2024-05-01 00:00:00"),
         Fixture(secondId, QString("second"), "SN_100", serialText(), "2024-05-01 00:00:00"),
         Fixture(uploadedId, QString("kept"), "SN_101", serialText(), "2024-05-01 00:00:00")
             .uploaded(),
         Fixture(cloudOnlyId, QString("from the cloud"), "CLOUD_7", serialText(),
                 "2024-05-01 00:00:00")
             .uploaded(),
         Fixture(unnamedId, std::nullopt, "SN_102", serialText(), "2024-05-01 00:00:00")});
    putFolder("SN_100", "first", firstId);
    putFolder("SN_100", "second", secondId);
    putFolder("SN_101", "kept", uploadedId);
    ops = std::make_unique<ProjectOperations>(deps());
  }
  // The operations object goes first because it was built from the downloader and synchroniser,
  // which the base TearDown destroys.
  void TearDown() override {
    ops.reset();
    test::ProjectScreenFixture::TearDown();
  }

  // Use this only where a dialog must appear, as the result is dereferenced; tests that expect
  // none call deleteProject themselves. The dialog can be gone after a successful confirm, so
  // don't touch the reference then.
  DeleteProjectDialog& openDelete(const QStringList& ids) {
    test::await(ops->deleteProject(ids, [this] { ++completions; }));
    EXPECT_NE(ops->deleteDialog(), nullptr);
    return *ops->deleteDialog();
  }
  // Looks the record up in the store and hands editProject a copy taken at this moment. Later
  // writes to the store don't reach that copy, which the test with a sync during the rename
  // depends on.
  RenameProjectDialog& openRename(const QString& projectId) {
    std::optional<Project> record;
    const std::vector<Project> all = store->all<Project>().value();
    for (const Project& project : all) {
      if (project.projectId() == projectId) record = project;
    }
    EXPECT_TRUE(record);
    test::await(ops->editProject(*record, [this] { ++completions; }));
    EXPECT_NE(ops->renameDialog(), nullptr);
    return *ops->renameDialog();
  }
  [[nodiscard]] std::vector<ProjectSyncOperation> pending() const {
    return sync->pendingOperations();
  }
  void settle() {
    // Only the throttle's timers wait on the clock.
    timers.advance(milliseconds(600));
  }
  [[nodiscard]] bool shownToast(const QString& text) const {
    return toastService.toastVisible() && toastService.toastText() == text;
  }

  std::unique_ptr<ProjectOperations> ops;
  // Adds up over a whole test, so a second operation is awaited with 2, not 1.
  int completions = 0;
};

// With no current scanner the dialog offers no check box, and confirming only marks the record and
// queues its deletion for the cloud.
TEST_F(ProjectOperationsTest, withoutAScannerConfirmMarksTheRecordsDeletedAndQueuesOnceEach) {
  DeleteProjectDialog& dialog = openDelete({unnamedId});
  EXPECT_EQ(dialog.title(), "Delete");
  EXPECT_EQ(dialog.text(),
            "Project record 00e5e5 will be removed from VEYRUN, continue the operation?");
  EXPECT_FALSE(dialog.hasCheckBox());
  dialog.confirm();
  ASSERT_TRUE(test::waitUntil([&] { return completions == 1; }));
  EXPECT_EQ(column(unnamedId, "isDeleted"), "1");
  const auto queued = pending();
  ASSERT_EQ(queued.size(), 1u);
  EXPECT_EQ(queued[0].type, ProjectOperation::Delete);
  EXPECT_EQ(queued[0].projectId, unnamedId);
  EXPECT_EQ(appLogCount("ProjectList::deleteFromPhone"), 1);
  EXPECT_EQ(ops->deleteDialog(), nullptr);
}

TEST_F(ProjectOperationsTest, theThrottleLetsOnlyTheFirstConfirmOfHalfASecondThrough) {
  DeleteProjectDialog& dialog = openDelete({firstId, secondId, uploadedId});
  // Several identifiers are shown as a count in place of a name.
  EXPECT_EQ(dialog.text(),
            "Project record 3个 will be removed from VEYRUN, continue the operation?");
  // The first confirm may destroy the dialog. The guarded pointer turns null in that case, so the
  // second confirm is skipped instead of reaching a dead object.
  QPointer<DeleteProjectDialog> held(&dialog);
  dialog.confirm();
  if (held) held->confirm();
  // Waiting for at least one completion, then moving the clock past the throttle's half second and
  // running pending events, gives a second pass the chance to show itself before the exact count
  // is checked.
  ASSERT_TRUE(test::waitUntil([&] { return completions >= 1; }));
  settle();
  QCoreApplication::processEvents();
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(pending().size(), 3u);
  for (const QString& id : {firstId, secondId, uploadedId}) EXPECT_EQ(column(id, "isDeleted"), "1");
  EXPECT_TRUE(onDisk("SN_100/first")) << "nothing on the scanner without the box";
}

// One identifier belongs to a record of another account and the other to no record, so neither may
// be acted on.
TEST_F(ProjectOperationsTest, idsOfNoRecordOfTheAccountLeaveTheDialogOpenAndChangeNothing) {
  put({Fixture("f6f6f6f6-1111-2222-3333-000000000006", QString("others"), "SN_100", serialText(),
               "2024-05-01 00:00:00")
           .of(test::otherPhone)});
  DeleteProjectDialog& dialog = openDelete({"f6f6f6f6-1111-2222-3333-000000000006", "missing"});
  dialog.confirm();
  // Nothing will signal an end here, so the events are run once and the unchanged state is
  // checked.
  QCoreApplication::processEvents();
  EXPECT_NE(ops->deleteDialog(), nullptr);
  EXPECT_EQ(completions, 0);
  EXPECT_TRUE(pending().empty());
  EXPECT_EQ(column("f6f6f6f6-1111-2222-3333-000000000006", "isDeleted"), "0");
}

// Of the three chosen records only the first has both a name and a folder on the scanner. Its
// removal succeeds and its record is marked; the other two stay as they were and are reported in
// the toast.
TEST_F(ProjectOperationsTest, alsoFromTheScannerRemovesTheFoldersFirstAndOnlyMarksThoseThatWent) {
  makeCurrent();
  DeleteProjectDialog& dialog = openDelete({firstId, cloudOnlyId, unnamedId});
  ASSERT_TRUE(dialog.hasCheckBox());
  EXPECT_EQ(dialog.checkText(), "Also remove project(s) data from " + getSlamDeviceName(*device));
  dialog.toggleFromScanner();
  EXPECT_TRUE(dialog.fromScanner());
  dialog.confirm();
  ASSERT_TRUE(test::waitUntil([&] { return completions == 1; }, test::longWait));
  EXPECT_FALSE(onDisk("SN_100/first")) << "gone from Apache's disk";
  EXPECT_TRUE(onDisk("SN_100/second"));
  EXPECT_EQ(column(firstId, "isDeleted"), "1");
  // A cloud record and a record without a name are never used for a scanner deletion.
  EXPECT_EQ(column(cloudOnlyId, "isDeleted"), "0");
  EXPECT_EQ(column(unnamedId, "isDeleted"), "0");
  ASSERT_EQ(pending().size(), 1u);
  EXPECT_EQ(pending()[0].projectId, firstId);
  // The toast lists what was not removed, by name where there is one and otherwise by the full
  // identifier, unlike the six characters used in the dialog.
  EXPECT_TRUE(shownToast("[from the cloud, " + unnamedId + "]"));
  EXPECT_EQ(appLogCount("ProjectDownloader::deleteFromSlamSdCard Deleting from app..."), 1);
}

TEST_F(ProjectOperationsTest, whenEveryFolderFailsTheDialogClosesWithTheNamesAndNothingChanges) {
  makeCurrent();
  // Taking away the whole sortie folder behind the scanner's back makes both removals fail.
  QDir(QDir(dav.documentRoot()).filePath("SN_100")).removeRecursively();
  DeleteProjectDialog& dialog = openDelete({firstId, secondId});
  dialog.toggleFromScanner();
  dialog.confirm();
  // The completion callback isn't called when no folder could be removed, so the closing of the
  // dialog is what tells the test that the work has ended.
  ASSERT_TRUE(test::waitUntil([&] { return ops->deleteDialog() == nullptr; }, test::longWait));
  EXPECT_TRUE(shownToast("[first, second]"));
  EXPECT_EQ(completions, 0);
  EXPECT_EQ(column(firstId, "isDeleted"), "0");
  EXPECT_TRUE(pending().empty());
  EXPECT_EQ(appLogCount("ProjectList::deleteFromSlamSdCard Failed: [first, second]"), 1);
}

TEST_F(ProjectOperationsTest, storageThatIsNotReadyOpensNoDialog) {
  const QString noStorage =
      "No storage is detected, please check if the device has inserted the storage device.";
  // No current scanner: a rename cannot start.
  test::await(ops->editProject(
      Project(1, firstId, "SN_100", serialText(), "", test::accountPhone, QString("first")),
      [] {}));
  EXPECT_EQ(ops->renameDialog(), nullptr);
  EXPECT_TRUE(shownToast(noStorage));
  // Each toast is hidden once checked; left visible, it would let the next check pass on an old
  // message.
  toastService.hideToast();

  makeCurrent();
  struct Case {
    const char* what;
    QJsonObject envelope;
  };
  // The first answer is a successful reply that carries status 0, the second a refusal of the
  // request itself. Both must end like a missing scanner: a toast and no dialog.
  const Case cases[] = {
      {"a fault", ok(QJsonObject{{"status", 0}})},
      {"a refusal", refused("no card")},
  };
  for (const Case& each : cases) {
    // Drops the answer scripted for the previous case, so that only this case's envelope is in
    // play.
    emulator.script().clearAll();
    script("/slam/get_sd_card_status", each.envelope);
    test::await(ops->deleteProject({firstId}, [] {}));
    EXPECT_EQ(ops->deleteDialog(), nullptr) << each.what;
    EXPECT_TRUE(shownToast(noStorage)) << each.what;
    toastService.hideToast();
    test::await(ops->editProject(
        Project(1, firstId, "SN_100", serialText(), "", test::accountPhone, QString("first")),
        [] {}));
    EXPECT_EQ(ops->renameDialog(), nullptr) << each.what;
  }
}

TEST_F(ProjectOperationsTest, aTrimmedNewNameRenamesTheFolderThenTheRecordAndQueuesOnlyUploaded) {
  makeCurrent();
  RenameProjectDialog& dialog = openRename(firstId);
  EXPECT_EQ(dialog.title(), "Modify Project Name");
  EXPECT_EQ(dialog.label(), "enter new project name");
  EXPECT_EQ(dialog.name(), "first");
  // A name with nothing in it but spaces is refused inside the dialog, which stays open with its
  // error text and starts no rename.
  for (const char* blank : {"", "   "}) {
    dialog.setName(blank);
    dialog.confirm();
    EXPECT_EQ(dialog.errorText(), "Project name can't be empty") << blank;
    ASSERT_NE(ops->renameDialog(), nullptr);
  }
  dialog.setName(QString(150, 'n'));
  EXPECT_EQ(dialog.name().size(), 100) << "the field stops at 100";
  dialog.setName("  new name  ");
  // The dialog closes before the scanner has answered. Its closing therefore proves nothing about
  // the folder or the record, and the test goes on to wait for the completion.
  dialog.confirm();
  QCoreApplication::processEvents();
  EXPECT_EQ(ops->renameDialog(), nullptr) << "the dialog closes at once";
  ASSERT_TRUE(test::waitUntil([&] { return completions == 1; }, test::longWait));
  EXPECT_TRUE(onDisk("SN_100/new name"));
  EXPECT_FALSE(onDisk("SN_100/first"));
  EXPECT_EQ(column(firstId, "name"), "new name");
  EXPECT_TRUE(pending().empty()) << "a record never uploaded carries its name at its upload";

  // This record is already uploaded, so the same steps must also queue an update of its name. The
  // single pending entry shows that the first rename added none.
  RenameProjectDialog& uploaded = openRename(uploadedId);
  uploaded.setName("kept too");
  uploaded.confirm();
  ASSERT_TRUE(test::waitUntil([&] { return completions == 2; }, test::longWait));
  EXPECT_EQ(column(uploadedId, "name"), "kept too");
  const auto queued = pending();
  ASSERT_EQ(queued.size(), 1u);
  EXPECT_EQ(queued[0].type, ProjectOperation::Update);
  EXPECT_EQ(queued[0].key, QString("name"));
  EXPECT_EQ(queued[0].value, QString("kept too"));
}

// These names pass the dialog's own check for blanks and are turned down afterwards, so the
// outcome is a toast and not an error text in the dialog.
TEST_F(ProjectOperationsTest, badNamesAndTakenNamesEndInALongToastAndTheRecordKeepsItsName) {
  makeCurrent();
  struct Case {
    const char* name;
    const char* toastPart;
  };
  const Case cases[] = {
      {"a/b", "slash"},  {"a\\b", "slash"}, {"tab\there", "control"},
      {"..", ". or .."}, {"second", ""},
  };
  for (const Case& each : cases) {
    // The wait below ends as soon as a toast is visible, so the one from the previous case has to
    // be gone first.
    toastService.hideToast();
    RenameProjectDialog& dialog = openRename(firstId);
    dialog.setName(each.name);
    dialog.confirm();
    ASSERT_TRUE(test::waitUntil([&] { return toastService.toastVisible(); }, test::longWait))
        << each.name;
    EXPECT_TRUE(toastService.toastText().contains(each.toastPart))
        << toastService.toastText().toStdString();
    EXPECT_EQ(column(firstId, "name"), "first") << each.name;
  }
  EXPECT_TRUE(onDisk("SN_100/first"));
  EXPECT_TRUE(onDisk("SN_100/second"));
  EXPECT_EQ(completions, 0);
}

// A sync changes the record while the scanner renames its folder: the new name goes onto the
// record as it is then, and the sync's change stays.
TEST_F(ProjectOperationsTest, aRenameKeepsWhatASyncChangedWhileTheScannerAnswered) {
  makeCurrent();
  RenameProjectDialog& dialog = openRename(firstId);
  dialog.setName("renamed");
  dialog.confirm();
  // Written straight after confirm, while the rename is still under way. Saving the copy held
  // since the dialog opened would put the size back to null and isUploaded to 0, and would leave
  // nothing queued; the checks below catch each of these.
  ASSERT_TRUE(store->write([](StoreWriter& writer) -> StoreResult<void> {
    auto found = writer.reader().query<Project>(
        {StoreFilter{QStringLiteral("projectId"), FilterOp::equal, firstId}});
    if (!found) return tl::unexpected(found.error());
    // Taking the first match relies on SetUp having stored this record, since an empty result has
    // no front.
    Project synced = found->front();
    synced.setIsUploaded(true);
    synced.setSize(4096);
    return writer.put(synced);
  }));
  ASSERT_TRUE(test::waitUntil([&] { return completions == 1; }, test::longWait));
  EXPECT_EQ(column(firstId, "name"), "renamed");
  EXPECT_EQ(column(firstId, "size"), "4096");
  EXPECT_EQ(column(firstId, "isUploaded"), "1");
  const auto queued = pending();
  ASSERT_EQ(queued.size(), 1u) << "an uploaded record sends its new name";
  EXPECT_EQ(queued[0].value, QString("renamed"));
}

TEST_F(ProjectOperationsTest, aRenameAnsweredAfterTheScreenWentStillRenamesTheRecord) {
  makeCurrent();
  RenameProjectDialog& dialog = openRename(secondId);
  dialog.setName("later");
  dialog.confirm();
  // Destroys the operations object with the rename still in progress. The store and downloader
  // belong to the fixture and live on, so the folder and the record can still be changed.
  ops.reset();
  // The completion callback isn't called once the object is gone, so the test watches the stored
  // name instead.
  ASSERT_TRUE(test::waitUntil([&] { return column(secondId, "name") == "later"; }, test::longWait));
  EXPECT_TRUE(onDisk("SN_100/later"));
  EXPECT_EQ(completions, 0);
}

}  // namespace
}  // namespace veyrun
