/*
 * Exports the app's log folder to a zip archive and checks both the files on disk and what the
 * user is shown. All but the last test go through the page: it puts a question on the modal layer,
 * confirming starts the export, and then either a result dialog opens or a toast reports the
 * failure. The result arrives after confirm has returned, so tests wait for it before reading the
 * path. The last test leaves the dialogs out and runs two exports side by side. Archives are read
 * by python3 and unzip, so both must be installed.
 */
#include "ui/debug/log/LogExportPage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "kavo/common/log/OvLogWriter.h"
#include "kavo/ui/KavoToast.h"
#include "kavo/ui/common/ModalLayer.h"
#include "support/ManualTimerSource.h"
#include "support/TestTimeout.h"
#include "ui/debug/log/LogExportHelper.h"
#include "utils/log/AppLogFolder.h"
#include "widgets/overlay/ToastService.h"

namespace veyrun {
namespace {

using test::AppLogFolder;

// The tests' receiver passwords, as a shared log could leak them.
const QByteArray ntripPassword = "ntrip-pw-7731";
const QByteArray apnPassword = "apn-pw-5520";

// Entry names with Deflate (8) or folder (0) as Python's zipfile reads them,
// after it checked every CRC.
QStringList describeArchive(const QString& path) {
  QProcess lister;
  lister.start("python3", {"-c",
                           "import zipfile,sys\n"
                           "z = zipfile.ZipFile(sys.argv[1])\n"
                           "assert z.testzip() is None\n"
                           "for i in z.infolist(): print(i.filename, i.compress_type)",
                           path});
  // A program that does not start or finish makes the wait fail, and a bad CRC trips the script's
  // assert and gives a non-zero exit code. The added failure matters because the empty list
  // returned here is also the right answer for an empty archive.
  if (!lister.waitForFinished(int(test::longWait.count())) || lister.exitCode() != 0) {
    ADD_FAILURE() << lister.readAllStandardError().toStdString();
    return {};
  }
  // Each printed line ends in a newline, so the split leaves an empty last piece: "a 8\n" becomes
  // "a 8" and "". It is removed to keep the entry count right.
  QStringList lines = QString::fromUtf8(lister.readAllStandardOutput()).split('\n');
  lines.removeAll(QString());
  return lines;
}

bool unzipTestPasses(const QString& path) {
  QProcess unzip;
  unzip.start("unzip", {"-t", path});
  return unzip.waitForFinished(int(test::longWait.count())) && unzip.exitCode() == 0;
}

QStringList archivesIn(const QString& folder) {
  return QDir(folder).entryList(QDir::Files | QDir::NoDotAndDotDot);
}

// Members are built in declaration order, so the timers must stay above the toasts that are built
// on them.
struct LogExportWorld {
  AppLogFolder folder;
  QTemporaryDir outside;
  test::ManualTimerSource timers;
  ToastService toasts{timers};
  kavo::ModalLayer layer;

  LogExportPage::Context context() { return {.layer = layer, .toasts = toasts}; }

  // The log folder of the field: ring files, nested and empty folders, a
  // non-ASCII name, and a link to a file outside holding passwords.
  void fillLogFolder() {
    // This line is what ends up in the archive as app_0.txt.
    kavo::OvLogWriter::get("app").save("app line");
    AppLogFolder::write(folder.logFile("older/extra.txt"), "older");
    AppLogFolder::write(folder.logFile(QString::fromUtf8("接收机.txt")), "receiver");
    QDir().mkpath(folder.logFile("empty"));
    const QString secrets = QDir(outside.path()).filePath("secrets.txt");
    AppLogFolder::write(secrets, ntripPassword + " " + apnPassword);
    // The link sits inside the log folder but its target does not. The archive is expected to hold
    // neither an entry for it nor the passwords.
    QFile::link(secrets, folder.logFile("secrets.txt"));
  }

  // Reads the layer's properties by name. The cast gives null when no dialog is set or it is of
  // another type, so null means that no question is open.
  kavo::MessageDialog* question() {
    return qobject_cast<kavo::MessageDialog*>(layer.properties().value("dialog").value<QObject*>());
  }
  // Null until the result dialog opens, which is what waitForResult polls for.
  logexport::ExportProgressContent* result() {
    return qobject_cast<logexport::ExportProgressContent*>(
        layer.properties().value("content").value<QObject*>());
  }
  // Gives false when time runs out, so callers assert on it before they use result().
  bool waitForResult() {
    return test::waitUntil([&] { return result() != nullptr; }, test::longWait);
  }
};

TEST(LogExportTest, confirmWritesTheDatedArchiveAndTheResultDialogShowsItsPath) {
  LogExportWorld world;
  world.fillLogFolder();

  LogExportPage::show(world.context());
  ASSERT_NE(world.question(), nullptr);
  EXPECT_EQ(world.question()->title(), "Export Log");
  EXPECT_TRUE(world.question()->contentSource().isEmpty());
  world.question()->confirm();
  // Confirming closes the question at once; the layer stays empty until the result dialog opens.
  EXPECT_FALSE(world.layer.active());
  ASSERT_TRUE(world.waitForResult());

  auto* result = world.result();
  const QString folder = world.folder.folders().documents + "/Export/VEYRUN/Log";
  EXPECT_EQ(QFileInfo(result->path()).path(), folder);
  // The anchors also rule out anything added to the name: the first archive in a folder gets the
  // plain date and time.
  EXPECT_TRUE(QRegularExpression(R"(^\d\d-\d\d-\d\d_\d\d-\d\d-\d\d\.zip$)")
                  .match(QFileInfo(result->path()).fileName())
                  .hasMatch())
      << result->path().toStdString();
  EXPECT_EQ(result->title(), "Export Log");
  EXPECT_EQ(result->buttonText(), "Confirm");
  EXPECT_EQ(result->imageSource(), "icon_file_export_success.png");
  // A tap outside must not dismiss the result either; in this test only close() at the end does.
  EXPECT_FALSE(world.layer.barrierDismissible());
  EXPECT_TRUE(world.layer.back());  // the back key is taken, the dialog stays
  EXPECT_TRUE(world.layer.active());

  EXPECT_TRUE(unzipTestPasses(result->path()));
  const QStringList entries = describeArchive(result->path());
  // Compared as sets, so the order of entries in the archive is free. Folders have entries of
  // their own, which is how the empty one survives.
  EXPECT_EQ(QSet<QString>(entries.begin(), entries.end()),
            (QSet<QString>{"app_0.txt 8", "empty/ 0", "older/ 0", "older/extra.txt 8",
                           QString::fromUtf8("接收机.txt 8")}));
  QFile archive(result->path());
  ASSERT_TRUE(archive.open(QIODevice::ReadOnly));
  const QByteArray bytes = archive.readAll();
  EXPECT_FALSE(bytes.contains(ntripPassword));
  EXPECT_FALSE(bytes.contains(apnPassword));
  // The archive is the only file there, so the export leaves no working file beside it.
  EXPECT_EQ(archivesIn(folder), QStringList{QFileInfo(result->path()).fileName()});

  result->close();
  EXPECT_FALSE(world.layer.active());
}

TEST(LogExportTest, cancelClosesTheQuestionAndWritesNothing) {
  LogExportWorld world;
  world.fillLogFolder();

  LogExportPage::show(world.context());
  ASSERT_NE(world.question(), nullptr);
  world.question()->cancel();

  EXPECT_FALSE(world.layer.active());
  // Longer than an export would take to reserve its name.
  test::waitUntil([] { return false; }, std::chrono::milliseconds(300));
  // Checks the topmost folder of the export path, so not even an empty folder may have been made.
  EXPECT_FALSE(QFileInfo::exists(world.folder.folders().documents + "/Export"));
  EXPECT_FALSE(world.toasts.toastVisible());
}

TEST(LogExportTest, anEmptyLogFolderStillGivesAnArchiveAndTheResultDialog) {
  LogExportWorld world;
  // The folder exists but holds nothing, which is a different case from a missing one.
  QDir().mkpath(world.folder.logDir());

  LogExportPage::show(world.context());
  world.question()->confirm();
  ASSERT_TRUE(world.waitForResult());

  // A zip without entries is just its 22-byte end record, and unzip can answer that with a
  // non-zero exit code, so the size is accepted instead.
  EXPECT_TRUE(unzipTestPasses(world.result()->path()) ||
              QFileInfo(world.result()->path()).size() == 22);
  EXPECT_EQ(describeArchive(world.result()->path()), QStringList{});
}

TEST(LogExportTest, aDocumentsFolderThatCannotBeMadeGivesAWarningToastAndNoArchive) {
  LogExportWorld world;
  world.fillLogFolder();
  // CI runs as root, so a file in the way is what stops the folder.
  const QString blocked = world.folder.folders().documents + "/Export";
  // With a plain file named Export in place, the folders below that path cannot be created.
  ASSERT_TRUE(AppLogFolder::write(blocked, "in the way"));

  LogExportPage::show(world.context());
  world.question()->confirm();
  ASSERT_TRUE(test::waitUntil([&] { return world.toasts.toastVisible(); }, test::longWait));

  EXPECT_TRUE(world.toasts.toastText().contains(blocked)) << world.toasts.toastText().toStdString();
  EXPECT_EQ(world.toasts.toastColor().rgba(), kavo::hintColor(kavo::HintLevel::warning).rgba());
  // Neither the question nor a result dialog is open; the toast is the only report.
  EXPECT_FALSE(world.layer.active());
  // The file in the way must survive the failed export unchanged.
  EXPECT_EQ(world.folder.read(blocked), "in the way");
}

TEST(LogExportTest, twoExportsInOneSecondKeepBothArchives) {
  LogExportWorld world;
  world.fillLogFolder();

  // Both reserve their names before either waits.
  LogExportHelper first;
  LogExportHelper second;
  auto firstTask = first.start();
  auto secondTask = second.start();
  // Both exports are already under way, so awaiting them in turn does not put one after the other.
  const kavo::ExportInfo a = test::await(std::move(firstTask));
  const kavo::ExportInfo b = test::await(std::move(secondTask));

  // Asserted before the paths are dereferenced below.
  ASSERT_EQ(a.state, kavo::ExportState::end);
  ASSERT_EQ(b.state, kavo::ExportState::end);
  EXPECT_NE(a.data, b.data);
  // Two files means that neither archive replaced the other and nothing else was left behind.
  EXPECT_EQ(archivesIn(LogExportHelper::exportFolder()).size(), 2);
  EXPECT_TRUE(unzipTestPasses(*a.data));
  EXPECT_TRUE(unzipTestPasses(*b.data));
}

}  // namespace
}  // namespace veyrun
